// Files published whole: written under a temporary name in the directory
// of their name and renamed over the name only once every byte is written
// and synced, so that a reader sees the old file or the new one, never a
// part. A failure, a signal or a second process writing the same name at
// the same time leaves the old file (or none) as it was, and no
// temporary file behind.
//
// Use it through filesystem::openwhole and openwhole(outstream&, name): the
// text is published by outstream::close(); discard(), salvage() and the
// stream's end without close() drop it. For a name the user gives on the
// command line, resolve its link first with resolvelink() and publish at
// what it names.
#pragma once

#include <memory>
#include <string>

#include "run/stream/files.h"

namespace sibexpand {

// A sink onto `name.tmp.XXXXXX` beside `name` (mode 0666 less the umask).
// Its close() syncs the file, closes it and renames it over `name`; a link
// at `name` is replaced by the file, not written through. Where close()
// fails, or the sink is destroyed without it, the temporary file is
// removed. Null with *err the system's reason where the temporary file
// cannot be made (the directory does not exist, is not writable, ...).
//
// While such a sink is open, SIGINT, SIGTERM and SIGHUP, where they have
// their default action, first remove its temporary file and then end the
// process as by default; a handler the program set itself is left alone
// (that program unwinds and the sink's destructor removes the file).
// SIGXFSZ is ignored from the first call on, so that a write beyond
// `ulimit -f` fails as a full disk does instead of ending the process
// with the temporary file in place.
std::unique_ptr<sink> wholesink(const std::string& name, std::string* err);

// What `name` names once every symbolic link at its end is followed, whether
// the file it ends at exists or not: `name` itself where it is not a link;
// a relative link is taken from the directory of the link. False with *err
// the system's reason on a loop of links (or one too deep) or a link that
// cannot be read.
bool resolvelink(const std::string& name, std::string* resolved, std::string* err);

}  // namespace sibexpand
