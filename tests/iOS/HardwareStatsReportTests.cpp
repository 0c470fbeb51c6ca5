#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "Runtime/iOS/HardwareStatsReport.h"

namespace
{
std::string Hex(const uint8_t (&digest)[16])
{
    std::string text;
    char pair[3];
    for (uint8_t byte : digest)
    {
        snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}

std::map<std::string, std::string> Fields(const std::string& body)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size())
    {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(start, end - start);
        const size_t equals = field.find('=');
        fields[field.substr(0, equals)] = field.substr(equals + 1);
        start = end + 1;
    }
    return fields;
}

HardwareStatsInputs Sample()
{
    HardwareStatsInputs in;
    in.os = "iPhone OS 7.1";
    in.cpu = "arm64";
    in.gfxName = "PowerVR SGX 543";
    in.gfxVendor = "Imagination Technologies";
    in.gfxVersion = "OpenGL ES 2.0 IMGSGX543-97";
    in.gfxDriver = "IMGSGX543-97";
    in.cpuCount = 2;
    in.ramMB = 1024;
    in.vramMB = 256;
    in.screenWidth = 640;
    in.screenHeight = 1136;
    in.platform = 8;
    in.appId = "com.example.chain";
    in.vendorIdentifier = "5A3F-11";
    in.model = "iPhone5,2";
    in.engineVersion = "4.5.4p2";
    in.buildVersion = "1.2&3";
    return in;
}
} // namespace

TEST(HardwareStatsReport, FormValuesAreEscaped)
{
    struct Case
    {
        std::string in, out;
    };
    for (const Case& c : {Case{"PowerVR SGX 543", "PowerVR+SGX+543"}, Case{"a&b=c/d", "a%26b%3dc%2fd"},
                          Case{"\xC3\xA9", "%c3%a9"}, Case{"-._~()*", "-._~()*"}, Case{"@;:<>?\"'\\!#%+", "%40%3b%3a%3c%3e%3f%22%27%5c%21%23%25%2b"},
                          Case{"tab\there", "tab%09here"}, Case{"640 x 1136", "640+x+1136"}, Case{"", ""}})
        EXPECT_EQ(EscapeFormValue(c.in), c.out) << c.in;
}

TEST(HardwareStatsReport, TheDriverPartLeavesTheVersion)
{
    EXPECT_EQ(StripDriverFromVersion("OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97"), "OpenGL ES 2.0");
    EXPECT_EQ(StripDriverFromVersion("OpenGL ES 2.0 Mesa", "other"), "OpenGL ES 2.0 Mesa");
    EXPECT_EQ(StripDriverFromVersion("XDriver 1", "XDriver"), "XDriver 1"); // at position 0: kept
    EXPECT_EQ(StripDriverFromVersion("a D", "D"), "a");
}

TEST(HardwareStatsReport, TheBodyCarriesEveryFieldAndTheDigest)
{
    HardwareStatsInputs in = Sample();
    const std::string body = BuildHardwareStatsBody(in, "k");
    EXPECT_EQ(body.compare(0, 3, "os="), 0);
    const auto fields = Fields(body);
    EXPECT_EQ(fields.at("os"), "iPhone+OS+7.1");
    EXPECT_EQ(fields.at("gfxname"), "PowerVR+SGX+543");
    EXPECT_EQ(fields.at("gfxversion"), "OpenGL+ES+2.0");
    EXPECT_EQ(fields.at("screen"), "640+x+1136");
    EXPECT_EQ(fields.at("platform"), "8");
    EXPECT_EQ(fields.at("vram"), "256");
    EXPECT_EQ(fields.at("build"), "1.2%263");
    EXPECT_EQ(fields.at("uuid"), "5A3F-11");
    EXPECT_EQ(fields.size(), 18u);

    const std::string digestInput = "k5A3F-11iPhone OS 7.1arm64PowerVR SGX 543Imagination TechnologiesOpenGL ES 2.0";
    uint8_t digest[16];
    EXPECT_EQ(ComputeMD5(digestInput.data(), uint32_t(digestInput.size()), digest), 1);
    EXPECT_EQ(fields.at("hash"), Hex(digest));
    ComputeMD5("", 0, digest);
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");

    // No processor name and no vendor identifier: "UNKNOWN" and an empty field.
    in.cpu.clear();
    in.vendorIdentifier.clear();
    const auto bare = Fields(BuildHardwareStatsBody(in, "k"));
    EXPECT_EQ(bare.at("cpu"), "UNKNOWN");
    EXPECT_EQ(bare.at("uuid"), "");
}

TEST(HardwareStatsReport, TheDigestIsMD5)
{
    // Lengths around the padding boundaries (55, 56 and 64 bytes) take one or two tail blocks;
    // 80 bytes are a whole block and a tail.
    const struct
    {
        std::string text;
        const char* digest;
    } cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
    {
        uint8_t digest[16];
        EXPECT_EQ(ComputeMD5(c.text.data(), uint32_t(c.text.size()), digest), 1);
        EXPECT_EQ(Hex(digest), c.digest) << c.text.size();
    }
}

TEST(HardwareStatsReport, Flags)
{
    HardwareStatsInputs in;
    EXPECT_EQ(ComputeHardwareStatsFlags(in), 0x40 | 0x80 | 0x800);
    in.hasBuildSettings = in.hasDepthTextures = in.hasShadowSamplers = true;
    EXPECT_EQ(ComputeHardwareStatsFlags(in), 0x2 | 0x40 | 0x80 | 0x800 | (1 << 24) | (1 << 25));
}
