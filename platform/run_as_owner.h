// Root running a program on another user's files. A run as root would make
// files (the editor's log) that their owner can no longer open, and the
// trust checks of files.h refuse that user's files to root anyway; so before
// anything is opened root becomes the owner and works as they would.
#pragma once

#include <string>
#include <string_view>

struct RunAsOwnerResult {
    bool Ok = true;     // false: root could not become the owner
    std::string Owner;  // the user's name, or their number when unnamed; empty when nobody was become
    bool OwnsDirectory = false;  // the file is missing: the owner is the directory's
};

// When this process runs as root and the named file in the current directory
// (the directory itself when the file is missing) belongs to another user:
// takes that user's groups, group and user id, for good, and checks that
// nothing of root's is left. Otherwise does nothing.
RunAsOwnerResult RunAsOwnerOf(std::string_view dosName);
