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
constexpr std::size_t poolsize = std::size_t{maxped} * maxmem * 4 * sizeof(memberrow);

// Writes the numbers of r, columns 2 on, as T at `at`.
template <class T>
void narrow(const person& r, memberrow* at) {
  T v[memberrow::ncols];
  for (int c = 0; c < memberrow::ncols; ++c) v[c] = static_cast<T>(r.cols[static_cast<std::size_t>(c) + 1]);
  std::memcpy(at, v, sizeof v);
}
void put(const person& r, int width, memberrow* at) {
  if (width == 1)
    narrow<int8_t>(r, at);
  else if (width == 2)
    narrow<int16_t>(r, at);
  else
    narrow<int32_t>(r, at);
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
      next += last.nmem * last.width;
    else
      last.rows = nullptr;
  }
  (*this)[p].rows = next;
  (*this)[p].width = 1;
}

void pedtable::keep(int p, const person& r) {
  pedrec& e = (*this)[p];
  // The bytes r's numbers need: v fits in 8 bits where v + 2^7 is below
  // 2^8, in 16 where v + 2^15 is below 2^16.
  uint32_t over8 = 0, over16 = 0;
  for (int c = 0; c < memberrow::ncols; ++c) {
    const auto v = static_cast<uint32_t>(r.cols[static_cast<std::size_t>(c) + 1]);
    over8 |= (v + 0x80u) >> 8;
    over16 |= (v + 0x8000u) >> 16;
  }
  const int8_t need = over16 != 0 ? 4 : over8 != 0 ? 2 : 1;
  if (need > e.width) {
    // The last pedigree's rows end the pool, so they widen in place: from
    // the last member back, each into its rows of the new width, which
    // start at least one old member's rows later (the width at least
    // doubles) and so hold only members already widened.
    for (int n = e.nmem - 1; n >= 1; --n) put(e.member(n), need, e.rows + need * (n - 1));
    e.width = need;
  }
  put(r, e.width, e.rows + e.width * (e.nmem - 1));
}

}  // namespace sibexpand
