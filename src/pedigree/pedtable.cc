#include "pedigree/pedtable.h"

#include <sys/mman.h>

#include <cstdint>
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

constexpr std::size_t largepage = std::size_t{2} << 20;

// Under AddressSanitizer the mapping around the table is marked unusable,
// so that a use of an entry before the first or after the last is caught
// as it is for memory from malloc.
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

}  // namespace

pedtable::pedtable() {
  const std::size_t size = maxped * sizeof(pedrec);
  const std::size_t rounded = (size + largepage - 1) / largepage * largepage;
  // One large page more than needed, so that the table can start on a
  // large-page boundary; the slack on either side is never touched.
  mapsize_ = rounded + largepage;
  map_ = ::mmap(nullptr, mapsize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(map_);
  const std::uintptr_t aligned = (start + largepage - 1) / largepage * largepage;
#ifdef MADV_HUGEPAGE
  // Large pages only where the table fills them whole: the part of the
  // last one that it would leave empty is not worth its memory.
  ::madvise(reinterpret_cast<void*>(aligned), size / largepage * largepage, MADV_HUGEPAGE);
#endif
  entries_ = reinterpret_cast<pedrec*>(aligned);
  char* const base = static_cast<char*>(map_);
  char* const end = reinterpret_cast<char*>(entries_ + maxped);
  fence(base, reinterpret_cast<char*>(entries_) - base, true);
  fence(end, base + mapsize_ - end, true);
}

pedtable::~pedtable() {
  fence(map_, mapsize_, false);
  ::munmap(map_, mapsize_);
}

}  // namespace sibexpand
