// What --split needs of directories besides the files in them: making
// one, renaming a finished file into place, and removing what it made.
// The disk version works on paths relative to the working directory; the
// tests have one in memory (testing/testfolders.h).
#pragma once

#include <string>

namespace sibexpand::handover {

class folders {
 public:
  virtual ~folders() = default;
  // Makes directory `name`, *made true; takes an existing empty directory,
  // *made false. False with *err otherwise, one that is not empty
  // included ("exists and is not empty").
  virtual bool make(const std::string& name, bool* made, std::string* err) = 0;
  // Renames file `from` to `to`, replacing it.
  virtual bool rename(const std::string& from, const std::string& to, std::string* err) = 0;
  // Removes a file; one that does not exist counts as removed.
  virtual bool removefile(const std::string& name, std::string* err) = 0;
  // Removes an empty directory; one that does not exist counts as removed.
  virtual bool removedir(const std::string& name, std::string* err) = 0;
};

class diskfolders : public folders {
 public:
  bool make(const std::string& name, bool* made, std::string* err) override;
  bool rename(const std::string& from, const std::string& to, std::string* err) override;
  bool removefile(const std::string& name, std::string* err) override;
  bool removedir(const std::string& name, std::string* err) override;
};

}  // namespace sibexpand::handover
