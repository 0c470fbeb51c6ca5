#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Core/Files/TempFolder.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Files/Preferences.h"

namespace
{
// Preferences kept below a temporary user-domain root, loaded afresh.
struct PreferencesFixture : ::testing::Test
{
    TempFolder temp;
    void SetUp() override
    {
        Platform::SetUserDomainRoot(temp.Path());
        ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    }
    void TearDown() override
    {
        // Leave empty preferences loaded, so that nothing reads the real user's file.
        Platform::SetUserDomainRoot(temp.Path() + "/gone");
        Platform::LoadUserDefaults();
        Platform::SetUserDomainRoot("");
    }
};
} // namespace

TEST_F(PreferencesFixture, StringsAndBooleans)
{
    EXPECT_EQ(GetStringPreference("name"), "");
    SetStringPreference("name", "value");
    EXPECT_EQ(GetStringPreference("name"), "value");

    EXPECT_TRUE(GetBoolPreference("flag", true));
    SetBoolPreference("flag", false);
    EXPECT_EQ(GetStringPreference("flag"), "no");
    EXPECT_FALSE(GetBoolPreference("flag", true));
    SetBoolPreference("flag", true);
    EXPECT_EQ(GetStringPreference("flag"), "yes");
    EXPECT_TRUE(GetBoolPreference("flag", false));
    SetStringPreference("flag", "YES"); // the comparison is exact
    EXPECT_FALSE(GetBoolPreference("flag", false));
    EXPECT_TRUE(GetBoolPreference("flag", true));
}

TEST_F(PreferencesFixture, IntegersAndStringsAreKeptApart)
{
    Platform::SetPreferenceInt("quality", 3);
    Platform::SetPreferenceString("text", "3");
    EXPECT_EQ(Platform::GetPreferenceInt("quality", -1), 3);
    EXPECT_EQ(Platform::GetPreferenceInt("text", -1), -1);
    EXPECT_EQ(Platform::GetPreferenceString("quality", "default"), "default");
    EXPECT_EQ(GetStringPreference("quality"), "");
    EXPECT_EQ(Platform::GetPreferenceInt("missing", 7), 7);
}

TEST_F(PreferencesFixture, SynchronizedValuesOfAnyBytesComeBack)
{
    std::string awkwardKey("key=with\nline\0feed", 18);
    std::string awkwardValue("S 1 2\nI 3 4\n=\0\xff", 16);
    Platform::SetPreferenceString(awkwardKey, awkwardValue);
    Platform::SetPreferenceString("", "empty key");
    Platform::SetPreferenceString("empty value", "");
    Platform::SetPreferenceInt("negative", INT32_MIN);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetUserDefaultsFilePath(), temp.Path() + "/Library/Preferences/UserDefaults");

    Platform::SetPreferenceString("unsaved", "x");
    ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetPreferenceString(awkwardKey, "?"), awkwardValue);
    EXPECT_EQ(Platform::GetPreferenceString("", "?"), "empty key");
    EXPECT_EQ(Platform::GetPreferenceString("empty value", "?"), "");
    EXPECT_EQ(Platform::GetPreferenceInt("negative", 0), INT32_MIN);
    EXPECT_EQ(Platform::GetPreferenceString("unsaved", "?"), "?");
}

TEST_F(PreferencesFixture, DamagedFilesLoadAsEmpty)
{
    Platform::SetPreferenceString("a", "b");
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    std::string path = Platform::GetUserDefaultsFilePath();
    std::string good;
    {
        FILE* file = fopen(path.c_str(), "rb");
        char buffer[256];
        good.assign(buffer, fread(buffer, 1, sizeof(buffer), file));
        fclose(file);
    }
    const std::string damaged[] = {
        "not a preferences file",      good.substr(0, good.size() - 1), // truncated
        good + "S 1 999\nab\n",                                         // a length past the end
        good + "I 1 99999999999\nq\n",                                  // beyond 32 bits
        good + "X 1 1\nab\n",                                           // unknown kind
    };
    for (const std::string& contents : damaged)
    {
        TempFolder::Touch(path, contents);
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsCorrupt) << contents;
        EXPECT_EQ(Platform::GetUserDefaultsLoadStatus(), Platform::kUserDefaultsCorrupt);
        EXPECT_EQ(Platform::GetPreferenceString("a", "none"), "none");
    }
    TempFolder::Touch(path, good);
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetPreferenceString("a", "none"), "b");
}

TEST_F(PreferencesFixture, NoWritableLibraryFolderIsAnError)
{
    TempFolder::Touch(temp / "Library"); // a file where the folder should be
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsIOError);
}

TEST_F(PreferencesFixture, OnlyARegularFileOfBoundedSizeIsRead)
{
    Platform::SetPreferenceString("a", "b");
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    const std::string path = Platform::GetUserDefaultsFilePath();
    struct Case
    {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a FIFO (would block)", [&] { return mkfifo(path.c_str(), 0600) == 0; }},
        {"a link to an endless device", [&] { return symlink("/dev/zero", path.c_str()) == 0; }},
        {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }},
        {"a file over the size limit", [&] { return TempFolder::Touch(path, ""), truncate(path.c_str(), 17 << 20) == 0; }},
    };
    for (const Case& item : cases)
    {
        ASSERT_EQ(remove(path.c_str()), 0) << item.what;
        ASSERT_TRUE(item.make()) << item.what;
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsIOError) << item.what;
        EXPECT_EQ(Platform::GetPreferenceString("a", "none"), "none") << item.what;
    }
    ASSERT_EQ(remove(path.c_str()), 0);
}
