// The preferences store over the platform's user defaults, in a temporary user folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Classes/PlayerPrefs.h"
#include "LogCapture.h"
#include "Core/Files/TempFolder.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace
{
// Gives each test an empty store by pointing the user domain at a fresh folder. The defaults are
// loaded after each change of root, because the values held in memory would otherwise still be
// those of the previous one.
class PlayerPrefsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A folder of this test's own, removed when it ends.
        m_Root = m_Folder.Path();
        // An empty root is what TearDown passes to leave the test folder, so a folder that could
        // not be made has to stop the test before it writes anything.
        ASSERT_FALSE(m_Root.empty());
        Platform::SetUserDomainRoot(m_Root);
        Platform::LoadUserDefaults();
    }
    void TearDown() override
    {
        Platform::SetUserDomainRoot("");
        Platform::LoadUserDefaults();
    }
    TempFolder m_Folder;
    std::string m_Root;
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesReadBackOnlyAsTheirOwnKind)
{
    EXPECT_TRUE(SetPrefInt("lives", 3));
    EXPECT_TRUE(SetPrefFloat("volume", 0.75f));
    EXPECT_TRUE(SetPrefString("name", "Ada"));
    EXPECT_EQ(GetPrefInt("lives", -1), 3);
    EXPECT_EQ(GetPrefFloat("volume", -1.0f), 0.75f);
    EXPECT_EQ(GetPrefString("name", "none"), "Ada");
    // Another kind, or no value: the default.
    EXPECT_EQ(GetPrefFloat("lives", -1.0f), -1.0f);
    EXPECT_EQ(GetPrefInt("volume", -1), -1);
    EXPECT_EQ(GetPrefString("lives", "none"), "none");
    EXPECT_EQ(GetPrefInt("name", -1), -1);
    EXPECT_EQ(GetPrefInt("missing", 42), 42);
    // A new value replaces the kind as well.
    SetPrefString("lives", "many");
    EXPECT_EQ(GetPrefInt("lives", -1), -1);
    EXPECT_EQ(GetPrefString("lives", ""), "many");
}

TEST_F(PlayerPrefsTest, AtSignsAndUnderscoresNameTheSameEntry)
{
    // Writing, reading, asking and deleting each use the other spelling in turn, so the mapping
    // has to happen in every one of these calls.
    SetPrefInt("player@home", 1);
    EXPECT_EQ(GetPrefInt("player_home", 0), 1);
    SetPrefInt("player_home", 2);
    EXPECT_EQ(GetPrefInt("player@home", 0), 2);
    EXPECT_TRUE(HasPrefKey("player@home"));
    DeletePrefKey("player_home");
    EXPECT_FALSE(HasPrefKey("player@home"));
    EXPECT_EQ(MapPrefKey("a@b@c"), "a_b_c");
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveAReload)
{
    SetPrefInt("score", -7);
    SetPrefFloat("speed", 1.0f / 3.0f);
    // The length of 12 takes in the null after "lines" and also the literal's closing null after
    // the x. Without a length the string would end at "lines".
    SetPrefString("line", std::string("two\nlines\0x", 12));
    SavePrefs();
    Platform::LoadUserDefaults(); // what a new process reads
    EXPECT_EQ(GetPrefInt("score", 0), -7);
    // One third has no finite binary form, so a value shortened on its way to disk would show up
    // in this exact comparison.
    EXPECT_EQ(GetPrefFloat("speed", 0.0f), 1.0f / 3.0f) << "floats are kept exactly";
    EXPECT_EQ(GetPrefString("line", ""), std::string("two\nlines\0x", 12));
    EXPECT_EQ(Platform::GetUserDefaultsLoadStatus(), Platform::kUserDefaultsOK);
}

TEST_F(PlayerPrefsTest, SaveFailureIsReported)
{
    LogCapture log;
    // Folders cannot be created under /proc, not even by root, so the save is bound to fail.
    Platform::SetUserDomainRoot("/proc/vantu-no-such-root");
    SetPrefInt("x", 1);
    SavePrefs();
    EXPECT_TRUE(log.Saw("The preferences could not be written to disk"));
}
