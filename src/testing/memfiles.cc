/*
 * Keeps files as strings in a map and hands out sources and sinks that fail once a byte budget is
 * spent or at close. A reader works on its own copy of the text, so later writes to the same name
 * don't reach it. openwrite lets its sink append straight into the map entry, so partial output
 * shows before close, while openwhole gathers text privately and replaces the entry only when
 * close succeeds.
 */
#include "testing/memfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace sibexpand {
namespace {

// Looks up without inserting, so an unlisted name gets the default and the map stays as the test
// set it.
template <class M>
auto find(const M& map, const std::string& name, typename M::mapped_type otherwise) {
  auto it = map.find(name);
  return it == map.end() ? otherwise : it->second;
}

class memin : public source {
 public:
  memin(std::string text, std::size_t chunk, std::size_t readable)
      : text_(std::move(text)), chunk_(chunk), left_(readable) {}
  long read(char* buf, std::size_t n, std::string* err) override {
    // Fails only while text remains: "abcde" with chunk 2 and readable 3 yields 2 bytes, 1 byte,
    // then -1, whereas readable 5 ends with an ordinary 0.
    if (left_ == 0 && pos_ < text_.size()) {
      *err = std::strerror(EIO);
      return -1;
    }
    std::size_t k = std::min({n, chunk_, left_, text_.size() - pos_});
    std::memcpy(buf, text_.data() + pos_, k);
    pos_ += k;
    left_ -= k;
    return static_cast<long>(k);
  }
  // As memfiles::stamp() gives it for the text when it was opened.
  std::string stamp() const override {
    return std::to_string(text_.size()) + ":" + std::to_string(std::hash<std::string>{}(text_));
  }
  long long size() const override { return static_cast<long long>(text_.size()); }

 private:
  std::string text_;
  std::size_t chunk_, left_, pos_ = 0;
};

class memout : public sink {
 public:
  memout(std::string* out, std::size_t room, bool failclose)
      : out_(out), room_(room), failclose_(failclose) {}
  bool write(const char* buf, std::size_t n, std::string* err) override {
    // The part that fits is kept even when the write fails: with room 5, writes of 3 and 4 bytes
    // leave 5 bytes stored and the second returns false.
    std::size_t k = std::min(n, room_);
    out_->append(buf, k);
    room_ -= k;
    if (k < n) {
      *err = std::strerror(ENOSPC);
      return false;
    }
    return true;
  }
  bool close(std::string* err) override {
    if (!failclose_) return true;
    *err = std::strerror(EIO);
    return false;
  }

 private:
  std::string* out_;
  std::size_t room_;
  bool failclose_;
};

class memwhole : public sink {
 public:
  // The inner sink keeps the address of text_, so text_ must stay declared before out_.
  memwhole(memfiles* fs, std::string name, std::size_t room, bool failclose)
      : fs_(fs), name_(std::move(name)), out_(memsink(&text_, room, failclose)) {}
  bool write(const char* buf, std::size_t n, std::string* err) override {
    return out_->write(buf, n, err);
  }
  bool close(std::string* err) override {
    // Returning here leaves any earlier contents under the name untouched.
    if (!out_->close(err)) return false;
    fs_->files[name_] = std::move(text_);
    return true;
  }
  bool publishes() const override { return true; }

 private:
  memfiles* fs_;
  std::string name_, text_;
  std::unique_ptr<sink> out_;
};

}  // namespace

std::unique_ptr<source> memsource(std::string text, std::size_t chunk, std::size_t readable) {
  // A chunk of 0 would make read() return 0 with text left, which looks like the end of input.
  return std::make_unique<memin>(std::move(text), std::max<std::size_t>(chunk, 1), readable);
}

std::unique_ptr<sink> memsink(std::string* out, std::size_t room, bool failclose) {
  return std::make_unique<memout>(out, room, failclose);
}

std::unique_ptr<source> memfiles::openread(const std::string& name, std::string* err) {
  auto it = files.find(name);
  if (it == files.end()) {
    *err = std::strerror(ENOENT);
    return nullptr;
  }
  return memsource(it->second, chunk, find(readable, name, std::string::npos));
}

std::string memfiles::stamp(const std::string& name) {
  auto it = files.find(name);
  // An existing empty file still gives "0:" and a hash, so it differs from a missing one.
  if (it == files.end()) return "";
  return std::to_string(it->second.size()) + ":" + std::to_string(std::hash<std::string>{}(it->second));
}

std::unique_ptr<sink> memfiles::openwrite(const std::string& name, std::string* err) {
  if (auto bad = unwritable.find(name); bad != unwritable.end()) {
    *err = bad->second;
    return nullptr;
  }
  // Creates or empties the file at once; the sink points at this string, so the entry must not be
  // erased while the sink is in use.
  std::string& body = files[name];
  body.clear();
  return memsink(&body, find(room, name, std::string::npos), failclose.count(name) != 0);
}

std::unique_ptr<sink> memfiles::openwhole(const std::string& name, std::string* err) {
  if (auto bad = unwritable.find(name); bad != unwritable.end()) {
    *err = bad->second;
    return nullptr;
  }
  return std::make_unique<memwhole>(this, name, find(room, name, std::string::npos),
                                    failclose.count(name) != 0);
}

}  // namespace sibexpand
