// The checks of a pedigree without findings allocate nothing. A binary of
// its own, for it replaces the global operator new to count allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "testing/checktesting.h"
#include "check/pedcheck.h"

// Counts the allocations made while `counting` is set. The replacements
// pair malloc with free, which g++ cannot see through once they are
// inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
bool counting = false;
long allocations = 0;

void* counted(std::size_t n) noexcept {
  if (counting) ++allocations;
  return std::malloc(n ? n : 1);
}
void* counted_or_throw(std::size_t n) {
  if (void* p = counted(n)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every ordinary form, so that what one form allocates another may free.
void* operator new(std::size_t n) { return counted_or_throw(n); }
void* operator new[](std::size_t n) { return counted_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace sibexpand {
namespace {

// Two families of founder parents and their children, two markers, no
// finding; the second starts its pairs after the first's sixteen copies.
TEST(checkpedigree, clean_pedigrees_allocate_nothing) {
  const std::vector<person> a = parserecs(
      "101 1 0 0 3 0 0 1 0 1  1 2  5 5\n"
      "101 2 0 0 3 0 0 2 0 1  3 4  6 7\n"
      "101 3 1 2 0 4 4 1 0 2  1 3  5 7\n"
      "101 4 1 2 0 0 0 2 0 2  2 4  5 6\n");
  const std::vector<person> b = parserecs(
      "102 10 0 0 12 0 0 2 0 1  1 1  2 3\n"
      "102 11 0 0 12 0 0 1 0 1  2 2  4 4\n"
      "102 12 11 10 0 13 13 2 0 2  1 2  2 4\n"
      "102 13 11 10 0 14 14 1 0 1  1 2  3 4\n"
      "102 14 11 10 0 0 0 1 0 2  2 1  4 3\n",
      5);
  std::vector<finding> out;
  counting = true;
  allocations = 0;
  checkpedigree(a, 2, 1, &out);
  checkpedigree(b, 2, 17, &out);
  const long during = allocations;
  out.reserve(out.capacity() + 1);  // the counter does see an allocation
  counting = false;
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(during, 0);
  EXPECT_EQ(allocations, 1);
}

// Untyped parents whose four children show five alleles at each of two
// markers: a finding of the family at each, checked again and again as a
// run checks its pedigrees, the findings of one handed on as spares to the
// next. Past the room they are counted, within it written over the
// spares' memory: after the first pedigree neither allocates.
TEST(checkpedigree, family_findings_reuse_their_memory) {
  const std::vector<person> recs = parserecs(
      "1 1 0 0 3 0 0 1 0 1  0 0  0 0\n"
      "1 2 0 0 3 0 0 2 0 1  0 0  0 0\n"
      "1 3 1 2 0 4 4 1 0 2  1 2  1 2\n"
      "1 4 1 2 0 5 5 2 0 2  3 4  3 4\n"
      "1 5 1 2 0 6 6 1 0 1  5 1  5 1\n"
      "1 6 1 2 0 0 0 2 0 1  2 3  2 3\n");
  for (const int64_t left : {int64_t{0}, int64_t{1}, INT64_MAX}) {
    SCOPED_TRACE(left);
    std::vector<finding> spare, found;
    long during = 0;
    for (int n = 0; n < 4; ++n) {
      for (finding& f : found) spare.push_back(std::move(f));
      found.clear();
      findingroom room;
      room.left.fill(left);
      room.spare = &spare;
      counting = n > 0;
      allocations = 0;
      checkpedigree(recs, 2, 1, &found, true, &room);
      counting = false;
      during += allocations;
      EXPECT_EQ(static_cast<int64_t>(found.size()) + room.unworded[static_cast<std::size_t>(findingkind::genotypes)],
                2);
      EXPECT_EQ(found.size(), static_cast<std::size_t>(std::min<int64_t>(left, 2)));
    }
    EXPECT_EQ(during, 0);
  }
}

}  // namespace
}  // namespace sibexpand
