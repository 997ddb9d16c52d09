/*
 * Turns away a target it may not use, gathers the whole study in memory, and only then opens the
 * target and writes the page, so a study that cannot be read leaves no output to discard.
 */
#include "page/reportmode.h"

#include <new>

#include "page/page.h"
#include "page/study.h"
#include "run/stream/namedfile.h"
#include "run/stream/textstream.h"

namespace sibexpand {

int reportstudy(filesystem& fs, const std::string& file, int markers, int maxalleles, std::string* message) {
  namedfile target(file);
  if (const std::string why = target.refusal({"pedin.dat", "pedfile.dat", "datafile.dat", "pedcount.dat"});
      !why.empty()) {
    *message = "sibexpand: " + file + ": " + why + "; the report needs a file of its own";
    return 2;
  }
  constexpr const char* nomemory = "sibexpand: cannot allocate memory";
  studyfacts study;
  int status;
  try {
    status = readstudy(fs, markers, &study, message, maxalleles);
  } catch (const std::bad_alloc&) {
    *message = nomemory;
    return 2;
  }
  // Status 1 goes on: findings, or a fault of the data, still get their page.
  if (status == 2) return 2;
  std::string why;
  std::unique_ptr<sink> dst = target.open(&why);
  if (!dst) {
    *message = "sibexpand: " + (target.target() == file ? file : file + " (" + target.target() + ")") +
               ": cannot create: " + why;
    return 2;
  }
  outstream page(std::move(dst), file, std::size_t{1} << 20, true);
  try {
    writepage(study, page);
    // Inside the try, so that a failure on closing also discards the page and returns 2.
    page.close();
  } catch (const runfailure& f) {
    *message = f.what();
    page.discard();
    return 2;
  } catch (const std::bad_alloc&) {
    *message = nomemory;
    page.discard();
    return 2;
  }
  *message = study.failure;
  // With 1, an empty *message means findings alone; otherwise a fault ended the reading.
  return status;
}

}  // namespace sibexpand
