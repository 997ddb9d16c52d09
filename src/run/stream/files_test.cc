#include "run/stream/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/memfiles.h"

namespace sibexpand {
namespace {

// A source over text, read `chunk` bytes at most at a time, that tells
// `size` as the bytes it held when opened (a file that has grown or
// shrunk since, where it is not text's size).
class sized : public source {
 public:
  sized(std::string text, long long size, std::size_t chunk) : in_(memsource(std::move(text), chunk)), size_(size) {}
  long read(char* buf, std::size_t n, std::string* err) override {
    asked += n;
    ++reads;
    return in_->read(buf, n, err);
  }
  long long size() const override { return size_; }
  std::size_t asked = 0;
  int reads = 0;

 private:
  std::unique_ptr<source> in_;
  long long size_;
};

// The sized read and the block loop come to the same text and the same
// answer, whatever the source says of its size and however it cuts its
// reads; a file that is no larger than it said takes one read and
// asks for one byte more than that, and one too long is told by a byte
// beyond the bound; npos bounds nothing.
TEST(readwhole, one_read_where_the_size_is_known_and_the_plain_loop_agree) {
  const std::string big(200000, 'x');
  const struct {
    std::string text;
    long long size;     // what the source says
    std::size_t chunk;  // the most one read yields
    std::size_t most;
    int result;
  } cases[] = {
      {"", 0, 1 << 20, 100, 0},
      {"abc\n", 4, 1 << 20, 100, 0},
      {"abc\n", 4, 1, 100, 0},        // reads cut at every byte
      {"abc\ndef\n", 4, 1 << 20, 100, 0},  // grown since it was opened
      {"ab", 4, 1 << 20, 100, 0},     // shrunk since
      {"abc\n", -1, 1 << 20, 100, 0}, // no size known
      {big, 200000, 1 << 20, 300000, 0},
      {big, 200000, 70000, 300000, 0},
      {"abcd", 4, 1 << 20, 4, 0},     // at the bound
      {"abcde", 5, 1 << 20, 4, 1},    // a byte beyond it
      {"abcde", 3, 1 << 20, 4, 1},
      {"abcde", 4, 1 << 20, 4, 1},    // grown beyond the bound since
      {big, 200000, 1 << 20, 100000, 1},
      {"abc\n", 4, 1 << 20, std::string::npos, 0},  // no bound
      {big, -1, 70000, std::string::npos, 0},
  };
  for (const auto& c : cases) {
    std::string fast = "left over", plain = "from before";
    std::string err;
    sized a(c.text, c.size, c.chunk), b(c.text, c.size, c.chunk);
    const int ra = readwhole(a, &fast, c.most, &err);
    const int rb = readwhole(b, &plain, c.most, &err, true);
    const std::string what = std::to_string(c.text.size()) + " bytes, said " + std::to_string(c.size);
    EXPECT_EQ(ra, c.result) << what;
    EXPECT_EQ(rb, c.result) << what;
    EXPECT_EQ(fast, plain) << what;
    if (c.result == 0) {
      EXPECT_EQ(fast, c.text) << what;
    }
    if (c.size == static_cast<long long>(c.text.size()) && c.chunk > c.text.size() && static_cast<std::size_t>(c.size) <= c.most) {
      EXPECT_EQ(a.reads, 1) << what;
      EXPECT_EQ(a.asked, c.text.size() + 1) << what;
    }
  }
}

TEST(readwhole, a_failed_read_gives_the_reason) {
  for (bool plain : {false, true}) {
    auto src = memsource("abcdef", 2, 4);
    std::string text, err;
    EXPECT_EQ(readwhole(*src, &text, 100, &err, plain), -1);
    EXPECT_EQ(err, "Input/output error");
  }
}

// On the disk the size is what the file held when it was opened.
TEST(readwhole, a_file_on_the_disk_in_one_read) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/readwhole.XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string name = dir + "/outfile.dat";
  const std::string text(5000, 'y');
  std::ofstream(name) << text;
  diskfiles fs;
  std::string err, got;
  auto src = fs.openread(name, &err);
  ASSERT_NE(src, nullptr) << err;
  EXPECT_EQ(src->size(), 5000);
  EXPECT_EQ(readwhole(*src, &got, 1 << 20, &err), 0);
  EXPECT_EQ(got, text);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sibexpand
