// Whether a name and an open file, or two names, are one file on disk: the same device
// and inode, whatever the spelling of the path (links, "./", other directories).
#pragma once

#include <cstdio>

// True when `path` names the file that `file` is open on; false when either cannot be
// looked at (a path that does not exist yet names no open file).
bool IsSameFile(const char* path, FILE* file);

// True when both paths name one existing file.
bool AreSameFile(const char* path, const char* other_path);
