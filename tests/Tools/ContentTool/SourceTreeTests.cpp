#include <gtest/gtest.h>

#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Tools/ContentTool/SourceTree.h"

namespace
{
// The tree must give what the tool's Json gives for the same text: the same kinds of number,
// the same strings, the members in the same order.
::testing::AssertionResult SameAsJson(const SourceValue& value, const Json& json)
{
    using Kind = SourceValue::Kind;
    auto differs = [&](const char* what)
    { return ::testing::AssertionFailure() << what << " at " << json.dump(); };
    switch (json.type())
    {
    case Json::value_t::null:
        return value.IsNull() ? ::testing::AssertionSuccess() : differs("not null");
    case Json::value_t::boolean:
        return value.IsBool() && value.GetBool() == json.get<bool>() ? ::testing::AssertionSuccess()
                                                                     : differs("another bool");
    case Json::value_t::number_integer:
        return value.GetKind() == Kind::kInteger && value.GetInteger() == json.get<int64_t>()
                   ? ::testing::AssertionSuccess()
                   : differs("another integer");
    case Json::value_t::number_unsigned:
        return value.GetKind() == Kind::kUnsigned && value.GetUnsigned() == json.get<uint64_t>()
                   ? ::testing::AssertionSuccess()
                   : differs("another unsigned integer");
    case Json::value_t::number_float:
        return value.GetKind() == Kind::kReal && value.GetReal() == json.get<double>()
                   ? ::testing::AssertionSuccess()
                   : differs("another real");
    case Json::value_t::string:
        return value.StringEquals(json.get<std::string>()) ? ::testing::AssertionSuccess()
                                                           : differs("another string");
    case Json::value_t::array:
        if (!value.IsArray() || value.Size() != json.size())
            return differs("another array");
        for (size_t i = 0; i < json.size(); ++i)
            if (auto same = SameAsJson(value[i], json[i]); !same)
                return same;
        return ::testing::AssertionSuccess();
    case Json::value_t::object:
    {
        if (!value.IsObject() || value.Size() != json.size())
            return differs("another object");
        size_t i = 0;
        for (auto it = json.begin(); it != json.end(); ++it, ++i)
        {
            if (value.KeyAt(i) != it.key())
                return differs("members in another order");
            if (auto same = SameAsJson(value.Find(it.key()), it.value()); !same)
                return same;
        }
        return ::testing::AssertionSuccess();
    }
    default:
        return differs("an unexpected kind");
    }
}
} // namespace

TEST(SourceTreeTest, ParsesAsTheToolsJsonDoesFromTextAndFromAFile)
{
    const char* const texts[] = {
        R"({"a": 1, "b": -1, "c": 18446744073709551615, "d": -9223372036854775808, "e": 1e300, "f": -0,
            "g": 0.1, "h": 1E2, "i": 99999999999999999999})",
        R"({"s": "\u00e9\ud83d\ude00\n\"\\", "empty": "", "": {}, "list": [[], [null, true, false]]})",
        // A member given twice keeps its first place and its last value, at every size of object.
        R"({"x": 1, "y": 2, "x": {"z": 3}, "y": [4]})",
        R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,
            "k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k3":"again","k17":17,"k0":null})",
        "\xef\xbb\xbf[1, 2]", // a byte order mark
        "\"just a string\"",
        "  42  ",
    };
    // A NUL byte after the value ends the text, whatever follows it.
    const std::string withNul("[1] \0 ]]", 8);
    SourceTree cut;
    ASSERT_FALSE(Json::parse(withNul, nullptr, false).is_discarded());
    EXPECT_TRUE(cut.Parse(withNul));
    EXPECT_TRUE(SameAsJson(cut.Root(), Json::parse(withNul)));
    TempFolder folder;
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const Json json = Json::parse(text);
        SourceTree tree;
        ASSERT_TRUE(tree.Parse(text));
        EXPECT_TRUE(SameAsJson(tree.Root(), json));
        EXPECT_EQ(tree.Root().ToJson(), json);

        const std::string path = folder / "source.json";
        ASSERT_TRUE(WriteWholeFile(text, strlen(text), path));
        SourceTree fromFile;
        ASSERT_TRUE(fromFile.ParseFile(path, 256));
        EXPECT_TRUE(SameAsJson(fromFile.Root(), json));

        SourceTree fromJson;
        fromJson.FromJson(json);
        EXPECT_TRUE(SameAsJson(fromJson.Root(), json));
    }
}

TEST(SourceTreeTest, RefusesWhatTheToolsJsonRefuses)
{
    const std::string texts[] = {
        "",
        "{",
        "{\"a\": 1,}",
        "[1] [2]",
        "{\"a\": \"\xff\"}",      // not UTF-8
        "{\"a\": \"tab\there\"}", // a control character in a string
        "// comment\n{}",
        "{'a': 1}",
        "[01]",
        "[NaN]",
        "[1e400]",                          // past the largest double
        "[1" + std::string(400, '0') + "]", // an integer past every type, and past a double
        "[1.]",
        "[-]",
        "[.5]",
        "[1e+]",
        "tru",
        "[1, 2",
        "\xef\xbb",             // half a byte order mark
        "\"\\ud800\"",          // a lone high surrogate
        "\"\\udc00\"",          // a lone low surrogate
        "\"\\ud800\\u0041\"",   // a high surrogate with no low one after it
        "\"\xed\xa0\x80\"",     // a surrogate written as UTF-8
        "\"\xc0\xaf\"",         // an overlong form
        "\"\xf4\x90\x80\x80\"", // past U+10FFFF
        "\"\\x\"",              // an unknown escape
    };
    TempFolder folder;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(Json::parse(text, nullptr, false).is_discarded());
        SourceTree tree;
        EXPECT_FALSE(tree.Parse(text));
        EXPECT_FALSE(tree.Root().Exists());
        const std::string path = folder / "source.json";
        ASSERT_TRUE(WriteWholeFile(text.data(), text.size(), path));
        EXPECT_FALSE(tree.ParseFile(path, 256));
    }
}

// A file is read a piece at a time: strings, escapes and characters of several bytes that
// straddle the pieces read as they do in memory.
TEST(SourceTreeTest, ReadsValuesAcrossTheFilesPieces)
{
    std::string text = "[\"";
    for (int i = 0; i < 150000; ++i) // past one piece (256 KB)
        text += i % 7 == 0 ? "\\u00e9" : i % 5 == 0 ? "\xc3\xa9" : i % 3 == 0 ? "\\n" : "ab";
    text += "\", 123456789012, -2.5e-3, \"\xf0\x9f\x98\x80\"]";
    TempFolder folder;
    const std::string path = folder / "long.json";
    ASSERT_TRUE(WriteWholeFile(text.data(), text.size(), path));
    const Json json = Json::parse(text);
    SourceTree fromFile, fromText;
    ASSERT_TRUE(fromFile.ParseFile(path, 256));
    ASSERT_TRUE(fromText.Parse(text));
    EXPECT_TRUE(SameAsJson(fromFile.Root(), json));
    EXPECT_TRUE(SameAsJson(fromText.Root(), json));
}

TEST(SourceTreeTest, FileParseStopsBeyondTheNestingLimitAndAtUnreadableFiles)
{
    TempFolder folder;
    const std::string path = folder / "deep.json";
    const std::string within = std::string(4, '[') + std::string(4, ']');
    ASSERT_TRUE(WriteWholeFile(within.data(), within.size(), path));
    SourceTree tree;
    EXPECT_TRUE(tree.ParseFile(path, 4));
    EXPECT_FALSE(tree.ParseFile(path, 3));
    EXPECT_TRUE(tree.Parse(within, 4));
    EXPECT_FALSE(tree.Parse(within, 3));
    EXPECT_FALSE(tree.ParseFile(folder / "missing.json", 256));
    EXPECT_FALSE(tree.ParseFile(folder.Path(), 256)); // a folder is no source
}

TEST(SourceTreeTest, LooksUpMembersAndElements)
{
    SourceTree tree;
    ASSERT_TRUE(tree.Parse(R"({"list": [10, "x"], "object": {"inner": true}})"));
    const SourceValue root = tree.Root();
    EXPECT_EQ(root.Find("list")[0].GetInteger(), 10);
    EXPECT_TRUE(root.Find("list")[1].StringEquals("x"));
    EXPECT_FALSE(root.Find("list")[2].Exists());
    EXPECT_TRUE(root.Find("object").Find("inner").GetBool());
    EXPECT_FALSE(root.Find("missing").Exists());
    EXPECT_FALSE(root.Find("list").Find("inner").Exists()); // an array has no members
    EXPECT_EQ(root.Find("missing").Size(), 0u);
}
