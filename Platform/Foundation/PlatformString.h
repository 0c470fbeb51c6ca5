#pragma once
// The platform's immutable string object: a sequence of UTF-16 code units, like the phone's
// string objects, with the conversion to UTF-8 the engine asks of it. Code units are kept
// as given, so a string may hold an unpaired surrogate; such a string has no UTF-8 form.
#include <cstddef>
#include <cstdint>

namespace Platform
{
struct StringObject;
typedef const StringObject* StringRef;

// A new string holding a copy of the code units; release it with ReleaseString.
StringRef CreateStringWithCharacters(const char16_t* units, size_t count);
void ReleaseString(StringRef string);

// Number of UTF-16 code units.
size_t GetStringLength(StringRef string);
// Bytes the UTF-8 form of that many code units can need, without the terminating NUL.
size_t GetMaximumUTF8Size(size_t length);
// Writes the UTF-8 form with a terminating NUL. False when a code unit is an unpaired
// surrogate or the buffer is too small; the buffer's contents are then unspecified.
bool GetStringUTF8(StringRef string, char* buffer, size_t bufferSize);
} // namespace Platform
