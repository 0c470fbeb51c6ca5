// The process entry's first steps: the system-version flags compare numerically, console lines
// also go to the system log when standard output is not a file, and the configuration folder is
// the documents folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/ProcessEntry.h"
#include "Classes/UI/VantuViewController.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/Foundation/UncaughtException.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
class ProcessEntryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        version = Platform::Device::Current().GetSystemVersion();
        for (int i = 0; i < 6; ++i)
            savedFlags[i] = *flags[i];
        hook = GetConsolePrintHook();
        handler = Platform::GetUncaughtExceptionHandler();
        const char* config = getenv("XDG_CONFIG_HOME");
        hadConfig = config != nullptr;
        savedConfig = config ? config : "";
        // The entry keeps the handler it finds as the one to call after its own.
        Platform::SetUncaughtExceptionHandler(nullptr);
    }
    void TearDown() override
    {
        Platform::SetSystemVersion(version);
        for (int i = 0; i < 6; ++i)
            *flags[i] = savedFlags[i];
        SetConsolePrintHook(hook);
        Platform::SetUncaughtExceptionHandler(handler);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    bool* flags[6] = {&ios42OrLater, &ios43OrLater, &ios50OrLater,
                      &ios60OrLater, &ios70OrLater, &ios80OrLater};
    bool savedFlags[6] = {};
    std::string version;
    ConsolePrintHook hook = nullptr;
    Platform::UncaughtExceptionHandler handler = nullptr;
    bool hadConfig = false;
    std::string savedConfig;
};

TEST_F(ProcessEntryTest, PreInitializingSetsTheVersionFlagsTheLogAndTheConfigurationFolder)
{
    struct Case
    {
        const char* version;
        bool flags[6]; // 4.2, 4.3, 5.0, 6.0, 7.0, 8.0
    } cases[] = {{"4.10", {true, true, false, false, false, false}},
                 {"4.2", {true, false, false, false, false, false}},
                 {"4.1.9", {false, false, false, false, false, false}},
                 {"6.0", {true, true, true, true, false, false}},
                 {"8.1.2", {true, true, true, true, true, true}}};
    for (const Case& c : cases)
    {
        Platform::SetSystemVersion(c.version);
        SetConsolePrintHook(nullptr);
        PreInitializePlatform();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(*flags[i], c.flags[i]) << c.version << " flag " << i;
    }
    // Whatever standard output is here, the hook follows whether it can be positioned.
    EXPECT_EQ(GetConsolePrintHook(), ftell(stdout) < 0 ? &SystemLogPrinter : nullptr);
    ASSERT_NE(getenv("XDG_CONFIG_HOME"), nullptr);
    EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")),
              Platform::GetSearchPathDirectory(Platform::kDocumentDirectory));
}
} // namespace
