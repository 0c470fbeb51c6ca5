/*
 * Converts an object's fields between their binary form and JSON, led by a type tree that gives
 * each field's name, type, size and alignment. FieldReader moves one cursor over the data while it
 * walks the tree; FieldWriter walks the same tree and appends bytes, and the two choose a node's
 * form by the same tests in the same order, so what one produces the other accepts. A failure is
 * added to the FieldErrors list with the path of the field, and false travels back up the calls.
 * Writing over defaults merges on the fly and does not report unknown source members where it
 * merges, so CheckFieldsOverDefaults has to run before it. The last functions work on JSON alone:
 * one finds where two values differ, the other measures nesting in raw text.
 */
#include "Tools/ContentTool/TypeTreeJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Serialize/TypeTree.h"
#include "Tools/ContentTool/SourceTree.h"

namespace
{
enum class ValueKind
{
    kBool,
    kSigned,
    kUnsigned,
    kFloat,
    kDouble,
    kUnknown
};

// The name views a string literal from the table below, so it stays valid for the whole run. The
// size is in bytes.
struct ValueType
{
    std::string_view name;
    ValueKind kind;
    int32_t size;
};

// Types that can stand as a single JSON value. No size is above 8, which the byte buffer in
// FieldReader::Plain relies on; a larger entry would need a larger buffer there.
const ValueType kValueTypes[] = {
    {"bool", ValueKind::kBool, 1},     {"char", ValueKind::kSigned, 1},
    {"SInt8", ValueKind::kSigned, 1},  {"UInt8", ValueKind::kUnsigned, 1},
    {"SInt16", ValueKind::kSigned, 2}, {"UInt16", ValueKind::kUnsigned, 2},
    {"int", ValueKind::kSigned, 4},    {"unsigned int", ValueKind::kUnsigned, 4},
    {"SInt64", ValueKind::kSigned, 8}, {"UInt64", ValueKind::kUnsigned, 8},
    {"float", ValueKind::kFloat, 4},   {"double", ValueKind::kDouble, 8},
};

// Both name and size have to match: a node called "int" with a byte size of 8 gives null, although
// the name is in the table. The Plain methods turn null into an error.
const ValueType* FindValueType(const TypeTree& node)
{
    // Asked for every plain value written or read: the type's name is not measured again for
    // each entry of the table.
    const std::string_view type(node.m_Type.data(), node.m_Type.size());
    for (const ValueType& entry : kValueTypes)
        if (type == entry.name)
            return node.m_ByteSize == entry.size ? &entry : nullptr;
    return nullptr;
}

std::string NameOf(const TypeTree& node)
{
    return std::string(node.m_Name.data(), node.m_Name.size());
}

std::string TypeOf(const TypeTree& node)
{
    return std::string(node.m_Type.data(), node.m_Type.size());
}

// The flag asks for padding after the node's value, not before it.
bool IsAligned(const TypeTree& node)
{
    return (node.m_MetaFlag & kAlignBytesFlag) != 0;
}

// An array node has the children "size" and "data".
const TypeTree* ArrayElement(const TypeTree& array)
{
    // Null covers each node that is not a well-formed array. The two Array methods report it as an
    // error, while IsCharString and IsRawData take it as "no match".
    if (!array.m_IsArray || array.m_Children.size() != 2 || array.m_Children.front().m_Name != "size")
        return nullptr;
    // The second child is taken by position; its name is not checked.
    return &array.m_Children.back();
}

// A container field ("vector", "map", "string" ...) holds exactly one array node.
const TypeTree* ContainedArray(const TypeTree& node)
{
    // A node that is an array itself is refused, so a caller can tell the array from the field
    // wrapped around it.
    if (node.m_IsArray || node.m_Children.size() != 1 || !node.m_Children.front().m_IsArray)
        return nullptr;
    return &node.m_Children.front();
}

// When this holds, the node has an array as its first child and that array has an element, so the
// String methods use both without checking again. A "string" of another shape is handled as an
// ordinary container.
bool IsCharString(const TypeTree& node)
{
    const TypeTree* array = ContainedArray(node);
    const TypeTree* element = array ? ArrayElement(*array) : nullptr;
    return node.m_Type == "string" && element && element->m_Type == "char" && element->m_Children.empty();
}

// Here the node itself is the array, whereas in a string the array is the node's child. That is
// why only String has an inner array whose alignment it must handle.
bool IsRawData(const TypeTree& node)
{
    const TypeTree* element = ArrayElement(node);
    return node.m_Type == "TypelessData" && element && element->m_Type == "UInt8" &&
           element->m_Children.empty();
}

// Used by the writer alone, to check the range of the file ID once the fields of the reference are
// written.
bool IsReference(const TypeTree& node)
{
    return node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2 &&
           node.m_Children.front().m_Name == "m_FileID";
}

// Fewest bytes a value of the node takes, at least 1, so that a count read from data can be
// checked against the bytes left before anything is built for it.
uint64_t MinimumSize(const TypeTree& node)
{
    if (node.m_ByteSize > 0)
        return uint64_t(node.m_ByteSize);
    // An empty array still stores its 4-byte count.
    if (node.m_IsArray || ContainedArray(node))
        return 4;
    // An int and a string together need at least 4 + 4 = 8 bytes. Padding is left out, which keeps
    // the sum a lower bound.
    uint64_t size = 0;
    for (const TypeTree& child : node.m_Children)
        size += MinimumSize(child);
    // With 0 here, a count of elements without bytes would pass the check in Count however large
    // it is.
    return size > 0 ? size : 1;
}

// Decides whether the reader gives a string as text or as {"hex": ...}. Empty text is valid.
bool IsValidUtf8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned char c = *p;
        int extra;
        uint32_t code;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        // The lead byte's high bits give the number of bytes that follow, its low bits the start
        // of the code point. For C3 A9, extra is 1 and code starts as 3; the loop below makes it 3
        // << 6 | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0)
            extra = 1, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, code = c & 0x07;
        else
            return false;
        // The sequence needs extra + 1 bytes, counting the lead byte; without this test the loop
        // would read past the end of a text cut short.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of following bytes. C0 80 decodes to 0, below the
        // 0x80 that a two-byte form must reach, and is refused.
        if (code < kSmallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        p += extra + 1;
    }
    return true;
}

// Two lowercase digits a byte, the high half first: 0x2F gives "2f".
std::string ToHex(const uint8_t* data, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i)
    {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 0xF];
    }
    return text;
}

// Takes digits of either case. Empty text gives no bytes and true. After a bad digit, out still
// holds the bytes before it, so it is of use only when the result is true.
bool FromHex(std::string_view text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    auto digit = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(uint8_t(high << 4 | low));
    }
    return true;
}

// JSON numbers cannot express these values, so they become strings; FieldWriter::Real accepts
// exactly these three spellings. A NaN loses its sign and payload on the way.
Json NonFiniteAsJson(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// The float as the double of its shortest decimal form, when that double still rounds to the
// same float; otherwise the float's exact value.
Json FloatAsJson(float value)
{
    if (!std::isfinite(value))
        return NonFiniteAsJson(value);
    char text[32];
    // Widening 0.1f directly would show 0.10000000149011612; its shortest text is "0.1", which is
    // read back as the double 0.1. One byte of the buffer is kept for the terminator that strtod
    // needs.
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    const double shortest = strtod(text, nullptr);
    // Going from decimal to double to float rounds twice, so the result is compared with the
    // original before the short form is used.
    if (float(shortest) == value)
        return shortest;
    return double(value);
}

Json DoubleAsJson(double value)
{
    if (!std::isfinite(value))
        return NonFiniteAsJson(value);
    return value;
}

std::string ElementPath(const std::string& path, size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

// At the root the path may be empty, and then no dot is put before the name.
std::string MemberPath(const std::string& path, const std::string& name)
{
    return path.empty() ? name : path + "." + name;
}

// Reads the binary form along a tree.
class FieldReader
{
  public:
    // The data is not copied and the error list is held by reference: both must outlive the
    // reader.
    FieldReader(const uint8_t* data, size_t size, FieldErrors& errors)
        : m_Data(data), m_Size(size), m_Errors(errors)
    {
    }

    // Padding follows the complete value, children included. If a child has already aligned the
    // position, aligning again for its parent moves nothing.
    bool Node(const TypeTree& node, Json& out, const std::string& path)
    {
        if (!Value(node, out, path))
            return false;
        return !IsAligned(node) || Align(path);
    }

    // Makes an object even when the node has no children, so an empty root reads as {} rather than
    // null.
    bool Fields(const TypeTree& node, Json& out, const std::string& path)
    {
        out = Json::object();
        for (const TypeTree& child : node.m_Children)
        {
            const std::string name = NameOf(child);
            const std::string childPath = MemberPath(path, name);
            // The writer looks fields up by name, so a second field of the same name could not be
            // kept apart from the first in an object.
            if (out.contains(name))
                return Fail(childPath, "the type tree holds this field twice");
            // The member is inserted before its value is read, so after a failure the object is
            // only partly filled.
            if (!Node(child, out[name], childPath))
                return false;
        }
        return true;
    }

    size_t Position() const { return m_Position; }

  private:
    // The order of the tests matters: strings would also pass as containers and raw data as
    // arrays, and would then come out as lists of numbers. A container leaves no level of its own
    // in the JSON: a "vector" of three ints is simply an array of three numbers.
    bool Value(const TypeTree& node, Json& out, const std::string& path)
    {
        if (node.m_Children.empty())
            return Plain(node, out, path);
        if (IsCharString(node))
            return String(node, out, path);
        if (IsRawData(node))
            return RawData(node, out, path);
        if (node.m_IsArray)
            return Array(node, out, path);
        if (const TypeTree* array = ContainedArray(node))
            return Node(*array, out, path);
        return Fields(node, out, path);
    }

    bool Plain(const TypeTree& node, Json& out, const std::string& path)
    {
        const ValueType* type = FindValueType(node);
        if (!type)
            return Fail(path, "type \"" + TypeOf(node) + "\" of " + std::to_string(node.m_ByteSize) +
                                  " bytes has no text form");
        uint8_t bytes[8] = {};
        if (!Take(bytes, size_t(type->size), path))
            return false;
        switch (type->kind)
        {
        case ValueKind::kBool:
            // Any non-zero byte reads as true; the writer stores 1 for true.
            out = bytes[0] != 0;
            break;
        case ValueKind::kSigned:
        {
            int64_t value = 0;
            // Fills the low bytes of the value, which relies on a little-endian machine; the
            // unsigned case and the writer's Integer do the same.
            memcpy(&value, bytes, size_t(type->size));
            const int shift = 64 - 8 * type->size;
            // For the SInt8 byte 0xFE the value is 254 and the shift 56: the byte moves to the
            // top, and the arithmetic shift back gives -2. The left shift is done unsigned so that
            // it cannot overflow.
            out = int64_t(uint64_t(value) << shift) >> shift; // sign-extends
            break;
        }
        case ValueKind::kUnsigned:
        {
            uint64_t value = 0;
            memcpy(&value, bytes, size_t(type->size));
            out = value;
            break;
        }
        case ValueKind::kFloat:
        {
            float value;
            memcpy(&value, bytes, 4);
            out = FloatAsJson(value);
            break;
        }
        case ValueKind::kDouble:
        {
            double value;
            memcpy(&value, bytes, 8);
            out = DoubleAsJson(value);
            break;
        }
        case ValueKind::kUnknown:
            break;
        }
        return true;
    }

    // Reads an element count and checks it against the bytes left, so that String and RawData can
    // take their bytes without a further check and Array does not loop over a senseless count.
    bool Count(uint32_t& count, const TypeTree& element, const std::string& path)
    {
        uint8_t bytes[4];
        if (!Take(bytes, 4, path))
            return false;
        memcpy(&count, bytes, 4);
        // The product is formed in 64 bits, where it does not wrap for sizes of plain elements.
        // With 10 bytes left, a count of 3 ints needs 12 and is refused.
        if (int32_t(count) < 0 || uint64_t(count) * MinimumSize(element) > m_Size - m_Position)
            return Fail(path, "count " + std::to_string(count) + " is more than the data holds");
        return true;
    }

    bool String(const TypeTree& node, Json& out, const std::string& path)
    {
        const TypeTree& array = node.m_Children.front();
        uint32_t count;
        if (!Count(count, *ArrayElement(array), path))
            return false;
        std::string text(reinterpret_cast<const char*>(m_Data + m_Position), count);
        m_Position += count;
        // Bytes that are not UTF-8 are kept as hex in an object, which FieldWriter::String turns
        // back into the same bytes.
        if (IsValidUtf8(text))
            out = text;
        else
            out = Json{{"hex", ToHex(reinterpret_cast<const uint8_t*>(text.data()), text.size())}};
        // Value does not go through Node for the inner array, so the array's own alignment has to
        // be applied here. The alignment of the string node follows in Node.
        return !IsAligned(array) || Align(path);
    }

    bool RawData(const TypeTree& node, Json& out, const std::string& path)
    {
        uint32_t count;
        if (!Count(count, *ArrayElement(node), path))
            return false;
        out = ToHex(m_Data + m_Position, count);
        m_Position += count;
        return true;
    }

    bool Array(const TypeTree& node, Json& out, const std::string& path)
    {
        const TypeTree* element = ArrayElement(node);
        if (!element)
            return Fail(path, "array node without \"size\" and \"data\"");
        uint32_t count;
        if (!Count(count, *element, path))
            return false;
        out = Json::array();
        for (uint32_t i = 0; i < count; ++i)
        {
            // A fresh value for each element, since the previous one has been moved into the
            // array.
            Json value;
            if (!Node(*element, value, ElementPath(path, i)))
                return false;
            out.push_back(std::move(value));
        }
        return true;
    }

    bool Take(uint8_t* out, size_t size, const std::string& path)
    {
        // Comparing with the bytes left, instead of adding to the position, cannot overflow. On
        // failure nothing is copied and the position stays.
        if (m_Size - m_Position < size)
            return Fail(path, "the data ends inside this field");
        memcpy(out, m_Data + m_Position, size);
        m_Position += size;
        return true;
    }

    // Padding must be there and be zeros, or writing the fields again would not give the data.
    bool Align(const std::string& path)
    {
        // Rounds up to a multiple of 4 counted from the start of the data: 5 becomes 8, and 8
        // stays 8.
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        if (aligned > m_Size)
            return Fail(path, "the data ends inside the padding after this field");
        for (; m_Position < aligned; ++m_Position)
            if (m_Data[m_Position] != 0)
                return Fail(path, "the padding after this field is not zero");
        return true;
    }

    // Returns false so that a caller can report an error and leave in one statement.
    bool Fail(const std::string& path, const std::string& message)
    {
        m_Errors.Add(path, message);
        return false;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    // Never passes m_Size: Take, Align and Count check before it moves. The subtractions m_Size -
    // m_Position depend on this, as they would wrap otherwise.
    size_t m_Position = 0;
    FieldErrors& m_Errors;
};

// Writes the binary form along a tree.
// Appends ".name" (or "[index]") to a path buffer for the lifetime of the object.
class ScopedMember
{
  public:
    // The length before the change is remembered, so the destructor can cut the path back on every
    // way out of the scope. Nested objects have to end in reverse order of creation, as local
    // variables do.
    ScopedMember(std::string& path, std::string_view name) : m_Path(path), m_Mark(path.size())
    {
        if (!path.empty())
            path += '.';
        path.append(name);
    }
    ~ScopedMember() { m_Path.resize(m_Mark); }
    ScopedMember(const ScopedMember&) = delete;
    ScopedMember& operator=(const ScopedMember&) = delete;

  private:
    std::string& m_Path;
    size_t m_Mark;
};

// Does for array elements what ScopedMember does for fields, without a dot: "m_Items" becomes
// "m_Items[2]" and is cut back afterwards.
class ScopedElement
{
  public:
    ScopedElement(std::string& path, size_t index) : m_Path(path), m_Mark(path.size())
    {
        path += '[';
        path += std::to_string(index);
        path += ']';
    }
    ~ScopedElement() { m_Path.resize(m_Mark); }
    ScopedElement(const ScopedElement&) = delete;
    ScopedElement& operator=(const ScopedElement&) = delete;

  private:
    std::string& m_Path;
    size_t m_Mark;
};

// During the descent the path handed from method to method is a reference to m_Path itself, so its
// text changes as scoped objects come and go. Bytes written before a failure stay in the output.
class FieldWriter
{
  public:
    FieldWriter(const FieldWriteLimits& limits, std::vector<uint8_t>& out, FieldErrors& errors)
        : m_Limits(limits), m_Out(out), m_Errors(errors)
    {
    }

    bool Write(const TypeTree& root, const SourceValue& value, const std::string& path)
    {
        m_Path = path;
        return Fields(root, value, m_Path);
    }

    // The source's fields over the defaults, written as their merge would be, without making it.
    bool WriteOver(const TypeTree& root, const SourceValue& source, const SourceValue& defaults,
                   const std::string& path)
    {
        m_Path = path;
        // Without a source object the defaults alone are written, by the plain route.
        if (!source.Exists())
            return Fields(root, defaults, m_Path);
        return MergedFields(root, source, defaults, m_Path);
    }

    bool Node(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        if (!Value(node, value, path))
            return false;
        if (IsAligned(node))
            Align();
        return true;
    }

    bool Fields(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        if (!value.IsObject())
            return Fail(path, "expected an object of the fields of \"" + TypeOf(node) + "\"");
        // Done before any field is written, so that misspelled names are reported even when a
        // field is also missing.
        if (!CheckKnownMembers(node, value, path))
            return false;
        // The fields usually come in the tree's order (they are the defaults, read along the
        // tree, with the source over them): the next member is tried before a search. The
        // member paths are built in one buffer (the path of this call is that buffer).
        size_t next = 0;
        for (const TypeTree& child : node.m_Children)
        {
            const std::string_view name(child.m_Name.data(), child.m_Name.size());
            const size_t found = FindMember(value, name, next);
            const ScopedMember member(m_Path, name);
            if (found == value.Size())
                return Fail(m_Path, "missing field of type \"" + TypeOf(child) + "\"");
            // With the member for this child at index 4, the next child tries index 5 first. A
            // source in another order is still written in the tree's order, only with more
            // searching.
            next = found + 1;
            if (!Node(child, value[found], m_Path))
                return false;
        }
        // The children are written by now, so m_FileID has already been accepted as an integer.
        // The scoped members are gone as well, so path names the reference again, not its last
        // field.
        if (IsReference(node))
            return CheckReference(value.Find("m_FileID"), path);
        return true;
    }

  private:
    bool CheckKnownMembers(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        // Goes on after the first unknown member, so one run reports all of them at this level.
        bool ok = true;
        for (size_t i = 0; i < value.Size(); ++i)
        {
            const std::string_view key = value.KeyAt(i);
            bool known = false;
            for (const TypeTree& child : node.m_Children)
                known = known || std::string_view(child.m_Name.data(), child.m_Name.size()) == key;
            if (!known)
                ok = Fail(MemberPath(path, std::string(key)), "unknown field of \"" + TypeOf(node) + "\"");
        }
        return ok;
    }

    // The index of the member of that name, trying `hint` first; Size() when there is none.
    static size_t FindMember(const SourceValue& object, std::string_view name, size_t hint)
    {
        if (hint < object.Size() && object.KeyAt(hint) == name)
            return hint;
        for (size_t i = 0; i < object.Size(); ++i)
            if (object.KeyAt(i) == name)
                return i;
        return object.Size();
    }

    // An object of fields given by the source over an object of defaults: the merge's members
    // are the defaults' (in their order), each with the source's value where it gives one;
    // where both are objects, the merge goes on inside.
    bool MergedFields(const TypeTree& node, const SourceValue& source, const SourceValue& defaults,
                      const std::string& path)
    {
        // The defaults were read along this tree: they have its fields and no others.
        if (!defaults.IsObject())
            return Fail(path, "expected an object of the fields of \"" + TypeOf(node) + "\"");
        // Two hints, since the source may give only a few of the fields. The source's hint moves
        // only on a hit: with defaults a, b, c and a source of just c, index 0 is still the one
        // tried when c is reached.
        size_t next = 0, nextGiven = 0;
        for (const TypeTree& child : node.m_Children)
        {
            const std::string_view name(child.m_Name.data(), child.m_Name.size());
            const size_t found = FindMember(defaults, name, next);
            const ScopedMember member(m_Path, name);
            if (found == defaults.Size())
                return Fail(m_Path, "missing field of type \"" + TypeOf(child) + "\"");
            next = found + 1;
            const size_t givenAt = FindMember(source, name, nextGiven);
            bool written;
            if (givenAt == source.Size())
                written = Node(child, defaults[found], m_Path);
            else
            {
                nextGiven = givenAt + 1;
                const SourceValue given = source[givenAt];
                // Only an object over an object is merged. Anything else given by the source,
                // arrays included, replaces the default as a whole; array elements are not
                // combined.
                written = given.IsObject() && defaults[found].IsObject()
                              ? MergedNode(child, given, defaults[found])
                              : Node(child, given, m_Path);
            }
            if (!written)
                return false;
        }
        if (IsReference(node))
        {
            // A source may override just one field of a reference, so the ID to check is the
            // source's if given and otherwise the default's, the same choice that was made when
            // writing it.
            const SourceValue fileID = source.Find("m_FileID");
            return CheckReference(fileID.Exists() ? fileID : defaults.Find("m_FileID"), path);
        }
        return true;
    }

    bool MergedNode(const TypeTree& node, const SourceValue& source, const SourceValue& defaults)
    {
        bool written;
        // Rules out each case that Value handles before it comes to Fields, leaving nodes that are
        // plain sets of fields. A new case in Value needs its counterpart here.
        if (!node.m_Children.empty() && !IsCharString(node) && !IsRawData(node) && !node.m_IsArray &&
            !ContainedArray(node))
            written = MergedFields(node, source, defaults, m_Path);
        else
        {
            // An object where the tree has no fields (a string's {"hex": ...}, a mistake): the
            // merge is made, to be written, or refused, as it is.
            Json merged = defaults.ToJson();
            MergeJsonInto(merged, source);
            SourceTree tree;
            tree.FromJson(merged);
            // Node adds the padding itself, so this branch returns at once; the branch above calls
            // MergedFields directly and needs the Align below.
            return Node(node, tree.Root(), m_Path);
        }
        if (written && IsAligned(node))
            Align();
        return written;
    }

    static void MergeJsonInto(Json& merged, const SourceValue& source)
    {
        for (size_t i = 0; i < source.Size(); ++i)
        {
            const auto found = merged.find(std::string(source.KeyAt(i)));
            if (found == merged.end())
                continue; // reported before anything is written
            // Follows the rule of MergedFields: objects are merged member by member, and
            // everything else is replaced.
            if (found->is_object() && source[i].IsObject())
                MergeJsonInto(*found, source[i]);
            else
                *found = source[i].ToJson();
        }
    }

    bool Value(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        if (node.m_Children.empty())
            return Plain(node, value, path);
        if (IsCharString(node))
            return String(node, value, path);
        if (IsRawData(node))
            return RawData(value, path);
        if (node.m_IsArray)
            return Array(node, value, path);
        if (const TypeTree* array = ContainedArray(node))
            return Node(*array, value, path);
        return Fields(node, value, path);
    }

    // Copies the value's bytes in the machine's own order, so T has to be a plain arithmetic type.
    template <class T> void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }

    bool Integer(const ValueType& type, const SourceValue& value, const std::string& path)
    {
        if (!value.IsInteger())
            return Fail(path, std::string("expected an integer (") + std::string(type.name) + ")");
        const int bits = 8 * type.size;
        if (type.kind == ValueKind::kUnsigned)
        {
            // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart. For
            // 8 bits the limit is 255.
            const uint64_t limit = bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
            // The sign is tested first, because a negative number has no meaningful unsigned form
            // to compare with the limit.
            const bool negative = !value.IsUnsigned() && value.GetInteger() < 0;
            if (negative || value.GetUnsigned() > limit)
                return Fail(path, std::string("value out of range of ") + std::string(type.name));
            const uint64_t v = value.GetUnsigned();
            // Only the low type.size bytes are stored: 300 as UInt16 gives 2C 01.
            m_Out.insert(m_Out.end(), reinterpret_cast<const uint8_t*>(&v),
                         reinterpret_cast<const uint8_t*>(&v) + type.size);
            return true;
        }
        // For 8 bits the range is -128 to 127. The 64-bit limits are named directly, as the shift
        // would overflow there.
        const int64_t low = bits == 64 ? INT64_MIN : -(int64_t(1) << (bits - 1));
        const int64_t high = bits == 64 ? INT64_MAX : (int64_t(1) << (bits - 1)) - 1;
        // Comes before GetInteger, since a number above INT64_MAX does not fit the signed type.
        if (value.IsUnsigned() && value.GetUnsigned() > uint64_t(INT64_MAX))
            return Fail(path, std::string("value out of range of ") + std::string(type.name));
        const int64_t v = value.GetInteger();
        if (v < low || v > high)
            return Fail(path, std::string("value out of range of ") + std::string(type.name));
        m_Out.insert(m_Out.end(), reinterpret_cast<const uint8_t*>(&v),
                     reinterpret_cast<const uint8_t*>(&v) + type.size);
        return true;
    }

    // Takes a number, or one of the strings that NonFiniteAsJson produces; other strings are
    // refused even if they spell a number.
    bool Real(const SourceValue& value, double& out, const std::string& path)
    {
        if (value.IsNumber())
        {
            out = value.GetReal();
            return true;
        }
        if (value.IsString())
        {
            const std::string_view text = value.GetString();
            if (text == "NaN")
                out = std::numeric_limits<double>::quiet_NaN();
            else if (text == "Infinity")
                out = std::numeric_limits<double>::infinity();
            else if (text == "-Infinity")
                out = -std::numeric_limits<double>::infinity();
            else
                return Fail(path, "expected a number");
            return true;
        }
        return Fail(path, "expected a number");
    }

    bool Plain(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        const ValueType* type = FindValueType(node);
        if (!type)
            return Fail(path, "type \"" + TypeOf(node) + "\" of " + std::to_string(node.m_ByteSize) +
                                  " bytes has no text form");
        double real = 0;
        switch (type->kind)
        {
        case ValueKind::kBool:
            // Only JSON true and false are taken; the numbers 0 and 1 are errors.
            if (!value.IsBool())
                return Fail(path, "expected true or false");
            Put<uint8_t>(value.GetBool() ? 1 : 0);
            return true;
        case ValueKind::kSigned:
        case ValueKind::kUnsigned:
            return Integer(*type, value, path);
        case ValueKind::kFloat:
            if (!Real(value, real, path))
                return false;
            // A finite value beyond float's range, such as 1e39, is refused rather than converted.
            // Infinity and NaN have a float form and pass.
            if (std::isfinite(real) && std::fabs(real) > double(std::numeric_limits<float>::max()))
                return Fail(path, "value out of range of float");
            Put<float>(float(real));
            return true;
        case ValueKind::kDouble:
            if (!Real(value, real, path))
                return false;
            Put<double>(real);
            return true;
        case ValueKind::kUnknown:
            break;
        }
        return false;
    }

    bool String(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        // Declared outside the branches because text may point into it until the bytes are
        // written.
        std::vector<uint8_t> hex;
        std::string_view text;
        if (value.IsString())
            text = value.GetString();
        else if (value.IsObject() && value.Size() == 1 && value.KeyAt(0) == "hex" && value[0].IsString() &&
                 FromHex(value[0].GetString(), hex))
            text = std::string_view(reinterpret_cast<const char*>(hex.data()), hex.size());
        else
            return Fail(path, "expected a string");
        // The count is in bytes, not characters: a single "é" in UTF-8 counts 2.
        Put<uint32_t>(uint32_t(text.size()));
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        // The inner array's alignment, as in the reader; padding for the string node itself is
        // left to Node.
        if (IsAligned(node.m_Children.front()))
            Align();
        return true;
    }

    bool RawData(const SourceValue& value, const std::string& path)
    {
        std::vector<uint8_t> bytes;
        if (!value.IsString() || !FromHex(value.GetString(), bytes))
            return Fail(path, "expected a string of hexadecimal digits");
        // Counts bytes, not digits: "0aff" is stored as the count 2 followed by 0A FF.
        Put<uint32_t>(uint32_t(bytes.size()));
        m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
        return true;
    }

    bool Array(const TypeTree& node, const SourceValue& value, const std::string& path)
    {
        const TypeTree* element = ArrayElement(node);
        if (!element)
            return Fail(path, "array node without \"size\" and \"data\"");
        if (!value.IsArray())
            return Fail(path, "expected an array");
        // The count goes first, as the reader expects it; if an element then fails, the output is
        // left incomplete.
        Put<uint32_t>(uint32_t(value.Size()));
        for (size_t i = 0; i < value.Size(); ++i)
        {
            const ScopedElement item(m_Path, i);
            if (!Node(*element, value[i], m_Path))
                return false;
        }
        return true;
    }

    bool CheckReference(const SourceValue& fileIDValue, const std::string& path)
    {
        const int64_t fileID = fileIDValue.GetInteger();
        // The upper bound is included because 0 means this file and the external files count from
        // 1: with two externals, 0, 1 and 2 are valid and 3 is not.
        if (fileID < 0 || fileID > m_Limits.externalCount)
            return Fail(MemberPath(path, "m_FileID"), "file ID " + std::to_string(fileID) +
                                                          " names no file (0 is this file, and it lists " +
                                                          std::to_string(m_Limits.externalCount) +
                                                          " external files)");
        return true;
    }

    // Pads relative to the start of the output, which the callers clear beforehand. Appending to a
    // vector that already held bytes could shift the padding away from where the reader looks for
    // it.
    void Align()
    {
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }

    bool Fail(const std::string& path, const std::string& message)
    {
        m_Errors.Add(path, message);
        return false;
    }

    // The path of the field being written, grown and shrunk as the writer descends.
    std::string m_Path;
    const FieldWriteLimits& m_Limits;
    std::vector<uint8_t>& m_Out;
    FieldErrors& m_Errors;
};
} // namespace

bool ReadFieldsAsJson(const TypeTree& root, const uint8_t* data, size_t size, Json& fields,
                      const std::string& path, FieldErrors& errors)
{
    FieldReader reader(data, size, errors);
    if (!reader.Fields(root, fields, path))
        return false;
    // The tree must account for every byte; leftovers mean that tree and data do not belong
    // together. The fields are already filled at this point, so the caller has to go by the
    // result.
    if (reader.Position() != size)
    {
        errors.Add(path,
                   std::to_string(size - reader.Position()) + " bytes of data are left after the fields");
        return false;
    }
    return true;
}

bool WriteFieldsFromJson(const TypeTree& root, const Json& fields, const FieldWriteLimits& limits,
                         std::vector<uint8_t>& data, const std::string& path, FieldErrors& errors)
{
    SourceTree tree;
    tree.FromJson(fields);
    return WriteFields(root, tree.Root(), limits, data, path, errors);
}

// The data is cleared first, and after a failure it holds only what was written up to the error.
bool WriteFields(const TypeTree& root, const SourceValue& fields, const FieldWriteLimits& limits,
                 std::vector<uint8_t>& data, const std::string& path, FieldErrors& errors)
{
    data.clear();
    FieldWriter writer(limits, data, errors);
    return writer.Write(root, fields, path);
}

// Reports each unknown member, at every depth where both sides are objects, and does not stop at
// the first. Values of differing shape are not judged here; the writer checks them against the
// tree.
void CheckFieldsOverDefaults(const SourceValue& defaults, const SourceValue& source, const std::string& path,
                             FieldErrors& errors)
{
    if (!source.IsObject() || !defaults.IsObject())
        return;
    for (size_t i = 0; i < source.Size(); ++i)
    {
        const std::string key(source.KeyAt(i));
        const SourceValue found = defaults.Find(key);
        if (!found.Exists())
            errors.Add(MemberPath(path, key), "unknown field");
        else if (found.IsObject() && source[i].IsObject())
            CheckFieldsOverDefaults(found, source[i], MemberPath(path, key), errors);
    }
}

// Source members that the defaults lack are passed over in the merge, so run
// CheckFieldsOverDefaults first and stop if it adds errors.
bool WriteFieldsOverDefaults(const TypeTree& root, const SourceValue& defaults, const SourceValue& source,
                             const FieldWriteLimits& limits, std::vector<uint8_t>& data,
                             const std::string& path, FieldErrors& errors)
{
    data.clear();
    FieldWriter writer(limits, data, errors);
    return writer.WriteOver(root, source, defaults, path);
}

// On true, valueInB is null if b lacks the member; otherwise it points into b and is valid only as
// long as b is unchanged. On false neither output is set.
bool FindFirstDifference(const Json& a, const Json& b, const std::string& path, std::string& where,
                         const Json*& valueInB)
{
    if (a.is_object() && b.is_object())
    {
        for (auto it = a.begin(); it != a.end(); ++it)
        {
            const auto found = b.find(it.key());
            if (found == b.end())
            {
                where = MemberPath(path, it.key());
                valueInB = nullptr;
                return true;
            }
            if (FindFirstDifference(it.value(), *found, MemberPath(path, it.key()), where, valueInB))
                return true;
        }
        // All of a's members were found in b and are equal, so equal sizes mean equal objects.
        // Otherwise b has extra members, and the object as a whole is reported by the lines at the
        // end.
        if (a.size() == b.size())
            return false;
    }
    else if (a.is_array() && b.is_array())
    {
        // Compares the common part first, so a changed element is named before a change in length.
        // [1, 2] against [1, 2, 3] is reported at the path of the array itself.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (FindFirstDifference(a[i], b[i], ElementPath(path, i), where, valueInB))
                return true;
        if (a.size() == b.size())
            return false;
    }
    else if (a == b)
        return false;
    where = path;
    valueInB = &b;
    return true;
}

// Returns the line, counted from 1, where the nesting first exceeds the limit, or 0 if it never
// does. It scans without recursion or parsing, so deep nesting costs no stack, and it does not
// check that the text is valid JSON.
size_t FindJsonNestingBeyond(const std::string& text, size_t limit)
{
    size_t depth = 0, line = 1;
    bool inString = false, escaped = false;
    for (const char c : text)
    {
        if (c == '\n')
            ++line;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With a limit of 2, "[[" passes and the third bracket of "[[[" gives the current
            // line.
            if (++depth > limit)
                return line;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return 0;
}
