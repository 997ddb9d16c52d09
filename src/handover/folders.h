// What --split needs of directories besides the files in them: making
// one, renaming a finished file into place, and removing what it made.
// The disk version works on paths relative to the working directory; the
// tests have one in memory (testing/testfolders.h).
#pragma once

#include <string>

namespace sibexpand::handover {

// The file by which a split holds its DIR while it writes there.
inline constexpr const char* claimfile = ".sibexpand-split";

class folders {
 public:
  virtual ~folders() = default;
  // Makes directory `name`, *made true; takes an existing empty directory,
  // *made false. False with *err otherwise, one that is not empty
  // included ("exists and is not empty").
  virtual bool make(const std::string& name, bool* made, std::string* err) = 0;
  // Claims directory `name` for one writer: makes it (*made true) or takes
  // an existing one (*made false), then creates `file` in it exclusively,
  // and holds it only where nothing but that file stands in it. False with
  // *err, and nothing left made, where `file` is there already ("another
  // --split is writing into it"), the directory is not empty ("exists and
  // is not empty"), or the system refuses.
  virtual bool claim(const std::string& name, const std::string& file, bool* made, std::string* err) = 0;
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
  bool claim(const std::string& name, const std::string& file, bool* made, std::string* err) override;
  bool rename(const std::string& from, const std::string& to, std::string* err) override;
  bool removefile(const std::string& name, std::string* err) override;
  bool removedir(const std::string& name, std::string* err) override;
};

}  // namespace sibexpand::handover
