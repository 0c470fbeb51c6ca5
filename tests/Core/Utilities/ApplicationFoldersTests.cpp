#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Files/TempFolder.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Utilities/ApplicationFolders.h"

namespace
{
struct ApplicationFoldersFixture : ::testing::Test
{
    TempFolder temp;
    void TearDown() override
    {
        Platform::SetAppBundlePath("");
        Platform::SetUserDomainRoot("");
    }
};
} // namespace

TEST_F(ApplicationFoldersFixture, DataFoldersLieInTheBundle)
{
    Platform::SetAppBundlePath("/opt/game/");
    EXPECT_EQ(GetDataPath(), "/opt/game/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/opt/game/Data/Raw");
}

TEST_F(ApplicationFoldersFixture, UserFoldersAreCreatedWhenMissing)
{
    Platform::SetUserDomainRoot(temp / "user");
    EXPECT_EQ(GetPersistentDataPath(), temp / "user/Documents");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "user/Documents"));
    EXPECT_EQ(GetTemporaryCachePath(), temp / "user/Library/Caches");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "user/Library/Caches"));
}

TEST_F(ApplicationFoldersFixture, UserFoldersThatCannotBeMadeAreEmpty)
{
    TempFolder::Touch(temp / "blocked");
    Platform::SetUserDomainRoot(temp / "blocked");
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
