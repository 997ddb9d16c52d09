/*
 * Checks, mostly on a real directory, that text written under a temporary name reaches its final
 * name at close() or not at all, and that links are resolved. A scratch directory is rendered as a
 * set of strings, so one comparison shows changed text, a replaced link and a leftover temporary
 * file alike. Cases that lower a process limit or end by a signal run in a forked child, whose
 * status and directory the parent then examines. The last test sends text through an outstream
 * onto in-memory files and expects the same outcome.
 */
#include "run/stream/wholefile.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "testing/memfiles.h"
#include "run/stream/textstream.h"

namespace sibexpand {
namespace {

// A fresh directory of the test's own, removed with what it holds.
class scratch {
 public:
  scratch() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp overwrites the X's in place, so t holds the real name afterwards; on failure dir
    // stays empty and the destructor removes nothing.
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/wholefile.XXXXXX";
    dir = ::mkdtemp(t.data()) ? t : "";
  }
  ~scratch() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  // The names in the directory, with the text of each regular file and
  // "->TARGET" for a link.
  std::set<std::string> listing() const {
    // A subdirectory appears as its name and a slash, without its contents. If the directory
    // cannot be opened the set is empty.
    std::set<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st;
      ::lstat(at(n).c_str(), &st);
      if (S_ISLNK(st.st_mode)) {
        char to[256];
        const ssize_t k = ::readlink(at(n).c_str(), to, sizeof to);
        // readlink writes no terminating null, so the string is built from the returned length.
        out.insert(n + "->" + std::string(to, k > 0 ? static_cast<std::size_t>(k) : 0));
      } else if (S_ISREG(st.st_mode)) {
        std::ifstream f(at(n));
        std::stringstream b;
        b << f.rdbuf();
        out.insert(n + "=" + b.str());
      } else {
        out.insert(n + "/");
      }
    }
    if (d) ::closedir(d);
    return out;
  }
  // The temporary ofstream is closed at the end of the statement, so the text is in the file
  // before the next step looks.
  void put(const std::string& name, const std::string& text) const { std::ofstream(at(name)) << text; }
  std::string dir;
};

using names = std::set<std::string>;

// Stops at the first step that fails; the sink is destroyed on return, which removes its temporary
// file if nothing was published.
bool publish(const std::string& name, const std::string& text, std::string* err) {
  auto s = wholesink(name, err);
  return s && s->write(text.data(), text.size(), err) && s->close(err);
}

TEST(wholesink, publishes_on_close_and_only_then) {
  scratch t;
  ASSERT_FALSE(t.dir.empty());
  t.put("old", "before\n");
  std::string err;
  {
    auto s = wholesink(t.at("old"), &err);
    ASSERT_TRUE(s) << err;
    ASSERT_TRUE(s->write("after\n", 6, &err));
    // Until close() the name keeps its text; the new text stands beside it.
    EXPECT_EQ(t.listing().count("old=before\n"), 1u);
    // The temporary name's ending varies, so the entries are counted rather than named: the old
    // file and the one beside it.
    EXPECT_EQ(t.listing().size(), 2u);
  }  // released without close()
  EXPECT_EQ(t.listing(), names{"old=before\n"});
  ASSERT_TRUE(publish(t.at("old"), "after\n", &err)) << err;
  ASSERT_TRUE(publish(t.at("new"), "made\n", &err)) << err;
  EXPECT_EQ(t.listing(), (names{"old=after\n", "new=made\n"}));
  struct stat st;
  ASSERT_EQ(::stat(t.at("new").c_str(), &st), 0);
  // umask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // expected mode is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(wholesink, replaces_a_link_rather_than_writing_through_it) {
  scratch t;
  t.put("pedin.dat", "1 1 0 0\n");
  ASSERT_EQ(::symlink("pedin.dat", t.at("table").c_str()), 0);
  ASSERT_EQ(::symlink("absent", t.at("dangling").c_str()), 0);
  std::string err;
  ASSERT_TRUE(publish(t.at("table"), "new\n", &err)) << err;
  ASSERT_TRUE(publish(t.at("dangling"), "new\n", &err)) << err;
  // pedin.dat keeps its text and no file called absent appears: the rename replaced the links
  // themselves.
  EXPECT_EQ(t.listing(), (names{"pedin.dat=1 1 0 0\n", "table=new\n", "dangling=new\n"}));
}

TEST(wholesink, a_failure_leaves_the_old_file_and_no_temporary_one) {
  scratch t;
  std::string err;
  // The directory is missing: nothing can be made.
  EXPECT_FALSE(wholesink(t.at("none/file"), &err));
  EXPECT_EQ(err, "No such file or directory");
  // A rename over a directory that holds a file fails at close().
  ASSERT_EQ(::mkdir(t.at("full").c_str(), 0777), 0);
  t.put("full/x", "x");
  // Opening and writing succeed here, since the temporary file stands beside the directory; the
  // rename is what fails.
  EXPECT_FALSE(publish(t.at("full"), "text", &err));
  EXPECT_EQ(t.listing(), names{"full/"});
  // A write beyond the limit of a file's size fails as a full disk does,
  // and does not end the process.
  t.put("big", "old");
  // The limit is set in a child so that the test process keeps its own. The child leaves by _exit,
  // which runs no destructors; otherwise its copy of t would delete the directory the parent still
  // has to list.
  const pid_t child = ::fork();
  if (child == 0) {
    struct rlimit lim = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const std::string text(1000, 'x');
    std::string why;
    ::_exit(!publish(t.at("big"), text, &why) && why == "File too large" ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(t.listing(), (names{"full/", "big=old"}));
}

TEST(wholesink, a_signal_removes_the_temporary_file_and_ends_the_process) {
  scratch t;
  t.put("page.html", "old");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    if (child == 0) {
      std::string err;
      // Two sinks are open at once, so the handler has to remove the files of two slots, not just
      // one.
      auto a = wholesink(t.at("page.html"), &err);
      auto b = wholesink(t.at("other"), &err);
      // Status 3 means the setup failed, 4 that the process outlived the signal.
      if (!a || !b || !a->write("part", 4, &err)) ::_exit(3);
      ::raise(sig);
      ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The handler restores the default action and raises the signal again, so the parent sees a
    // death by that signal, not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    EXPECT_EQ(t.listing(), names{"page.html=old"}) << sig;
  }
}

TEST(wholesink, two_writers_of_one_name_leave_one_whole_text) {
  scratch t;
  std::string err;
  auto a = wholesink(t.at("likelihoods.tsv"), &err);
  auto b = wholesink(t.at("likelihoods.tsv"), &err);
  ASSERT_TRUE(a && b);
  // Different digits and lengths make a mixed or cut text show up in the listing.
  const std::string one(100000, '1'), two(50000, '2');
  ASSERT_TRUE(a->write(one.data(), one.size(), &err));
  ASSERT_TRUE(b->write(two.data(), two.size(), &err));
  ASSERT_TRUE(b->close(&err));
  EXPECT_EQ(t.listing().count("likelihoods.tsv=" + two), 1u);
  EXPECT_EQ(t.listing().size(), 2u);  // and the first writer's temporary file
  ASSERT_TRUE(a->close(&err));
  // The sink closed last wins, although it was opened first.
  EXPECT_EQ(t.listing(), names{"likelihoods.tsv=" + one});
}

TEST(resolvelink, follows_links_to_files_that_exist_or_not) {
  scratch t;
  ASSERT_EQ(::mkdir(t.at("sub").c_str(), 0777), 0);
  t.put("sub/real", "x");
  const struct {
    const char* link;  // in the scratch directory
    const char* to;
  } links[] = {{"direct", "sub/real"}, {"sub/up", "../pedcount.dat"}, {"chain", "sub/up"},
               {"abs", nullptr}, {"loop1", "loop2"}, {"loop2", "loop1"}};
  // A null target stands for the absolute path of sub/real, known only once the scratch directory
  // exists.
  for (const auto& l : links)
    ASSERT_EQ(::symlink(l.to ? l.to : t.at("sub/real").c_str(), t.at(l.link).c_str()), 0);
  // A relative target is joined to its link's directory and the dots are kept: sub/up gives
  // sub/../pedcount.dat, not pedcount.dat. chain goes through sub/up and ends at the same path.
  const struct {
    std::string name, want;
  } cases[] = {
      {t.at("sub/real"), t.at("sub/real")},
      {t.at("absent"), t.at("absent")},
      {t.at("direct"), t.at("sub/real")},
      {t.at("sub/up"), t.at("sub/../pedcount.dat")},
      {t.at("chain"), t.at("sub/../pedcount.dat")},
      {t.at("abs"), t.at("sub/real")},
  };
  for (const auto& c : cases) {
    std::string got, err;
    EXPECT_TRUE(resolvelink(c.name, &got, &err)) << c.name << ": " << err;
    EXPECT_EQ(got, c.want);
  }
  std::string got, err;
  // loop1 and loop2 lead to each other until the 40 hops are used up.
  EXPECT_FALSE(resolvelink(t.at("loop1"), &got, &err));
  EXPECT_EQ(err, "Too many levels of symbolic links");
}

TEST(openwhole, in_memory_as_on_the_disk) {
  memfiles fs;
  fs.files["t"] = "old";
  fs.room["t"] = 5;
  {
    outstream s(&fs, 4);
    openwhole(s, "t");
    // Writing and closing share one statement because either may be the one that throws.
    EXPECT_THROW((writetext(s, "abcdefgh"), s.close()), runfailure);
  }
  EXPECT_EQ(fs.files["t"], "old");
  {
    outstream s(&fs, 4);
    openwhole(s, "t");
    writetext(s, "abc");
    s.salvage();  // a part is never published
  }
  EXPECT_EQ(fs.files["t"], "old");
  {
    outstream s(&fs, 4);
    openwhole(s, "t");
    // Five bytes overrun the stream's buffer of four yet fit the room of five, where the eight
    // above did not.
    writetext(s, "abcde");
    s.close();
  }
  EXPECT_EQ(fs.files["t"], "abcde");
}

}  // namespace
}  // namespace sibexpand
