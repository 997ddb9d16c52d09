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

// Writes the numbers v (columns 2 on) as T at `at`.
template <class T>
void narrow(const int32_t (&v)[memberrow::room], memberrow* at) {
  T t[memberrow::room];
  for (int c = 0; c < memberrow::room; ++c) t[c] = static_cast<T>(v[c]);
  std::memcpy(at, t, sizeof t);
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

// Rewrites the rows of e, all of 4 bytes a number, in as few bytes as all
// of its numbers fit in: v fits in 8 bits where v + 2^7 is below 2^8, in
// 16 where v + 2^15 is below 2^16. Each member's new rows start where its
// old ones do or before, and end before the next member's old ones, so
// that they are narrowed in place from the first member on.
void narrowrows(pedrec& e) {
  uint32_t over8 = 0, over16 = 0;
  for (int n = 1; n <= e.nmem; ++n) {
    int32_t v[memberrow::ncols];
    std::memcpy(v, e.rows + 4 * (n - 1), sizeof v);
    for (int c = 0; c < memberrow::ncols; ++c) {
      over8 |= (static_cast<uint32_t>(v[c]) + 0x80u) >> 8;
      over16 |= (static_cast<uint32_t>(v[c]) + 0x8000u) >> 16;
    }
  }
  const int8_t width = over16 != 0 ? 4 : over8 != 0 ? 2 : 1;
  if (width == 4) return;
  for (int n = 1; n <= e.nmem; ++n) {
    int32_t v[memberrow::room];  // the last unused, narrowed into the rows' spare room
    std::memcpy(v, e.rows + 4 * (n - 1), sizeof v);
    if (width == 1)
      narrow<int8_t>(v, e.rows + (n - 1));
    else
      narrow<int16_t>(v, e.rows + 2 * (n - 1));
  }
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
  std::memcpy(e.rows + 4 * (e.nmem - 1), &r.cols[1], memberrow::ncols * sizeof(int32_t));
}

}  // namespace sibexpand
