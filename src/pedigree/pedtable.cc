#include "pedigree/pedtable.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>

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
constexpr std::size_t poolsize = std::size_t{maxped} * maxmem * 2 * sizeof(memberrow);

void putwide(memberrow* at, const person& r) {
  std::memcpy(at, &r.cols[1], memberrow::ncols * sizeof(int32_t));
}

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

void pedtable::placerows(int p) {
  memberrow* next = pool_;
  if (p > 1) {
    pedrec& last = (*this)[p - 1];
    next = last.rows;
    if (keeppairs && last.naff >= 2)
      next += last.nmem * (last.wide ? 2 : 1);
    else
      last.rows = nullptr;
  }
  (*this)[p].rows = next;
  (*this)[p].wide = false;
}

void pedtable::keep(int p, const person& r) {
  pedrec& e = (*this)[p];
  // The numbers in 16 bits, and whether each fits: v + 2^15 below 2^16.
  int16_t narrowed[memberrow::ncols];
  uint32_t outside = 0;
  for (int c = 0; c < memberrow::ncols; ++c) {
    const int32_t v = r.cols[static_cast<std::size_t>(c) + 1];
    outside |= (static_cast<uint32_t>(v) + 0x8000u) >> 16;
    narrowed[c] = static_cast<int16_t>(v);
  }
  if (outside != 0 && !e.wide) {
    // The last pedigree's rows end the pool, so they widen in place: from
    // the last row back, each into the two rows from twice its place on,
    // which only the rows already widened held.
    for (int n = e.nmem - 1; n >= 1; --n) putwide(e.rows + 2 * (n - 1), e.member(n));
    e.wide = true;
  }
  if (e.wide)
    putwide(e.rows + 2 * (e.nmem - 1), r);
  else
    std::memcpy(e.rows + (e.nmem - 1), narrowed, sizeof narrowed);
}

}  // namespace sibexpand
