#pragma once
// A source's JSON held compactly for the build: every value one fixed-size node in one array,
// every string and member name in one pool, so that a source of many objects costs a few large
// blocks instead of several small ones per value, and is freed at once. The text is read with
// the Json parser's events and rules (JsonTextEvents.h), so what parses, and the value each
// number and string gets, are the same as for a Json; a member given twice keeps its first
// place and its last value, as in a Json.
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Tools/ContentTool/TypeTreeJson.h"

class SourceTree;

// One value of a tree (or none: a member that is not there). Valid as long as its tree.
class SourceValue
{
  public:
    enum Kind : uint8_t
    {
        kNone,
        kNull,
        kBool,
        kInteger,  // integers written with a minus sign
        kUnsigned, // integers without a sign
        kReal,
        kString,
        kArray,
        kObject
    };

    SourceValue() = default;

    Kind GetKind() const { return m_Node ? Kind(m_Node->kind) : kNone; }
    bool Exists() const { return m_Node != nullptr; }
    bool IsNull() const { return GetKind() == kNull; }
    bool IsBool() const { return GetKind() == kBool; }
    bool IsString() const { return GetKind() == kString; }
    bool IsArray() const { return GetKind() == kArray; }
    bool IsObject() const { return GetKind() == kObject; }
    bool IsInteger() const { return GetKind() == kInteger || GetKind() == kUnsigned; }
    bool IsUnsigned() const { return GetKind() == kUnsigned; }
    bool IsNumber() const { return IsInteger() || GetKind() == kReal; }

    bool GetBool() const { return m_Node->boolean; }
    // Integers as a Json gives them: an unsigned value past the signed range wraps.
    int64_t GetInteger() const;
    uint64_t GetUnsigned() const;
    double GetReal() const;
    std::string_view GetString() const;
    bool StringEquals(std::string_view text) const { return IsString() && GetString() == text; }

    // Elements of an array, members of an object.
    size_t Size() const { return IsArray() || IsObject() ? m_Node->count : 0; }
    SourceValue operator[](size_t index) const;
    std::string_view KeyAt(size_t index) const;
    // The member of that name; none when there is none (or this is no object).
    SourceValue Find(std::string_view name) const;

    // The same value as a Json (for the few builds that rework their fields as a Json).
    Json ToJson() const;

  private:
    friend class SourceTree;
    struct Node
    {
        uint32_t key = 0; // a member's name: offset and length in the pool
        uint32_t keyLength = 0;
        uint32_t count = 0; // elements, members, or a string's length
        uint8_t kind = kNull;
        union
        {
            bool boolean;
            int64_t integer;
            uint64_t unsignedInteger;
            double real;
            uint64_t first; // an array's or object's first child node, a string's pool offset
        };
        Node() : integer(0) {}
    };
    static_assert(sizeof(Node) == 24, "a node stays small: sources have millions of them");

    SourceValue(const SourceTree* tree, const Node* node) : m_Tree(tree), m_Node(node) {}

    const SourceTree* m_Tree = nullptr;
    const Node* m_Node = nullptr;
};

class SourceTree
{
  public:
    SourceTree();

    // False when the text is not one valid JSON value, or nests arrays and objects deeper than
    // `maxNesting` (the tree is then empty).
    bool Parse(const std::string& text, size_t maxNesting = SIZE_MAX);
    // The same for a file's text, read piece by piece as it is parsed (a large source is never
    // held whole). False too when it cannot be read, is larger than the engine's files may be
    // (2 GB), or nests arrays and objects deeper than `maxNesting`.
    bool ParseFile(const std::string& path, size_t maxNesting);
    // The same tree as parsing the Json's text would give.
    void FromJson(const Json& value);
    SourceValue Root() const;

  private:
    friend class SourceValue;
    friend class SourceTreeBuilder;
    using Node = SourceValue::Node;

    dynamic_array<Node> m_Nodes;
    dynamic_array<char> m_Pool;
    bool m_HasRoot = false;
};
