// Directories in memory beside memfiles, for the tests of --split and
// --collect: a directory is a name in a set, and holds the files of
// memfiles whose names begin with it and a slash. Not part of the tool.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "handover/folders.h"
#include "testing/memfiles.h"

namespace sibexpand::handover {

class memfolders : public folders {
 public:
  explicit memfolders(memfiles& fs) : fs_(fs) {}
  std::set<std::string> dirs;

  bool holds(const std::string& name) const {
    const std::string in = name + "/";
    for (const auto& [f, text] : fs_.files)
      if (f.starts_with(in)) return true;
    for (const std::string& d : dirs)
      if (d.starts_with(in)) return true;
    return false;
  }
  bool make(const std::string& name, bool* made, std::string* err) override {
    *made = dirs.insert(name).second;
    if (!*made && holds(name)) return *err = "exists and is not empty", false;
    return true;
  }
  bool claim(const std::string& name, const std::string& file, bool* made, std::string* err) override {
    const std::string path = name + "/" + file;
    if (fs_.files.count(path) != 0) return *err = "another --split is writing into it", false;
    if (holds(name)) return *err = "exists and is not empty", false;
    *made = dirs.insert(name).second;
    fs_.files[path] = "";
    if (onclaim) std::exchange(onclaim, nullptr)();
    return true;
  }
  // Run once, at the next claim, before the claimant goes on: a test puts
  // a second split here.
  std::function<void()> onclaim;
  bool rename(const std::string& from, const std::string& to, std::string* err) override {
    auto it = fs_.files.find(from);
    if (it == fs_.files.end()) return *err = "No such file or directory", false;
    fs_.files[to] = it->second;
    fs_.files.erase(from);
    return true;
  }
  bool removefile(const std::string& name, std::string*) override {
    fs_.files.erase(name);
    return true;
  }
  bool removedir(const std::string& name, std::string* err) override {
    if (holds(name)) return *err = "Directory not empty", false;
    dirs.erase(name);
    return true;
  }

 private:
  memfiles& fs_;
};

}  // namespace sibexpand::handover
