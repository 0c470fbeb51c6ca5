#pragma once
// The text form of an object's fields: its binary form read along its type tree into JSON,
// and JSON written back into the binary form along the same tree. Each field becomes a JSON
// member named by its serialized name, in tree order:
//   plain values           numbers (floats with the fewest digits that give the same float;
//                          "NaN", "Infinity" and "-Infinity" as strings), bools as true/false
//   strings                JSON strings; bytes that are not UTF-8 as {"hex": "..."}
//   arrays and containers  JSON arrays of their elements (pairs as {"first", "second"})
//   raw data (TypelessData) a hex string
//   everything else        a JSON object of its fields
// Padding follows the tree's alignment marks, so writing what was read gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TypeTree;
class SourceValue;

typedef nlohmann::ordered_json Json;

// Deepest nesting of arrays and objects a source may have. The parser, the merge over the
// defaults and the writer all walk a value recursively; the deepest type tree is far shallower.
constexpr size_t kMaxJsonNesting = 256;

// The 1-based line where the text's nesting of arrays and objects first exceeds the limit;
// 0 when it never does. Brackets inside strings do not count.
size_t FindJsonNestingBeyond(const std::string& text, size_t limit);

// Problems found while reading or writing one object, each with the JSON path of its field.
struct FieldErrors
{
    void Add(const std::string& path, const std::string& message)
    {
        messages.push_back(path + ": " + message);
    }
    bool Empty() const { return messages.empty(); }
    std::vector<std::string> messages;
};

// The fields of the tree's root read from data; false (with errors) when the data does not
// hold exactly what the tree describes.
bool ReadFieldsAsJson(const TypeTree& root, const uint8_t* data, size_t size, Json& fields,
                      const std::string& path, FieldErrors& errors);

// Checks given to the writer besides the tree: the references' file IDs must name the file
// itself (0) or one of its external files.
struct FieldWriteLimits
{
    int32_t externalCount = 0;
};

// The fields of the tree's root written from a JSON object that has every field; unknown,
// missing and mistyped fields are errors.
bool WriteFieldsFromJson(const TypeTree& root, const Json& fields, const FieldWriteLimits& limits,
                         std::vector<uint8_t>& data, const std::string& path, FieldErrors& errors);
bool WriteFields(const TypeTree& root, const SourceValue& fields, const FieldWriteLimits& limits,
                 std::vector<uint8_t>& data, const std::string& path, FieldErrors& errors);

// Source fields over the defaults: members of the defaults that the source does not give keep
// their value (inside objects too); arrays and plain values are replaced whole. A source
// member the defaults do not have is an unknown field: CheckFieldsOverDefaults reports each,
// and WriteFieldsOverDefaults, given a source without them, writes what the merge would be
// (without making it).
void CheckFieldsOverDefaults(const SourceValue& defaults, const SourceValue& source, const std::string& path,
                             FieldErrors& errors);
bool WriteFieldsOverDefaults(const TypeTree& root, const SourceValue& defaults, const SourceValue& source,
                             const FieldWriteLimits& limits, std::vector<uint8_t>& data, const std::string& path,
                             FieldErrors& errors);

// The first place where the two differ: its path and b's value there (null when b has
// nothing there). False when they are equal.
bool FindFirstDifference(const Json& a, const Json& b, const std::string& path, std::string& where,
                         const Json*& valueInB);
