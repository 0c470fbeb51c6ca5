// The platform's folder, backup and identifier services that the file code relies on.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

#include "Core/Files/TempFolder.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/BackupExclusion.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UUID/UUID.h"

TEST(AppBundle, DefaultsToTheExecutablesFolder)
{
    char executable[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    std::string path(executable, size_t(length));
    // Everything before the last slash: "/a/b/tests" gives "/a/b".
    EXPECT_EQ(Platform::GetAppBundlePath(), path.substr(0, path.rfind('/')));

    Platform::SetAppBundlePath("/opt/game");
    EXPECT_EQ(Platform::GetAppBundlePath(), "/opt/game");
    // An empty path brings back the default, which also undoes the change for later tests.
    Platform::SetAppBundlePath("");
    EXPECT_EQ(Platform::GetAppBundlePath(), path.substr(0, path.rfind('/')));
}

TEST(SearchPathDirectory, KindsBelowTheUserDomainRoot)
{
    Platform::SetUserDomainRoot("/users/me/");
    // The root was given with a trailing slash, and joining does not double it.
    EXPECT_EQ(Platform::GetSearchPathDirectory(Platform::kLibraryDirectory), "/users/me/Library");
    EXPECT_EQ(Platform::GetSearchPathDirectory(Platform::kDocumentDirectory), "/users/me/Documents");
    EXPECT_EQ(Platform::GetSearchPathDirectory(Platform::kCachesDirectory), "/users/me/Library/Caches");
    // Numbers that are no known kind give an empty path, not a fallback folder.
    EXPECT_EQ(Platform::GetSearchPathDirectory(1), "");
    EXPECT_EQ(Platform::GetSearchPathDirectory(14), "");

    std::string home = getenv("HOME") ? getenv("HOME") : "";
    Platform::SetUserDomainRoot("~/sandbox");
    // A leading tilde stands for the HOME folder; without HOME there is no path at all.
    EXPECT_EQ(Platform::GetSearchPathDirectory(9), home.empty() ? "" : home + "/sandbox/Documents");

    Platform::SetUserDomainRoot("");
    const char* previous = getenv("VANTU_USER_ROOT");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    setenv("VANTU_USER_ROOT", "/from/environment", 1);
    // With no root set the environment variable decides, and without that a folder below HOME.
    EXPECT_EQ(Platform::GetSearchPathDirectory(5), "/from/environment/Library");
    unsetenv("VANTU_USER_ROOT");
    if (!home.empty())
    {
        EXPECT_EQ(Platform::GetSearchPathDirectory(13), home + "/.vantu/Library/Caches");
    }
    if (previous)
        setenv("VANTU_USER_ROOT", saved.c_str(), 1);
}

TEST(BackupExclusion, SetsOneByteAndAnswersTheAttributeCall)
{
    TempFolder temp;
    TempFolder::Touch(temp / "file");
    EXPECT_EQ(Platform::ExcludeFromBackup(temp / "missing"), -1);
    // Not every file system supports these attributes. The missing path is checked first, so that
    // part runs even when the rest is skipped.
    if (Platform::ExcludeFromBackup(temp / "file") != 0)
        GTEST_SKIP() << "the file system keeps no user attributes";
    unsigned char value = 0;
    // The buffer holds one byte and getxattr fails when the value is longer, so a result of 1
    // proves the exact size.
    EXPECT_EQ(getxattr((temp / "file").c_str(), Platform::kExcludeFromBackupAttribute, &value, 1), 1);
    EXPECT_EQ(value, 1);
}

TEST(UUID, RandomVersionFourText)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        std::string uuid = Platform::CreateUUIDString();
        // 32 hexadecimal digits and 4 dashes.
        ASSERT_EQ(uuid.size(), 36u);
        for (size_t c = 0; c < uuid.size(); ++c)
        {
            if (c == 8 || c == 13 || c == 18 || c == 23)
                EXPECT_EQ(uuid[c], '-');
            else
                EXPECT_TRUE(isdigit(uuid[c]) || (uuid[c] >= 'A' && uuid[c] <= 'F')) << uuid;
        }
        // The first digit of the third group is the version.
        EXPECT_EQ(uuid[14], '4');
        // The top two bits of this digit are binary 10, which leaves 8, 9, A and B.
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    // A set drops duplicates, so a full count means that no identifier came twice.
    EXPECT_EQ(seen.size(), 64u);
}
