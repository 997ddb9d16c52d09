// Fuzz target: the whole run, in memory, on arbitrary bytes.
//
// The input is pedin.dat, the bytes "\n%%\n", then the console input; the
// first such separator splits them, and without one all of it is pedin.dat
// and the console input is empty. (A pedin.dat that ends with a line end
// thus stands before a blank line and "%%".) Each input runs twice:
//
//   run A  the console yields all it holds at each read;
//   run B  the console yields one byte at a time or all at once, pedin.dat
//          yields from 1 to 8 bytes at a time, and when run A completed,
//          one output (pedfile.dat, datafile.dat, pedcount.dat or standard
//          output) accepts fewer bytes than run A wrote to it and then
//          fails as a full disk does. The input's length chooses among
//          these, so that mutations try them all.
//
// Beyond what the sanitizers catch, the target aborts when a run breaks
// one of the promises the tool makes whatever it is given: exit status 0
// or 1; on status 1 one message line "sibexpand: FILE..." and no
// pedcount.dat unless that file itself failed; on status 0 a 22-byte pedcount.dat that counts the pairs
// and a datafile.dat of 3*nmark+14 lines; run B the same as run A up to
// the byte where its output failed, and then failing naming that output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/memrun.h"

namespace sibexpand {
namespace {

constexpr std::string_view separator = "\n%%\n";

struct outcome {
  int status = 0;
  std::string message;
  std::string console;
  memfiles files;
  int nmark = 0;
  int64_t pairs = 0;  // pairs of affected sibs in the pedigree table
};

[[noreturn]] void broken(const char* what, const outcome& o) {
  std::fprintf(stderr, "broken promise: %s\nstatus %d, message: %s\n", what, o.status,
               o.message.c_str());
  std::abort();
}

void check(bool ok, const char* what, const outcome& o) {
  if (!ok) broken(what, o);
}

// Runs the program on pedin and answers. A nonempty `full` names the output
// that takes only `room` bytes.
void runonce(outcome& o, std::string_view pedin, std::size_t pedinchunk, std::string_view answers,
             std::size_t chunk, const std::string& full, std::size_t room) {
  std::size_t consoleroom = full == "standard output" ? room : std::string::npos;
  memrun m(std::string(answers), chunk, consoleroom);
  m.files.files["pedin.dat"] = std::string(pedin);
  m.files.chunk = pedinchunk;
  if (!full.empty() && full != "standard output") m.files.room[full] = room;
  o.status = m.run(&o.message);
  o.console = m.console;
  o.files = m.files;
  const pedinput& peds = m.io.peds;
  o.nmark = peds.nmark;
  for (int p = 1; p <= peds.ped; ++p) {
    int64_t a = peds.data[p].naff;
    o.pairs += a * (a - 1) / 2;
  }
}

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

bool has(const memfiles& f, const std::string& name) { return f.files.count(name) != 0; }
const std::string& body(const memfiles& f, const std::string& name) { return f.files.at(name); }

void promises(const outcome& o) {
  check(o.status == 0 || o.status == 1, "exit status neither 0 nor 1", o);
  if (o.status == 1) {
    check(o.message.rfind("sibexpand: ", 0) == 0, "message does not begin with sibexpand:", o);
    check(o.message.find('\n') == std::string::npos, "message of more than one line", o);
    // Only a failure of pedcount.dat itself may leave it behind.
    check(!has(o.files, "pedcount.dat") || o.message.find("pedcount.dat") != std::string::npos,
          "pedcount.dat written by a run that failed elsewhere", o);
    return;
  }
  check(o.message.empty(), "message from a complete run", o);
  check(has(o.files, "pedcount.dat"), "complete run without pedcount.dat", o);
  const std::string& count = body(o.files, "pedcount.dat");
  char want[64];
  std::snprintf(want, sizeof want, "pedcount = %10lld\n", static_cast<long long>(o.pairs));
  check(count == want, "pedcount.dat does not count the pairs", o);
  check(has(o.files, "datafile.dat") &&
            lines(body(o.files, "datafile.dat")) == static_cast<std::size_t>(3 * o.nmark + 14),
        "datafile.dat of the wrong length", o);
  const std::string& ped = body(o.files, "pedfile.dat");
  check(ped.empty() || ped.back() == '\n', "pedfile.dat ends inside a line", o);
}

}  // namespace
}  // namespace sibexpand

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace sibexpand;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view pedin = all, answers;
  if (std::size_t at = all.find(separator); at != std::string_view::npos) {
    pedin = all.substr(0, at);
    answers = all.substr(at + separator.size());
  }

  outcome a;
  runonce(a, pedin, 1 << 16, answers, 1 << 16, "", 0);
  promises(a);

  // Run B: one console byte per read, and one output that fills up.
  std::string full;
  std::size_t room = 0;
  if (a.status == 0) {
    static const char* const outputs[] = {"pedfile.dat", "datafile.dat", "pedcount.dat",
                                          "standard output"};
    full = outputs[size % 4];
    std::size_t wrote = full == "standard output" ? a.console.size() : body(a.files, full).size();
    if (wrote == 0) full.clear();
    else room = wrote * (size / 4 % 8) / 8;
  }
  outcome b;
  runonce(b, pedin, 1 + size / 64 % 8, answers, size / 32 % 2 ? std::size_t{1} << 16 : 1, full,
          room);
  promises(b);

  if (full.empty()) {
    check(b.status == a.status && b.message == a.message && b.console == a.console &&
              b.files.files == a.files.files,
          "a run reading its input in other pieces differs", b);
    return 0;
  }
  check(b.status == 1, "a run whose output filled up completed", b);
  check(b.message.find(full) != std::string::npos, "the message does not name the full output",
        b);
  check(a.console.compare(0, b.console.size(), b.console) == 0,
        "console output of a failed run is not a prefix of the complete run's", b);
  for (const auto& [name, text] : b.files.files) {
    check(has(a.files, name), "a failed run created a file the complete run did not", b);
    check(body(a.files, name).compare(0, text.size(), text) == 0,
          "a file of a failed run is not a prefix of the complete run's", b);
  }
  if (full != "standard output")
    check(body(b.files, full).size() == room, "the full output did not take all it had room for",
          b);
  return 0;
}
