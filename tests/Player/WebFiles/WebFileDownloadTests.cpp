/*
 * Feeds packed web files to WebFileDownload in pieces and checks when it becomes ready, which
 * error it reports and where the unpacked files end up. The usual path is Append with the end
 * marker, then WaitAndUpdate, then the checks. Downloads without a URL stay in memory; those with
 * one go through the function table given to SetWebCacheAccess. That table leads first to a fake
 * cache in a temporary folder, later to a real WebCache with a quota. Both are global state, so
 * the fixtures set them up and take them down around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include <lzma/LzmaEnc.h>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Player/WebFiles/DiskCacheFileStream.h"
#include "Runtime/Player/WebFiles/WebCacheAccess.h"
#include "Runtime/Player/WebFiles/WebCacheManager.h"
#include "Runtime/Player/WebFiles/WebPlayerCache.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "WebFileTestSupport.h"

namespace
{
// Holds the first reference, as the web request does, and gives it back at the end.
struct DownloadHandle
{
    // The download is made with new and not deleted here: the destructor gives back the reference
    // taken in the body. A copied handle would release without having retained, so handles are not
    // to be copied.
    explicit DownloadHandle(const char* url = nullptr, uint32_t crc = 0)
        : download(new WebFileDownload(url, 0, crc))
    {
        download->Retain();
    }
    ~DownloadHandle() { download->Release(); }
    WebFileDownload* operator->() const { return download; }
    WebFileDownload* download;
};

// Sends the range [from, to) in pieces of at most 50000 bytes, so 120000 bytes go as 50000, 50000
// and 20000. The end is announced by a separate call without data. The range is not checked
// against the vector, so `to` must not exceed its size.
void Append(WebFileDownload& download, const std::vector<uint8_t>& bytes, size_t from, size_t to, bool last)
{
    for (size_t at = from; at < to; at += 50000)
        download.AppendData(bytes.data() + at, std::min<size_t>(50000, to - at), false);
    if (last)
        download.AppendData(nullptr, 0, true);
}

// Runs frames until the condition holds (or ten seconds pass).
bool RunFramesUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The update comes before the condition, so a state reached by this frame is seen in the
        // same turn. The sleep below leaves the workers time to get on.
        UpdateWebFileDownloads();
        if (condition())
            return true;
        Thread::Sleep(0.01);
    }
    return false;
}

std::vector<WebFilePackEntry> TwoFiles()
{
    // The first file is complete after very little data, while the second spans many 50000-byte
    // pieces when stored. Tests can therefore stop between the two.
    return {{"level0", Bytes("the first level")}, {"sharedassets", PatternBytes(700000, 5)}};
}
} // namespace

TEST(WebFileDownload, InMemoryDownloadsBecomeReadyWithEveryFile)
{
    for (const bool compressed : {true, false})
    {
        const std::vector<uint8_t> file = PackFiles(TwoFiles(), compressed);
        DownloadHandle download;
        Append(*download.download, file, 0, file.size(), true);
        // Readiness has to come from the per-frame updates alone here; WaitAndUpdate is called
        // only afterwards.
        ASSERT_TRUE(RunFramesUntil([&] { return download->IsReady(); })) << compressed;
        download->WaitAndUpdate();
        EXPECT_EQ("", download->GetError());
        EXPECT_FALSE(download->HasFailed());
        EXPECT_TRUE(download->IsFinished());
        // Both packed files count as levels, not only the one named level0.
        EXPECT_EQ(2u, download->GetLevelsReady());
        EXPECT_EQ(file.size(), download->GetBytesFed());
        EXPECT_FALSE(download->IsActive()); // every level ready: out of the per-frame list
        FileStreamEntry entry;
        ASSERT_TRUE(download->GetStream()->FindEntry("sharedassets", entry));
        std::vector<uint8_t> bytes(entry.GetSize());
        FileStream::ReadEntryBytes(entry, 0, bytes.data(), entry.GetSize());
        EXPECT_EQ(PatternBytes(700000, 5), bytes);
    }
}

TEST(WebFileDownload, FailuresMakeTheDownloadReadyWithTheirError)
{
    // A header of more than 0x20000 bytes: its level table lists one level per file.
    std::vector<WebFilePackEntry> many(17000);
    // The entries get distinct names but no contents, so the packed file is nearly all header and
    // directory.
    for (size_t i = 0; i < many.size(); ++i)
        many[i].name = "f" + std::to_string(i);
    const std::vector<uint8_t> hugeHeader = PackFiles(many, false);
    const std::vector<uint8_t> file = PackFiles(TwoFiles(), true);
    std::vector<uint8_t> badDirectory = PackFiles({{"a", Bytes("abc")}}, false);
    // The offset skips the header, the 4 bytes before the first record, the name "a" with its
    // terminator (2) and the record's data offset (4). That reaches the size field, which now
    // claims 1000 bytes where the entry has 3.
    PutBigEndian(badDirectory, HeaderSizeOf(badDirectory) + 4 + 2 + 4, 1000); // size beyond the data

    struct Case
    {
        const char* what;
        // The brace initialisation below binds this reference directly, so the temporary vector of
        // the second case lives as long as the array. Passing it through a constructor of Case
        // would lose that and leave the reference dangling.
        const std::vector<uint8_t>& bytes;
        size_t length;
        const char* error;
    } cases[] = {
        {"header beyond the first chunk", hugeHeader, hugeHeader.size(),
         "Invalid Vantu Web File (Can't parse header)."},
        {"not a web file at all", Bytes("just some text"), 14,
         "Invalid Vantu Web File (Can't parse header)."},
        {"ends before its announced size", file, file.size() - 100, "Bad file length."},
        {"directory entry outside the data", badDirectory, badDirectory.size(),
         "Invalid Vantu Web File (Can't read Directory)."},
    };
    for (const Case& c : cases)
    {
        DownloadHandle download;
        Append(*download.download, c.bytes, 0, c.length, true);
        download->WaitAndUpdate();
        // A failure must also end in readiness, or a caller polling IsReady would never get to the
        // error.
        EXPECT_TRUE(download->IsReady()) << c.what;
        EXPECT_TRUE(download->HasFailed()) << c.what;
        EXPECT_EQ(c.error, download->GetError()) << c.what;
    }
}

TEST(WebFileDownload, RawFileLongerThanItsHeaderSaysFails)
{
    std::vector<uint8_t> file = PackFiles({{"a", Bytes("abc")}}, false);
    // The header still announces the length before these ten bytes, so more data arrives than it
    // allows.
    file.insert(file.end(), 10, 'x');
    LogCapture log;
    DownloadHandle download;
    Append(*download.download, file, 0, file.size(), true);
    download->WaitAndUpdate();
    EXPECT_EQ("Bad file length.", download->GetError());
    // One failure gives one log message; its text is not compared.
    EXPECT_EQ(1u, log.Take().size());
}

TEST(WebFileDownload, ReadinessBeforeTheEndDependsOnTheCrc)
{
    const std::vector<uint8_t> file = PackFiles(TwoFiles(), false, 1);
    // A CRC of 0 means there is nothing to verify, so the first level is enough for readiness.
    // With any other value the download has to hold back until the whole file can be checked.
    for (const uint32_t crc : {0u, 0xDEADBEEFu})
    {
        DownloadHandle download(nullptr, crc);
        // Everything but the last bytes: the first level is complete, the second is not.
        Append(*download.download, file, 0, file.size() - 1000, false);
        ASSERT_TRUE(RunFramesUntil([&] { return download->GetLevelsReady() >= 1; })) << crc;
        EXPECT_TRUE(download->HasEnoughLevels());
        EXPECT_EQ(crc == 0, download->IsReady()) << crc;
        Append(*download.download, file, file.size() - 1000, file.size(), true);
        download->WaitAndUpdate();
        EXPECT_TRUE(download->IsReady());
        // The wrong CRC is found once the whole file is there.
        EXPECT_EQ(crc != 0, download->HasFailed());
    }
}

TEST(WebFileDownload, ReleasingTheLastReferenceStopsAWaitingWorker)
{
    const std::vector<uint8_t> file = PackFiles(TwoFiles(), true);
    // The handle lives on the heap so that the test chooses the moment of the release, in the
    // middle of the file.
    DownloadHandle* handle = new DownloadHandle();
    Append(*handle->download, file, 0, 300000, false);
    delete handle; // the worker is waiting for more data; this must not hang
    // The released download must also have left the list that UpdateWebFileDownloads works
    // through.
    EXPECT_EQ(0, GetActiveWebFileDownloadCount());
}

// ----- disk cache -----

namespace
{
// A cache in a temporary folder: "tmp-N" folders for downloads, committed ones under "cache".
struct FakeCache
{
    // The state is static because the access table is filled with static functions, which get no
    // object to work on. The fixture's SetUp resets it, so nothing carries over between tests.
    static inline std::string root;
    static inline int64_t freeSpace = 1 << 30;
    static inline int folders = 0;
    static inline std::vector<std::pair<std::string, uint64_t>> recorded;

    static bool CreateTemporaryFolder(std::string& path)
    {
        // The counter starts at 0 in each test, so the first download's folder is tmp-0, a name
        // the fallback test relies on. create_directory returns false for a folder that already
        // exists, which reports a failure.
        path = root + "/tmp-" + std::to_string(folders++);
        return std::filesystem::create_directory(path);
    }
    static int64_t GetFreeSpace() { return freeSpace; }
    // Nothing can be evicted here, so freeSpace alone decides whether a download fits.
    static bool MakeRoom(uint64_t size) { return false; }
    // create_directories returns false when the folder is already there; the comma discards that,
    // so an existing folder counts as success.
    static bool EnsureCacheFolder() { return std::filesystem::create_directories(root + "/cache"), true; }
    static uint64_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t)
    {
        std::ofstream out(folder + "/__info");
        for (const std::string& name : names)
            out << name << "\n";
        // A made-up size, not the bytes written: two names give 1 + 2 = 3, the 3 that the tests
        // add to the recorded size.
        return 1 + names.size();
    }
    static std::string GetFolderName(const std::string& url, int32_t version)
    {
        return "folder-" + std::to_string(url.size()) + "-" + std::to_string(version);
    }
    static std::string GetFolderPath(const std::string& name) { return root + "/cache/" + name; }
    static void RecordFolder(const std::string& name, uint64_t size) { recorded.emplace_back(name, size); }
};

class WebFileDiskCache : public testing::Test
{
  protected:
    void SetUp() override
    {
        FakeCache::root = m_Folder.Path();
        FakeCache::freeSpace = 1 << 30;
        FakeCache::folders = 0;
        FakeCache::recorded.clear();
        m_Access.CreateTemporaryFolder = &FakeCache::CreateTemporaryFolder;
        m_Access.GetFreeSpace = &FakeCache::GetFreeSpace;
        m_Access.MakeRoom = &FakeCache::MakeRoom;
        m_Access.EnsureCacheFolder = &FakeCache::EnsureCacheFolder;
        m_Access.WriteInfoFile = &FakeCache::WriteInfoFile;
        m_Access.GetFolderName = &FakeCache::GetFolderName;
        m_Access.GetFolderPath = &FakeCache::GetFolderPath;
        m_Access.RecordFolder = &FakeCache::RecordFolder;
        SetWebCacheAccess(&m_Access);
    }
    // The table is a member of the fixture, so it is taken out of use before the fixture is
    // destroyed.
    void TearDown() override { SetWebCacheAccess(nullptr); }

    static std::string ReadFile(const std::string& path)
    {
        // A file that can't be opened reads as an empty string, so a missing file shows up as a
        // failed comparison with the expected contents.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder m_Folder;
    WebCacheAccess m_Access;
};
} // namespace

TEST_F(WebFileDiskCache, CachedDownloadsCommitTheirFilesAndReplaceAnOlderFolder)
{
    const std::string url = "http://example.invalid/bundle";
    const std::string finalPath = FakeCache::GetFolderPath(FakeCache::GetFolderName(url, 0));
    // An older folder already stands at the final path. The first turn has to replace it, and the
    // second turn replaces what the first one committed.
    std::filesystem::create_directories(finalPath + "/old");
    for (const bool compressed : {true, false})
    {
        const std::vector<uint8_t> file = PackFiles(TwoFiles(), compressed, 1);
        LogCapture log;
        DownloadHandle download(url.c_str());
        Append(*download.download, file, 0, file.size(), true);
        download->WaitAndUpdate();
        ASSERT_TRUE(download->IsReady()) << compressed;
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(compressed ? kFileStreamCompressedDiskCache : kFileStreamUncompressedDiskCache,
                  download->GetStream()->GetKind());
        EXPECT_FALSE(std::filesystem::exists(finalPath + "/old"));
        EXPECT_FALSE(std::filesystem::exists(finalPath + "/__lock"));
        EXPECT_EQ("the first level", ReadFile(finalPath + "/level0"));
        const std::vector<uint8_t> shared = PatternBytes(700000, 5);
        EXPECT_EQ(std::string(shared.begin(), shared.end()), ReadFile(finalPath + "/sharedassets"));
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(url + " cached to " + finalPath + "\n", lines[0]);
        ASSERT_EQ(1u, FakeCache::recorded.size());
        // 15 bytes of "the first level", 700000 of the second file and the 3 that the fake
        // WriteInfoFile returns.
        EXPECT_EQ(15u + 700000 + 3, FakeCache::recorded[0].second);
        // Cleared so that the next turn can again expect exactly one record.
        FakeCache::recorded.clear();
    }
}

namespace
{
// The LZMA encoder gets its memory through a pair of callbacks; their first parameter, the
// allocator object, is not needed for malloc and free.
void* AllocateForEncoder(void*, size_t size)
{
    return malloc(size);
}
void FreeForEncoder(void*, void* address)
{
    free(address);
}

// A web file whose directory lists its files against the order of their data: the later file
// first. Two files with names of one length, so that their records swap in place.
std::vector<uint8_t> OutOfOrderWebFile(const std::vector<WebFilePackEntry>& files, bool compressed)
{
    // Packed without compression in both cases, because the directory records can only be swapped
    // while they are plain bytes.
    std::vector<uint8_t> file = PackFiles(files, false);
    const uint32_t headerSize = HeaderSizeOf(file);
    // A record is the name, its terminator and two 4-byte numbers: "first" gives 5 + 1 + 8 = 14
    // bytes. The records start 4 bytes after the header, so bytes 4 to 17 trade places with bytes
    // 18 to 31. Each offset moves along with its name, so every name still leads to its own data.
    const size_t record = files[0].name.size() + 1 + 8;
    std::swap_ranges(file.begin() + headerSize + 4, file.begin() + headerSize + 4 + record,
                     file.begin() + headerSize + 4 + record);
    if (!compressed)
        return file;
    // The directory is part of the compressed payload; only the header stays plain.
    const std::vector<uint8_t> stored(file.begin() + headerSize, file.end());
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 0x800000;
    props.numThreads = 1;
    // The first 13 bytes are for the 5 property bytes and the 8-byte unpacked size. The extra
    // third and 256 bytes leave room for data that grows when encoded.
    std::vector<uint8_t> payload(13 + stored.size() + stored.size() / 3 + 256);
    // Both lengths work in two directions: they go in as the room available and come back as the
    // bytes written.
    SizeT length = payload.size() - 13, propsSize = LZMA_PROPS_SIZE;
    ISzAlloc allocator = {&AllocateForEncoder, &FreeForEncoder};
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // The 0 after propsSize asks for no end mark, so the length has to be read from the size bytes
    // below.
    EXPECT_EQ(SZ_OK, LzmaEncode(payload.data() + 13, &length, stored.data(), stored.size(), &props,
                                payload.data(), &propsSize, 0, nullptr, &allocator, &allocator));
    // The unpacked size goes in lowest byte first, unlike the big-endian header fields: 600
    // (0x258) becomes 0x58, 0x02 and six zeros.
    for (int i = 0; i < 8; ++i)
        payload[LZMA_PROPS_SIZE + i] = uint8_t(uint64_t(stored.size()) >> (8 * i));
    payload.resize(13 + length);
    // Drops the stored payload and keeps the header, which is then patched to describe the
    // compressed one.
    file.resize(headerSize);
    memcpy(file.data(), "VantuWeb", 8);
    // Compression changed the payload's length, so this field gets the new total of header and
    // payload.
    PutBigEndian(file, headerSize - 8, uint32_t(headerSize + payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}
} // namespace

// A piece that ends one file and begins the next reaches the later-listed file first: every file
// is still written whole and once, the passes over the directory end, and the recorded size is
// the files' bytes.
TEST_F(WebFileDiskCache, ADirectoryOutOfTheDataOrderIsWrittenOnce)
{
    // Both names have five letters, as OutOfOrderWebFile needs for its swap; the names in TwoFiles
    // differ in length and would not do.
    const std::vector<WebFilePackEntry> files = {{"first", PatternBytes(300000, 3)},
                                                 {"later", PatternBytes(300000, 4)}};
    const std::string url = "http://example.invalid/disordered";
    const std::string finalPath = FakeCache::GetFolderPath(FakeCache::GetFolderName(url, 0));
    for (const bool compressed : {false, true})
    {
        const std::vector<uint8_t> file = OutOfOrderWebFile(files, compressed);
        LogCapture log;
        DownloadHandle download(url.c_str());
        Append(*download.download, file, 0, file.size(), true);
        download->WaitAndUpdate();
        ASSERT_TRUE(download->IsReady()) << compressed;
        EXPECT_EQ("", download->GetError()) << compressed;
        EXPECT_EQ(compressed ? kFileStreamCompressedDiskCache : kFileStreamUncompressedDiskCache,
                  download->GetStream()->GetKind());
        // The contents are compared inside EXPECT_TRUE so that a mismatch does not print 300000
        // bytes; the message names the file and the format instead.
        for (const WebFilePackEntry& entry : files)
            EXPECT_TRUE(ReadFile(finalPath + "/" + entry.name) ==
                        std::string(entry.bytes.begin(), entry.bytes.end()))
                << entry.name << (compressed ? " compressed" : " stored");
        ASSERT_EQ(1u, FakeCache::recorded.size());
        // Twice 300000 bytes plus the fake info size of 3. A file written or counted twice would
        // make the sum larger.
        EXPECT_EQ(600000u + 3, FakeCache::recorded[0].second) << compressed;
        FakeCache::recorded.clear();
    }
}

TEST_F(WebFileDiskCache, WithoutRoomTheDownloadFallsBackToMemory)
{
    // Far less than the files need, and the fake MakeRoom refuses, so the disk stream has to be
    // given up. The value is set after SetUp, which restores the large one for the next test.
    FakeCache::freeSpace = 10;
    const std::vector<uint8_t> file = PackFiles(TwoFiles(), true);
    DownloadHandle download("http://example.invalid/big");
    Append(*download.download, file, 0, file.size(), true);
    download->WaitAndUpdate();
    ASSERT_TRUE(download->IsReady());
    // Falling back to memory is not an error: the download still ends ready and with an empty
    // error text.
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ(kFileStreamCompressedMemory, download->GetStream()->GetKind());
    EXPECT_TRUE(FakeCache::recorded.empty());
    // The commit was never reached, so not even the cache folder was created.
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "cache"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "tmp-0")); // the abandoned folder is removed
}

// ----- the disk-cache streams against the web player cache -----

namespace
{
constexpr uint64_t kDay = 86400;

// The access table over a cache of the test's own, with a quota small enough to need room.
struct QuotaCache
{
    // The functions below use this pointer without a check. It has to be set before the table is
    // installed and may be deleted only after the table is taken out again.
    static inline WebCache* cache = nullptr;

    static bool CreateTemporaryFolder(std::string& path)
    {
        // CreateTempFolder reports failure through an empty path; the assignment hands the path to
        // the caller and tests it in one step.
        return !(path = WebCache::CreateTempFolder()).empty();
    }
    static int64_t GetFreeSpace() { return cache->GetFreeSpace(); }
    static bool MakeRoom(uint64_t size) { return cache->MakeRoom(int64_t(size)); }
    static bool EnsureCacheFolder() { return !cache->GetPath("", true).empty(); }
    static uint64_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names,
                                  int64_t time)
    {
        return WriteWebCacheFolderInfo(folder, names, uint64_t(time));
    }
    static std::string GetFolderPath(const std::string& name) { return cache->GetPath(name, false); }
    static void RecordFolder(const std::string& name, uint64_t size)
    {
        cache->AddFolder(cache->GetPath(name, false), uint32_t(size));
    }
};

class WebFileDiskCacheWithCache : public testing::Test
{
  protected:
    // A temporary folder becomes the user domain root, so the caches these tests create and delete
    // are kept out of the user's own.
    void SetUp() override { Platform::SetUserDomainRoot(m_Home.Path()); }
    void TearDown() override
    {
        // The order matters: the table leads to the cache, so it goes first, then the cache, and
        // the root is reset last. The pointer may already be null, either because a test deleted
        // the cache itself or never started one; delete accepts that.
        SetWebCacheAccess(nullptr);
        delete QuotaCache::cache;
        QuotaCache::cache = nullptr;
        Platform::SetUserDomainRoot("");
    }

    // A committed folder of "Shared" with one file of `size` bytes, committed `age` days ago.
    static std::string AddCommitted(const std::string& name, size_t size, int age)
    {
        // Has to run before StartCache, whose scan is what makes the cache aware of the folder.
        const std::string folder = GetWebCachePath("Shared/" + name, true);
        TempFolder::Touch(folder + "/data", std::string(size, 'd'));
        // The time is back-dated to set the eviction order: an age of 10 puts it 864000 seconds in
        // the past.
        WriteWebCacheFolderInfo(folder, {"data"}, uint64_t(time(nullptr)) - uint64_t(age) * kDay);
        return folder;
    }

    // Starts the cache over what is on disk, with the quota, and routes the streams to it.
    void StartCache(int64_t quota)
    {
        QuotaCache::cache = new WebCache("Shared", quota);
        // Waits up to 500 times 10 ms, about five seconds. Until the scan is complete, the free
        // space does not yet reflect the folders on disk.
        for (int i = 0; i < 500 && !QuotaCache::cache->IsScanComplete(); ++i)
            Thread::Sleep(0.01);
        ASSERT_TRUE(QuotaCache::cache->IsScanComplete());
        m_Access.CreateTemporaryFolder = &QuotaCache::CreateTemporaryFolder;
        m_Access.GetFreeSpace = &QuotaCache::GetFreeSpace;
        m_Access.MakeRoom = &QuotaCache::MakeRoom;
        m_Access.EnsureCacheFolder = &QuotaCache::EnsureCacheFolder;
        m_Access.WriteInfoFile = &QuotaCache::WriteInfoFile;
        // WebCache's own function fits the table directly, as naming a folder needs no cache
        // object; the others go through the wrappers above.
        m_Access.GetFolderName = &WebCache::GetFolderName;
        m_Access.GetFolderPath = &QuotaCache::GetFolderPath;
        m_Access.RecordFolder = &QuotaCache::RecordFolder;
        SetWebCacheAccess(&m_Access);
    }

    static int64_t FolderBytes(const std::string& folder)
    {
        // Counts every file directly in the folder, the info file included, so a quota built from
        // it matches what the cache itself accounts.
        int64_t bytes = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder))
            bytes += int64_t(item.file_size());
        return bytes;
    }

    static std::vector<std::string> EntryPaths()
    {
        std::vector<std::string> paths;
        for (const WebCacheEntry& entry : QuotaCache::cache->GetEntries())
            paths.push_back(entry.path);
        return paths;
    }

    TempFolder m_Home;
    WebCacheAccess m_Access;
};
} // namespace

TEST_F(WebFileDiskCacheWithCache, ADownloadMakesRoomByEvictingTheOldestFolderNotInUse)
{
    const std::vector<uint8_t> file = PackFiles({{"level0", PatternBytes(50000, 2)}}, true);
    const std::string url = "http://example.invalid/level.bundle";
    for (const bool oldestInUse : {false, true})
    {
        const std::string oldest = AddCommitted("oldest", 30000, 10);
        const std::string older = AddCommitted("older", 30000, 5);
        // Room for 40000 more bytes: one folder has to go for the 50000 of the download.
        StartCache(FolderBytes(oldest) + FolderBytes(older) + 40000);
        // The 50000 bytes of the download don't fit in 40000. Evicting one folder of 30000 bytes
        // gives at least 70000, so the second folder must survive.
        ASSERT_EQ(QuotaCache::cache->GetFreeSpace(), 40000);
        WebCacheLockFile lock;
        // An open lock marks the folder as in use. In the first turn nothing is locked and the
        // oldest folder goes; in the second it is held, so the next oldest goes instead.
        ASSERT_TRUE(!oldestInUse || lock.Open(oldest));

        LogCapture log;
        DownloadHandle download(url.c_str());
        Append(*download.download, file, 0, file.size(), true);
        download->WaitAndUpdate();
        ASSERT_TRUE(download->IsReady());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(kFileStreamCompressedDiskCache, download->GetStream()->GetKind()) << oldestInUse;

        const std::string committed = GetWebCachePath("Shared/" + WebCache::GetFolderName(url, 0), false);
        EXPECT_EQ(std::filesystem::exists(oldest), oldestInUse);
        EXPECT_EQ(std::filesystem::exists(older), !oldestInUse);
        EXPECT_EQ(std::filesystem::file_size(committed + "/level0"), 50000u);
        // The cache accounts exactly the folders that are left.
        const std::vector<std::string> expected = {oldestInUse ? oldest : older, committed};
        // The order is compared too: the surviving folder comes first and the newly committed one
        // after it.
        EXPECT_EQ(EntryPaths(), expected);
        int64_t sizes = 0;
        for (const WebCacheEntry& entry : QuotaCache::cache->GetEntries())
            sizes += entry.size;
        // The running total must equal the sum over the entries, which shows that the evicted
        // folder was subtracted and the new one added once.
        EXPECT_EQ(QuotaCache::cache->GetBytesUsed(), sizes);

        // The second turn needs an empty cache folder and a new cache that scans only the folders
        // added for it, so everything from this turn is removed here.
        lock.Close();
        SetWebCacheAccess(nullptr);
        delete QuotaCache::cache;
        QuotaCache::cache = nullptr;
        std::filesystem::remove_all(GetWebCachePath("Shared", false));
    }
}

TEST_F(WebFileDiskCacheWithCache, WithoutRoomAfterEvictionTheDownloadStaysInMemory)
{
    const std::string held = AddCommitted("held", 30000, 10);
    // Only 1000 bytes are free, and the one folder that could be evicted is locked below, so
    // MakeRoom can't reach the 50000 bytes needed.
    StartCache(FolderBytes(held) + 1000);
    WebCacheLockFile lock;
    ASSERT_TRUE(lock.Open(held));
    const std::vector<uint8_t> file = PackFiles({{"level0", PatternBytes(50000, 2)}}, false);
    DownloadHandle download("http://example.invalid/big.bundle");
    Append(*download.download, file, 0, file.size(), true);
    download->WaitAndUpdate();
    ASSERT_TRUE(download->IsReady());
    EXPECT_EQ("", download->GetError());
    // The file was packed without compression, so the fallback is the uncompressed memory stream,
    // unlike in the fake-cache test above.
    EXPECT_EQ(kFileStreamUncompressedMemory, download->GetStream()->GetKind());
    EXPECT_TRUE(std::filesystem::exists(held));
    // A failed attempt to make room must leave the held folder accounted as before.
    EXPECT_EQ(EntryPaths(), std::vector<std::string>{held});
    EXPECT_TRUE(std::filesystem::is_empty(GetWebCachePath("Temp", false))); // the abandoned folder went
}

TEST_F(WebFileDiskCacheWithCache, TheCleanUpKeepsTheFolderOfADownloadInProgress)
{
    const std::string stale = GetWebCachePath("Temp/0123456789abcdef0123456789abcdef", true);
    // The lock file exists but nobody holds it open, which is what sets this folder apart from
    // that of a running download.
    TempFolder::Touch(stale + "/__lock");
    std::string live;
    {
        // Constructing the stream is enough to create its temporary folder and take the lock; no
        // data has to arrive. This test installs no access table of its own.
        CompressedFileStreamDiskCache stream("http://example.invalid/a", 0);
        ASSERT_FALSE(stream.HasError());
        // The stream's folder name is not known to the test, so it is found as the one that is not
        // the stale folder.
        for (const auto& item : std::filesystem::directory_iterator(GetWebCachePath("Temp", false)))
            if (item.path() != stale)
                live = item.path();
        ASSERT_FALSE(live.empty());
        // The manager cleans the temporary folders whenever it starts.
        GetWebCacheManager().Initialize();
        // The stale folder being gone shows that the clean-up really ran, which gives the next
        // check its meaning.
        EXPECT_FALSE(std::filesystem::exists(stale));
        EXPECT_TRUE(std::filesystem::exists(live + "/__lock"));
    }
    EXPECT_FALSE(std::filesystem::exists(live)); // never committed: removed with the stream
}
