#include "pedigree/pedtable.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace sibexpand {
namespace {

constexpr std::size_t largepage = std::size_t{2} << 20;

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
}

pedtable::~pedtable() { ::munmap(map_, mapsize_); }

}  // namespace sibexpand
