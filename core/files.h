// Files the commands name: whether a name and an open file, or two names, are one file
// on disk (the same device and inode, whatever the spelling of the path: links, "./",
// other directories), opening a file to read only when it is a regular file, and
// closing a written file with its errors seen.
#pragma once

#include <cstdio>

// True when `path` names the file that `file` is open on; false when either cannot be
// looked at (a path that does not exist yet names no open file).
bool IsSameFile(const char* path, FILE* file);

// True when both paths name one existing file.
bool AreSameFile(const char* path, const char* other_path);

// `path` opened for reading in binary mode when it is a regular file, else nullptr: a
// directory reads as nothing, and a device or a pipe may never end (opening a pipe
// waits for a writer), so none of them is a file the engine reads.
FILE* OpenRegularFile(const char* path);

// Closes a file that was written; false when a write, the flush or the close failed.
bool CloseWrittenFile(FILE* file);
