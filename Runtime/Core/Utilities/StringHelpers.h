#pragma once
// Comparing, joining and splitting byte strings. Case folding touches the ASCII letters only.
#include <string>
#include <vector>

bool StartsWith(const char* text, const char* prefix);
inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Negative, zero or positive: the difference of the first differing characters as signed
// bytes. StrICmp folds A to Z to lower case first.
int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);

std::string StringConcat(const char* a, const char* b);
std::string StringConcat(const std::string& a, const char* b);

// The non-empty pieces of [begin, end) between separators.
std::vector<std::string> SplitString(const char* begin, const char* end, char separator);
