#include "pedigree/pedtable.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "pedigree/rowwidth.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIBEXPAND_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIBEXPAND_ASAN 1
#endif
#endif
#ifdef SIBEXPAND_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace sibexpand {
namespace {

// Under AddressSanitizer the mapping between the entries and the pool, and
// past the pool, is marked unusable, so that a use of an entry or a row
// after the last is caught as it is for memory from malloc.
void fence(void* from, std::size_t n, bool on) {
#ifdef SIBEXPAND_ASAN
  if (on)
    ASAN_POISON_MEMORY_REGION(from, n);
  else
    ASAN_UNPOISON_MEMORY_REGION(from, n);
#else
  (void)from, (void)n, (void)on;
#endif
}

constexpr std::size_t entriessize = maxped * sizeof(pedrec);
constexpr std::size_t poolsize = std::size_t{maxped} * maxmem * 4 * sizeof(memberrow);

static_assert(memberrow::room == rownumbers);

}  // namespace

pedtable::pedtable() {
  // The pool starts on a page of its own, so that its memory can be given
  // back whole.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t poolat = (entriessize + page - 1) / page * page;
  mapsize_ = (poolat + poolsize + page - 1) / page * page;
  map_ = ::mmap(nullptr, mapsize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) throw std::bad_alloc();
  char* const base = static_cast<char*>(map_);
  entries_ = reinterpret_cast<pedrec*>(base);
  pool_ = reinterpret_cast<memberrow*>(base + poolat);
  fence(base + entriessize, poolat - entriessize, true);
  fence(base + poolat + poolsize, mapsize_ - poolat - poolsize, true);
}

pedtable::~pedtable() {
  fence(map_, mapsize_, false);
  ::munmap(map_, mapsize_);
}

void pedtable::releaserows(int n) {
  for (int p = 1; p <= n; ++p) (*this)[p].rows = nullptr;
  ::madvise(pool_, poolsize, MADV_DONTNEED);
}

// Rewrites the rows of e, all of 4 bytes a number, in as few bytes as all
// of its numbers fit in. Each member's new rows start where its old ones
// do or before, and end before the next member's old ones, so that they
// are narrowed in place from the first member on.
void narrowrows(pedrec& e) {
  int8_t width = 1;
  for (int n = 1; n <= e.nmem && width < 4; ++n)
    width = std::max(width, keptrow::at(e.rows + 4 * (n - 1)).width());
  if (width == 4) return;
  for (int n = 1; n <= e.nmem; ++n)
    keptrow::at(e.rows + 4 * (n - 1)).store(width, e.rows + width * (n - 1));
  e.width = width;
}

void pedtable::placerows(int p) {
  memberrow* next = pool_;
  if (p > 1) {
    pedrec& last = (*this)[p - 1];
    next = last.rows;
    if (keeppairs && last.naff >= 2) {
      narrowrows(last);
      next += last.nmem * last.width;
    } else {
      last.rows = nullptr;
    }
  }
  (*this)[p].rows = next;
  (*this)[p].width = 4;
}

void pedtable::keep(int p, const person& r) {
  pedrec& e = (*this)[p];
  char* const at = reinterpret_cast<char*>(e.rows + 4 * (e.nmem - 1));
  std::memcpy(at, &r.cols[1], memberrow::ncols * sizeof(int32_t));
  std::memset(at + memberrow::ncols * sizeof(int32_t), 0, sizeof(int32_t));  // the number after them
}

}  // namespace sibexpand
