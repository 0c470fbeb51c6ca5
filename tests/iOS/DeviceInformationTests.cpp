/*
 * Checks what the runtime reports about the device: its generation, language, target resolution,
 * system version, identifiers and folders. Most tests run a table of inputs through one conversion
 * function, then check the call that takes its input from the current device. Those inputs are
 * state of the whole process, such as the environment, the set version and the display manager, so
 * the tests that change them put them back or clear them for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/Vantu/DisplayManager.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/System/SystemInfo.h"
#include "Platform/UI/Device.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/DeviceInformation.h"

// The number after the comma matters: iPhone5,2 is 13 but iPhone5,3 is 17. It is also read whole,
// as iPhone2,10 doesn't take the 3 of iPhone2,1. By these rows, a model without a code of its own
// gets a number for its family (10001, 10002 or 10003), and text outside the families gives 0.
TEST(DeviceInformation, GenerationFromTheModelString)
{
    struct Case
    {
        const char* model;
        int32_t code;
    };
    for (const Case& c : {Case{"iPhone5,2", 13},  Case{"iPhone5,3", 17},  Case{"iPad2,5", 15},
                          Case{"iPad2,4", 10},    Case{"iPad3,4", 16},    Case{"iPad3,3", 12},
                          Case{"iPad4,4", 20},    Case{"iPad4,3", 19},    Case{"iPhone1,2", 10001},
                          Case{"x86_64", 0},      Case{"iPhone7,2", 21},  Case{"iPhone7,1", 22},
                          Case{"iPhone7,10", 22}, Case{"iPhone2,1", 3},   Case{"iPhone2,10", 10001},
                          Case{"iPod5,1", 14},    Case{"iPod4,1", 9},     Case{"iPod6,1", 10003},
                          Case{"iPad1,1", 7},     Case{"iPad9,1", 10002}, Case{"", 0}})
        EXPECT_EQ(DeviceGenerationFromModelString(c.model), c.code) << c.model;
    // Every stand-in model is one the engine knows.
    for (const Platform::DeviceModel& model : Platform::GetDeviceModels())
        EXPECT_NE(DeviceGenerationFromModelString(model.machine), 0) << model.machine;
    EXPECT_EQ(GetDeviceGeneration(), 13); // the default stand-in
}

// The region or script after the hyphen doesn't change the number in these rows, and several codes
// can share one, as iw and he do. A lone "e" isn't enough to match en. Unmatched, empty and null
// text all give 40.
TEST(DeviceInformation, LanguageNumbers)
{
    struct Case
    {
        const char* text;
        int32_t number;
    };
    for (const Case& c :
         {Case{"pt-PT", 28}, Case{"zh-Hans", 6}, Case{"iw", 17}, Case{"he", 17}, Case{"gsw", 40},
          Case{"en", 10}, Case{"hr", 31}, Case{"sr", 31}, Case{"nb-NO", 26}, Case{"e", 40}, Case{"", 40}})
        EXPECT_EQ(LanguageNumberFromText(c.text), c.number) << c.text;
    EXPECT_EQ(LanguageNumberFromText(nullptr), 40);
}

// The stand-in device language that Application.systemLanguage answers: from the environment
// unless set, and numbered by its primary subtag with case ignored.
TEST(DeviceInformation, DeviceLanguageFromTheEnvironment)
{
    const char* saved = getenv("VANTU_DEVICE_LANGUAGE");
    // The text is copied because the setenv below may invalidate the pointer from getenv.
    // Afterwards saved only tells whether the variable existed.
    const std::string kept = saved ? saved : "";
    // Null drops a language set earlier, so that the environment is consulted.
    Platform::SetDeviceLanguage(nullptr);
    setenv("VANTU_DEVICE_LANGUAGE", "pt_BR", 1);
    EXPECT_EQ(Platform::GetDeviceLanguage(), "pt_BR");
    Platform::SetDeviceLanguage("fr");
    EXPECT_EQ(Platform::GetDeviceLanguage(), "fr") << "a set language replaces the environment's";
    Platform::SetDeviceLanguage(nullptr);
    unsetenv("VANTU_DEVICE_LANGUAGE");
    EXPECT_EQ(Platform::GetDeviceLanguage(), "");
    struct Case
    {
        const char* code;
        int number;
    };
    // Both - and _ end the primary subtag, and the subtag must match as a whole: "english" isn't
    // en, and "-en" has nothing before its separator. The fallback here is -1, not the 40 of
    // LanguageNumberFromText.
    for (const Case& c :
         {Case{"pt_BR", 28}, Case{"EN-gb", 10}, Case{"iw", 17}, Case{"in-ID", 20}, Case{"nn", 26},
          Case{"english", -1}, Case{"fil", -1}, Case{"-en", -1}, Case{"", -1}})
        EXPECT_EQ(Platform::SystemLanguageNumber(c.code), c.number) << c.code;
    // If the variable wasn't set at the start, the unsetenv above has already restored that state.
    if (saved)
        setenv("VANTU_DEVICE_LANGUAGE", kept.c_str(), 1);
}

TEST(DeviceInformation, TargetResolution)
{
    struct Case
    {
        int32_t setting, generation, width, height;
    };
    // All rows start from 640 x 960. Settings 3 and 4 scale by a factor that depends on the
    // generation: setting 3 gives 640 * 0.6 = 384 for generation 8 and 640 * 0.75 = 480 for 13.
    // Setting 7 gives 768 x 1024, which has another aspect ratio and so can't be a scaled size.
    // Setting 0 leaves the size alone.
    for (const Case& c :
         {Case{3, 8, 384, 576}, Case{3, 7, 320, 480}, Case{3, 13, 480, 720}, Case{4, 8, 512, 768},
          Case{4, 7, 480, 720}, Case{4, 13, 640, 960}, Case{5, 8, 320, 480}, Case{6, 8, 640, 960},
          Case{7, 8, 768, 1024}, Case{0, 8, 640, 960}})
    {
        int32_t width = 0, height = 0;
        ComputeTargetResolutionFor(c.setting, c.generation, 640, 960, width, height);
        EXPECT_EQ(width, c.width) << c.setting << " " << c.generation;
        EXPECT_EQ(height, c.height) << c.setting << " " << c.generation;
    }

    // The size is the main display's, whatever the platform screen's bounds say; with no player
    // settings the factor is 1.
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    // Destroying first makes Initialize start afresh, whatever an earlier test left behind. The
    // second Destroy comes before the checks, so the changed screen size doesn't outlive this
    // test.
    DisplayManager::Destroy();
    DisplayManager::Initialize();
    ASSERT_NE(DisplayManager::Instance().MainDisplay(), nullptr);
    DisplayManager::Instance().MainDisplay()->screenSize = {1000.0f, 2000.0f};
    int32_t width = 0, height = 0;
    ComputeTargetResolution(width, height);
    DisplayManager::Destroy();
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 2000);
}

TEST(DeviceInformation, SystemVersionRangeIsNumeric)
{
    const std::string saved = Platform::Device::Current().GetSystemVersion();
    struct Case
    {
        const char* version;
        bool inRange;
    };
    for (const Case& c : {Case{"4.3", true}, Case{"4.3.5", true}, Case{"5.0", false}, Case{"4.2.1", false},
                          Case{"4.10", true}, Case{"10.0", false}})
    {
        Platform::SetSystemVersion(c.version);
        EXPECT_EQ(IsSystemVersionInRange("4.3", "5.0"), c.inRange) << c.version;
    }
    Platform::SetSystemVersion(saved);
    EXPECT_GT(Platform::CompareVersionsNumerically("4.10", "4.9"), 0);
    // A missing component counts as zero, so 7 equals 7.0 while 4.2 comes before 4.2.1.
    EXPECT_EQ(Platform::CompareVersionsNumerically("7.0", "7"), 0);
    EXPECT_LT(Platform::CompareVersionsNumerically("4.2", "4.2.1"), 0);
}

TEST(DeviceInformation, AnswersFromThisMachine)
{
    EXPECT_GT(GetProcessorCount(), 0);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_FALSE(GetCPUArchitectureName().empty());
    EXPECT_EQ(GetSystemVersionString(), "iPhone OS 7.1");
    // Kept for the process: the same text every time.
    const char* vendor = GetVendorIdentifier();
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(strlen(vendor), 36u);
    // On const char pointers EXPECT_EQ compares addresses, so this demands the same buffer and not
    // just equal text.
    EXPECT_EQ(GetVendorIdentifier(), vendor);
    EXPECT_NE(GetDeviceName(), nullptr);
    const int32_t reachability = GetInternetReachability();
    // Both values are accepted because the answer depends on the network of the machine running
    // the test.
    EXPECT_TRUE(reachability == 0 || reachability == 2);
    // The default phone has scale 2.
    EXPECT_FLOAT_EQ(ScreenDPI(), 320.0f);
}

TEST(DeviceInformation, DevicePropertiesAndUserFolders)
{
    std::string value = "unchanged";
    // An unknown or null name returns false and must leave the output as it was, which the
    // starting text makes visible.
    EXPECT_FALSE(QueryDeviceProperty("batteryLevelOfTheMoon", value));
    EXPECT_FALSE(QueryDeviceProperty(nullptr, value));
    EXPECT_EQ(value, "unchanged");
    ASSERT_TRUE(QueryDeviceProperty("systemName", value));
    EXPECT_EQ(value, "iPhone OS");
    ASSERT_TRUE(QueryDeviceProperty("systemVersion", value));
    EXPECT_EQ(value, Platform::Device::Current().GetSystemVersion());
    ASSERT_TRUE(QueryDeviceProperty("identifierForVendor", value));
    EXPECT_EQ(value, GetVendorIdentifier());

    Platform::SetUserDomainRoot("/tmp/vantu-device-information");
    EXPECT_EQ(GetDocumentsDirectory(), "/tmp/vantu-device-information/Documents");
    EXPECT_EQ(GetLibraryDirectory(), "/tmp/vantu-device-information/Library");
    EXPECT_EQ(GetCachesDirectory(), "/tmp/vantu-device-information/Library/Caches");
    EXPECT_EQ(GetSearchPathDirectory(7), "");
    Platform::SetUserDomainRoot("");
}

// The version is kept once fetched: a fresh process asks a device that gives none.
TEST(DeviceInformation, NoSystemVersionGivesTheGraphicsLibraryAnEmptyVersion)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the test program anew for the child, so nothing fetched by earlier
    // tests is cached there. A plain fork would inherit a version already kept.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, since failed expectations inside it wouldn't reach
    // the parent. The empty version is set in the child alone, so the parent's stays as it was.
    EXPECT_EXIT(
        {
            Platform::SetSystemVersion("");
            const bool empty = GetSystemVersion() == nullptr && GetGfxPlatformSystemVersion().empty();
            std::exit(empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag is global, so leaving it changed would affect later death tests.
    GTEST_FLAG_SET(death_test_style, style);
}
