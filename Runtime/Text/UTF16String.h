#pragma once
// The text buffer of every text path: 16-bit code units, not terminated, owned or borrowed.
// Owned buffers are allocated under the UTF-16 string label, 16-byte aligned.
#include <cstdint>
#include <string>

typedef uint16_t UTF16;
// A managed object, opaque here (the scripting host makes the strings).
struct ScriptingObject;

class UTF16String
{
  public:
    UTF16String() = default;
    // UTF-8 in; an empty source gives no buffer. Malformed sequences become U+FFFD.
    explicit UTF16String(const char* utf8);
    explicit UTF16String(const std::string& utf8) : UTF16String(utf8.c_str()) {}
    UTF16String(const UTF16* units, int length);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at someone else's units (a managed string's characters) without owning them.
    void Borrow(const UTF16* units, int length);
    void Assign(const UTF16* units, int length);

    const UTF16* Data() const { return data; }
    int Length() const { return length; }
    bool Owns() const { return owns; }
    bool operator==(const UTF16String& other) const;
    // A new managed string of the text, made by the scripting host; null for an empty string
    // (and while no runtime runs).
    ScriptingObject* CreateScriptingString() const;

    UTF16* data = nullptr;
    int length = 0;
    bool owns = false;

  private:
    void Release();
};

std::string UTF16ToUTF8(const UTF16* units, int length);
