#pragma once
// Replacing a file whole. Paths are made absolute against the current directory.
#include <cstddef>
#include <string>

// Writes the data beside the file ("<path>.partial") and renames it over the file once all of
// it is written: a failed write (a full disk) leaves neither a cut file nor the partial one,
// and an earlier file stays as it was. A link is followed; what is not a regular file (a device,
// a pipe) is written as it is. Silent: false on failure, errno telling why.
bool WriteWholeFileBesideAndRename(const void* data, size_t length, const std::string& path);
