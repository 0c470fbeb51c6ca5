#include "Runtime/Player/WebFiles/WebPlayerCache.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/WebFiles/WebCacheManager.h"

namespace
{
constexpr uint64_t kWebPlayerCacheDay = 86400;

struct WebPlayerCacheTests : ::testing::Test
{
    void SetUp() override
    {
        Platform::SetUserDomainRoot(home.Path());
        root = GetWebCacheRoot();
    }
    void TearDown() override { Platform::SetUserDomainRoot(""); }

    // A committed folder of the cache "Shared" with one file of `size` bytes; `age` days old
    // (no info file when negative).
    std::string AddCommitted(const std::string& name, size_t size, int age)
    {
        const std::string folder = root + "/Shared/" + name;
        std::filesystem::create_directories(folder);
        TempFolder::Touch(folder + "/data", std::string(size, 'd'));
        if (age >= 0)
            WriteWebCacheFolderInfo(folder, {"data"},
                                    uint64_t(time(nullptr)) - uint64_t(age) * kWebPlayerCacheDay);
        return folder;
    }

    static void WaitForScan(WebCache& cache)
    {
        for (int i = 0; i < 500 && !cache.IsScanComplete(); ++i)
            Thread::Sleep(0.01);
        ASSERT_TRUE(cache.IsScanComplete());
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    TempFolder home;
    std::string root;
};
} // namespace

TEST_F(WebPlayerCacheTests, PathsLieBelowTheLibraryFolder)
{
    EXPECT_EQ(root, home / "Library/VantuCache");
    EXPECT_EQ(GetWebCachePath("", false), root);
    EXPECT_EQ(GetWebCachePath("Shared/x", false), root + "/Shared/x");
    EXPECT_FALSE(Exists(root + "/Shared/x"));
    EXPECT_EQ(GetWebCachePath("Shared/x", true), root + "/Shared/x");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Shared/x"));

    // A file in the way: the folders cannot be created.
    TempFolder::Touch(root + "/blocked");
    EXPECT_EQ(GetWebCachePath("blocked/y", true), "");
}

TEST_F(WebPlayerCacheTests, FolderNamesHashTheFileNameAndVersion)
{
    struct Case
    {
        const char* url;
        int32_t version;
        const char* name;
    } cases[] = {
        {"abc", 0, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // SHA-1 of "level.bundle@3" and of "level.bundle".
        {"http://host/a/level.bundle?x=1", 3, "32a32d3d35755466567960ec27c1148e1dfa8e50"},
        {"http://host/a/level.bundle?x=1", 0, "ea93c7507b836ec421c01a7deed40e13c7a8932f"},
        {"level.bundle", 0, "ea93c7507b836ec421c01a7deed40e13c7a8932f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebCache::GetFolderName(c.url, c.version), c.name) << c.url << " " << c.version;

    // A mirror or a new query token finds the same folder; another version does not.
    EXPECT_EQ(WebCache::GetFolderName("http://a/x/level.bundle", 0),
              WebCache::GetFolderName("http://b/y/level.bundle", 0));
    EXPECT_EQ(WebCache::GetFolderName("http://a/level.bundle?v=1", 0),
              WebCache::GetFolderName("http://a/level.bundle?v=2", 0));
    EXPECT_NE(WebCache::GetFolderName("http://a/level.bundle", 1),
              WebCache::GetFolderName("http://a/level.bundle", 2));
}

TEST_F(WebPlayerCacheTests, FolderInfoFilesRoundTripAndRefuseMalformedText)
{
    LogCapture log;
    const std::string folder = home.Path();
    EXPECT_EQ(WriteWebCacheFolderInfo(folder, {"CAB-one", "two"}, 1234),
              std::string("-1\n1234\n2\nCAB-one\ntwo\n").size());
    std::string text;
    ReadWholeFile(text, folder + "/__info");
    EXPECT_EQ(text, "-1\n1234\n2\nCAB-one\ntwo\n");
    uint64_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadWebCacheFolderInfo(folder, time, &names));
    EXPECT_EQ(time, 1234u);
    EXPECT_EQ(names, (std::vector<std::string>{"CAB-one", "two"}));

    struct Case
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"-1\n\n55\n\n1\nname\n", true}, // empty lines are skipped
        {"1\n55\n0\n", false},           // first line must be negative
        {"-1\n55\n3\na\nb\n", false},    // fewer names than announced
        {"-1\n55\n2000000000\n", false}, // a huge count is refused, not allocated
        {"-1\n55\n", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        WriteWholeFile(c.text, strlen(c.text), folder + "/__info");
        EXPECT_EQ(ReadWebCacheFolderInfo(folder, time, nullptr), c.valid) << c.text;
    }
    EXPECT_FALSE(ReadWebCacheFolderInfo(home / "missing", time, nullptr));
    EXPECT_EQ(WriteWebCacheFolderInfo(home / "missing", {}, 1), 0u);
    EXPECT_EQ(log.Take().size(), 1u); // the failed write is reported
}

TEST_F(WebPlayerCacheTests, ScanAccountsFoldersAndDeletesExpiredOnes)
{
    LogCapture log;
    const std::string fresh = AddCommitted("fresh", 100, 10);
    const std::string old = AddCommitted("old", 1000, 151);
    const std::string noInfo = AddCommitted("noinfo", 7, -1);
    std::filesystem::create_directories(fresh + "/sub");
    TempFolder::Touch(fresh + "/sub/more", std::string(20, 'm'));

    WebCache cache("Shared", 1 << 20);
    WaitForScan(cache);
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(noInfo));

    std::vector<WebCacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, noInfo);
    EXPECT_EQ(entries[0].time, 0u); // unreadable info: never expires
    EXPECT_EQ(entries[0].size, 7u);
    EXPECT_EQ(entries[1].path, fresh);
    // data, the info file and the file in the subfolder.
    const uint64_t infoSize = std::filesystem::file_size(fresh + "/__info");
    EXPECT_EQ(entries[1].size, 100 + 20 + infoSize);
    EXPECT_EQ(cache.GetBytesUsed(), int64_t(7 + 100 + 20 + infoSize));

    // The cache info file: expiration date, 1, the oldest entry's time.
    std::string info;
    ASSERT_TRUE(ReadWholeFile(info, root + "/Shared/__info"));
    EXPECT_EQ(info, std::to_string(cache.GetExpirationDate()) + "\n1\n0\n");
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(WebPlayerCacheTests, ExpirationDateIsReadBackFromTheCacheInfoFile)
{
    std::filesystem::create_directories(root + "/Other");
    TempFolder::Touch(root + "/Other/__info", "5000\n1\n0\n");
    {
        // An existing cache folder gets a fresh info file before it is read back.
        WebCache cache("Other", 10);
        WaitForScan(cache);
        EXPECT_GT(cache.GetExpirationDate(), int32_t(time(nullptr)));
    }
    // Without the folder, nothing is written first and nothing read: now plus the delay.
    WebCache missing("Absent", 10);
    WaitForScan(missing);
    EXPECT_NEAR(double(missing.GetExpirationDate()), double(time(nullptr)) + WebCache::kExpirationDelay, 5.0);
    EXPECT_FALSE(Exists(root + "/Absent"));
}

TEST_F(WebPlayerCacheTests, MakeRoomEvictsOldestFirstAndSkipsFoldersInUse)
{
    const std::string oldest = AddCommitted("a", 100, 5);
    const std::string middle = AddCommitted("b", 100, 4);
    const std::string newest = AddCommitted("c", 100, 3);
    const int64_t infoSize = int64_t(std::filesystem::file_size(oldest + "/__info"));
    const int64_t each = 100 + infoSize;

    WebCache cache("Shared", 3 * each + 10);
    WaitForScan(cache);
    ASSERT_EQ(cache.GetBytesUsed(), 3 * each);
    EXPECT_TRUE(cache.MakeRoom(10));
    EXPECT_EQ(cache.GetEntries().size(), 3u);

    // The oldest folder is in use: the next one goes instead.
    WebCacheLockFile lock;
    ASSERT_TRUE(lock.Open(oldest));
    EXPECT_TRUE(cache.MakeRoom(each));
    EXPECT_TRUE(Exists(oldest));
    EXPECT_FALSE(Exists(middle));
    EXPECT_TRUE(Exists(newest));
    EXPECT_EQ(cache.GetBytesUsed(), 2 * each);

    // Not enough can be freed while the oldest stays in use; the newest is evicted trying.
    EXPECT_FALSE(cache.MakeRoom(3 * each));
    EXPECT_TRUE(Exists(oldest));
    EXPECT_FALSE(Exists(newest));
    EXPECT_EQ(cache.GetBytesUsed(), each);

    // A folder that vanished from disk is dropped from the accounting.
    lock.Close();
    std::filesystem::remove_all(oldest);
    cache.AddFolder(root + "/Shared/late", 50);
    EXPECT_TRUE(cache.MakeRoom(cache.GetQuota()));
    EXPECT_EQ(cache.GetBytesUsed(), 0);
    EXPECT_TRUE(cache.GetEntries().empty());
}

TEST_F(WebPlayerCacheTests, EntriesWithEqualTimesKeepTheirInsertionOrder)
{
    WebCache cache("Shared", 1000);
    WaitForScan(cache);
    for (const char* name : {"x", "y@7", "z"})
        cache.AddFolder(root + "/Shared/" + name, 1);
    std::vector<WebCacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, root + "/Shared/x");
    EXPECT_EQ(entries[1].path, root + "/Shared/y@7");
    EXPECT_EQ(entries[1].version, 7);
    EXPECT_EQ(entries[2].path, root + "/Shared/z");
}

TEST_F(WebPlayerCacheTests, InitializationKeepsOnlyTempFoldersOfLiveDownloads)
{
    const std::string live = WebCache::CreateTempFolder();
    const std::string name = live.substr(live.rfind('/') + 1);
    EXPECT_EQ(live, root + "/Temp/" + name);
    ASSERT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The GUID's text form: each word's nibbles from the least significant, so the version nibble
    // of the UUID (the high nibble of byte 6, in the second word) is the 14th digit.
    EXPECT_EQ(name[13], '4');
    EXPECT_NE(WebCache::CreateTempFolder(), live);

    WebCacheLockFile lock;
    ASSERT_TRUE(lock.Open(live));
    const std::string abandoned = WebCache::CreateTempFolder();
    TempFolder::Touch(abandoned + "/__lock"); // left behind by a download that ended
    const std::string noLock = WebCache::CreateTempFolder();
    TempFolder::Touch(noLock + "/part");

    WebCacheManager manager;
    manager.Initialize();
    EXPECT_TRUE(manager.IsReady());
    EXPECT_EQ(manager.GetCurrentCache().GetName(), "Shared");
    EXPECT_EQ(manager.GetCurrentCache().GetQuota(), WebCache::kLargestQuota);
    EXPECT_TRUE(Exists(live));
    EXPECT_FALSE(Exists(abandoned));
    EXPECT_FALSE(Exists(noLock));

    // A second initialisation replaces the cache; once the download ends its folder goes too.
    lock.Close();
    manager.Initialize();
    EXPECT_FALSE(Exists(live));
}
