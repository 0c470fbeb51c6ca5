#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/VersionNumber.h"

TEST(VersionNumber, PacksDigitsSoThatNumbersCompare)
{
    struct Case
    {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"4.5.4p2", 0x0454A002},    {"4.5.2f1", 0x04528001}, {"3.5.3a1", 0x03531001},
        {"4.5.4", 0x04548000},      {"4", 0x04008000},       {"10.1.2b3", 0x10126003},
        {"3.0.0.a1", 0x03000491},   {"19.0.0", 0x19008000},  {"", 0},
        {"4.", 0x04008000},         {"4.5", 0x04508000},     {"4.5.", 0x04508000},
        {"5.0.0d7", 0x05002007},    {"5.0.0R", 0x05008000},  {"5.0.0x9", 0x05000009},
        {"2.6.1f1234", 0x02618123}, {"4a1", 0x04001001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersionNumber(c.text), c.number)
            << c.text << " " << std::hex << ParseVersionNumber(c.text);

    EXPECT_LT(ParseVersionNumber("4.5.4b1"), ParseVersionNumber("4.5.4f1"));
    EXPECT_LT(ParseVersionNumber("4.5.4f1"), ParseVersionNumber("4.5.4p1"));
    EXPECT_LT(ParseVersionNumber("4.5.4p9"), ParseVersionNumber("4.5.5a1"));
}
