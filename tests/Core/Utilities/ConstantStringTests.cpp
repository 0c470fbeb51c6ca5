#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Utilities/ConstantString.h"

TEST(ConstantString, CommonNamesAreSharedOthersCopiedAndCounted)
{
    ConstantString common;
    common.Assign("TextMesh", kMemBaseObject);
    EXPECT_FALSE(common.IsOwned());
    EXPECT_EQ(common.c_str(), FindCommonString("TextMesh"));
    // The comparison is exact, and only the empty name and "TextMesh" are common.
    for (const char* name : {"textmesh", "GameObject"})
    {
        ConstantString other;
        other.Assign(name, kMemBaseObject);
        EXPECT_TRUE(other.IsOwned()) << name;
        EXPECT_STREQ(other.c_str(), name);
    }

    ConstantString owned;
    std::string text = "Player Ship";
    owned.Assign(text.c_str(), kMemBaseObject);
    text[0] = 'X';
    EXPECT_TRUE(owned.IsOwned());
    EXPECT_STREQ(owned.c_str(), "Player Ship");
    {
        ConstantString copy(owned);
        EXPECT_EQ(copy.c_str(), owned.c_str());
    }
    EXPECT_STREQ(owned.c_str(), "Player Ship");

    // A part of its own text.
    owned.Assign(owned.c_str() + 7, kMemBaseObject);
    EXPECT_STREQ(owned.c_str(), "Ship");
    owned.Assign(nullptr, kMemBaseObject);
    EXPECT_STREQ(owned.c_str(), "");
    EXPECT_FALSE(owned.IsOwned());
}

// The owned tag is bit 0 of the address: no common name, and not the empty default, may sit at
// an odd address (string literals can).
TEST(ConstantString, CommonNamesNeverLookOwned)
{
    for (const char* name : {"", "TextMesh"})
    {
        ASSERT_NE(FindCommonString(name), nullptr) << name;
        ConstantString text;
        text.Assign(name, kMemBaseObject);
        EXPECT_FALSE(text.IsOwned()) << name;
        EXPECT_STREQ(text.c_str(), name);
    }
    ConstantString empty;
    EXPECT_FALSE(empty.IsOwned());
    EXPECT_STREQ(empty.c_str(), "");
}

// The table is matched exactly: another letter case is a name of its own.
TEST(ConstantString, CommonNamesMatchInTheirExactCase)
{
    ConstantString lower;
    lower.Assign("textmesh", kMemBaseObject);
    EXPECT_TRUE(lower.IsOwned());
    EXPECT_STREQ(lower.c_str(), "textmesh");
}

// Releasing leaves no text behind, not even the empty one; a later empty name is the table's.
TEST(ConstantString, AReleasedHandleIsNull)
{
    for (const char* name : {"Player Ship", "TextMesh", ""})
    {
        ConstantString text;
        text.Assign(name, kMemBaseObject);
        ConstantString copy(text);
        text.Release();
        EXPECT_EQ(text.c_str(), nullptr) << name;
        EXPECT_FALSE(text.IsOwned()) << name;
        EXPECT_STREQ(copy.c_str(), name);
        copy.Release();
        EXPECT_EQ(copy.c_str(), nullptr) << name;
        text.CreateEmpty();
        EXPECT_EQ(text.c_str(), FindCommonString(""));
    }
}

// The common names are the table's heap copies, in its order.
TEST(ConstantString, TheCommonTableHoldsCopiesOfTheCommonNames)
{
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), 2u);
    EXPECT_STREQ((*table)[0], "");
    EXPECT_STREQ((*table)[1], "TextMesh");
    EXPECT_EQ(FindCommonString(""), (*table)[0]);
    EXPECT_EQ(FindCommonString("TextMesh"), (*table)[1]);
}
