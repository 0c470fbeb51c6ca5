#pragma once
// Reading and writing whole files in one call. Paths are made absolute against the current
// directory. Only WriteWholeFile reports failures; the others answer false or 0 silently.
#include <cstddef>
#include <cstdint>
#include <string>

// The whole file into the string; on failure the string is left empty.
bool ReadWholeFile(std::string& contents, const std::string& path);
// True only when the file holds at least length bytes and its first length bytes were read.
bool ReadFileBytes(const std::string& path, void* buffer, size_t length);
// Creates or truncates the file and writes the data.
bool WriteWholeFile(const void* data, size_t length, const std::string& path);
// Size in bytes; 0 when the file cannot be opened.
size_t FileSize(const std::string& path);
