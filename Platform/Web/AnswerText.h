#pragma once
// The check the stand-in services' line-based answers share: a field is text only when its
// bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF)
// and hold no control characters; tabs and line ends are separators, split off before.
#include <string>

namespace Platform
{
bool IsPlainAnswerText(const std::string& text);
} // namespace Platform
