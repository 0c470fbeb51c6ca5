/*
 * Runs web requests against an HTTP server in the same process and loads asset bundles from what
 * arrives. The fixture builds two serialized files and packs them into one compressed web file; a
 * test serves it, creates a request, pumps the main queue and the downloads until the request is
 * done, then asks for the bundle, checks it and unloads it. A derived fixture repeats this through
 * the disk cache below a temporary root. The last tests use no fixture and cover the version
 * header, the remaining time, the factory and refused statuses. The platform factory, the main
 * queue and the cache manager are shared by the whole process, so what a test sets up there has to
 * be undone before the next one.
 */
#include "Runtime/Player/WebFiles/WWW.h"

#include <chrono>
#include <filesystem>
#include <functional>

#include "Classes/Vantu/iPhoneWWW.h"
#include "LoopbackHttpServer.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/Time/Ticks.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Assets/AssetBundleWebSource.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/WebFiles/FileStream.h"
#include "Runtime/Player/WebFiles/WebCacheManager.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WebPlayerCache.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "WebFileTestSupport.h"
#include "tests/LogCapture.h"

namespace
{
// Initialised before main runs, so the real class is registered ahead of the first test; SetUp
// asserts the result.
const bool g_AssetBundleIsReal = UseRealClassForTests(ClassID_AssetBundle, &RegisterAssetBundleClass);

// The bundle's file: the AssetBundle object (path ID 1) naming "assets/hero" (2) as its main
// asset, which preloads itself and its target (3); 4 is listed under another name.
const char kBundleSource[] = R"({"objects": [
  {"pathID": 1, "class": "AssetBundle", "fields": {
    "m_Name": "heroes",
    "m_PreloadTable": [{"m_FileID": 0, "m_PathID": 2}, {"m_FileID": 0, "m_PathID": 3},
                       {"m_FileID": 0, "m_PathID": 4}],
    "m_Container": [
      {"first": "assets/hero", "second": {"preloadIndex": 0, "preloadSize": 2,
                                          "asset": {"m_FileID": 0, "m_PathID": 2}}},
      {"first": "assets/shield", "second": {"preloadIndex": 2, "preloadSize": 1,
                                            "asset": {"m_FileID": 0, "m_PathID": 4}}}],
    "m_MainAsset": {"preloadIndex": 0, "preloadSize": 2, "asset": {"m_FileID": 0, "m_PathID": 2}},
    "m_RuntimeCompatibility": 1}},
  {"pathID": 2, "class": "PersistentTestObject",
   "fields": {"m_Name": "hero", "m_Value": 20, "m_Target": {"m_FileID": 0, "m_PathID": 3}}},
  {"pathID": 3, "class": "PersistentTestObject", "fields": {"m_Name": "sword", "m_Value": 30}},
  {"pathID": 4, "class": "PersistentTestObject", "fields": {"m_Name": "shield", "m_Value": 40}}
]})";

// The name matters as well as the content: BadResponsesFailTheRequestCleanly packs the same bytes
// as "level.assets" and expects no bundle.
constexpr const char kBundleFile[] = "CAB-heroes";

// A file of the bundle besides the bundle object's; its name is long enough to place the
// object's data beyond the first memory block.
const std::string kExtraSource =
    R"({"objects": [{"pathID": 1, "class": "PersistentTestObject", "fields": {"m_Name": ")" +
    std::string(150000, 'x') + R"(", "m_Value": 50}}]})";

struct WebRequestTests : PersistentManagerFixture
{
    void SetUp() override
    {
        // The base goes first: manager and log, which the tests use throughout, come from it.
        PersistentManagerFixture::SetUp();
        InstallPlatformWWW();
        ASSERT_TRUE(g_AssetBundleIsReal);
        dynamic_array<uint8_t> bytes;
        std::vector<std::string> errors;
        ASSERT_TRUE(BuildSerializedFileBytes(kBundleSource, "heroes.json", bytes, errors))
            << (errors.empty() ? "" : errors[0]);
        // Copied out because the buffer is used again for the second file. The cached test also
        // compares this size with the file it finds on disk.
        bundleFile.assign(bytes.begin(), bytes.end());
        // A second file, so that the directory holds more than the bundle's own, and large
        // enough to span blocks.
        bytes.clear();
        ASSERT_TRUE(BuildSerializedFileBytes(kExtraSource, "extra.json", bytes, errors))
            << (errors.empty() ? "" : errors[0]);
        webFile = PackFiles(
            {{kBundleFile, bundleFile}, {"CAB-extra", std::vector<uint8_t>(bytes.begin(), bytes.end())}},
            true);
    }
    void TearDown() override
    {
        // WithoutAPlatformFactoryNoRequestIsMade asserts that no factory is installed, so this one
        // must not outlive the test.
        RemovePlatformWWW();
        // Calls still queued by an aborted or finished transfer would otherwise run during a later
        // test.
        Platform::ClearMainThreadCalls();
        DestroyLoadingOperationManager();
        PersistentManagerFixture::TearDown();
    }

    // Runs run-loop turns and frames until the request is done (or ten seconds pass): the
    // transfer's events arrive through the main queue, the download's readiness with a frame.
    static bool RunFramesUntilDone(WWW& request)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The order matters: the transfer's events are handled first, the downloads are
            // advanced with what they brought, and then the result is tested. A request that is
            // done after this turn returns without the wait below.
            Platform::RunMainThreadCalls();
            UpdateWebFileDownloads();
            if (request.IsDone())
                return true;
            // The transfer's next event, or the download worker's next step.
            Platform::WaitForMainThreadCalls(0.01);
        }
        // A timeout is returned, not asserted, so that callers can add the name of their case to
        // the failure.
        return false;
    }

    // The caller owns the request and gives it up with Release. The false asks for a request
    // outside the cache, which reports kWebRequestPlain.
    static WWW* Get(const std::string& url) { return WWW::Create(url.c_str(), nullptr, 0, {}, false, 0, 0); }
    static WWW* GetCached(const std::string& url, int32_t version)
    {
        return WWW::Create(url.c_str(), nullptr, 0, {}, true, version, 0);
    }

    static LoopbackHttpServer::Response Serve(const std::vector<uint8_t>& body)
    {
        LoopbackHttpServer::Response response;
        response.body.assign(body.begin(), body.end());
        response.chunkSize = 40000; // several pieces, so the header is parsed more than once
        return response;
    }

    // Loads the request's bundle, checks its main asset and unloads it; true when all held.
    void LoadCheckAndUnload(WWW& request, bool unloadAll)
    {
        AssetBundle* bundle = GetAssetBundleFromWebRequest(request);
        // An ASSERT leaves this helper only; the calling test goes on and still releases its
        // request.
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle, GetAssetBundleFromWebRequest(request)); // the same object, once registered
        // Cached requests use this helper too, so files that come from the cache folder are also
        // expected to be registered as memory files.
        EXPECT_TRUE(manager->IsMemoryFile(kBundleFile));
        EXPECT_TRUE(manager->IsMemoryFile("CAB-extra"));
        EXPECT_EQ(bundle->GetName(), std::string("heroes"));

        Object* main = bundle->GetMainAsset();
        ASSERT_NE(AsTestObject(main), nullptr);
        EXPECT_EQ(AsTestObject(main)->m_Value, 20);
        Object* sword = Object::IDToPointer(AsTestObject(main)->m_Target.GetInstanceID());
        ASSERT_NE(AsTestObject(sword), nullptr); // preloaded with the main asset
        EXPECT_EQ(AsTestObject(sword)->m_Value, 30);
        // The IDs are taken now because Unload destroys the bundle, and with unloadAll the main
        // asset too; afterwards the pointers could not be used, while an ID can still be looked
        // up.
        const int32_t mainID = main->GetInstanceID(), bundleID = bundle->GetInstanceID();

        bundle->Unload(unloadAll);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_FALSE(manager->IsFileOpen(kBundleFile));
        EXPECT_FALSE(manager->IsFileOpen("CAB-extra"));
        // With unloadAll the asset must be gone, without it the asset must survive its bundle.
        EXPECT_EQ(Object::IDToPointer(mainID) != nullptr, !unloadAll);
        if (!unloadAll)
        {
            EXPECT_EQ(AsTestObject(Object::IDToPointer(mainID))->m_Value, 20); // detached, still whole
        }
    }

    std::vector<uint8_t> bundleFile;
    std::vector<uint8_t> webFile;
};

std::string ErrorOf(WWW& request)
{
    // GetError gives null when there is no error, and a std::string cannot be made from null.
    const char* error = request.GetError();
    return error ? error : "";
}

// The first line of each captured message, without the log's trailing blank.
std::vector<std::string> FirstLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> first;
    for (const std::string& line : lines)
    {
        // Without a line break find gives npos, and substr then keeps the whole text.
        std::string text = line.substr(0, line.find('\n'));
        // One blank at most is removed, and the test for empty text comes first because back()
        // needs a character. "Failed \nmore" becomes "Failed".
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
        first.push_back(text);
    }
    return first;
}
} // namespace

TEST_F(WebRequestTests, PlainRequestDownloadsTheBundleIntoMemory)
{
    LoopbackHttpServer server(Serve(webFile));
    ASSERT_TRUE(server.IsListening());
    // The second round downloads and registers the same file names again, which also shows that
    // the first round left nothing behind.
    for (const bool unloadAll : {true, false})
    {
        WWW* request = Get(server.URL("/bundles/heroes.vantu3d"));
        EXPECT_EQ(request->GetKind(), kWebRequestPlain);
        ASSERT_TRUE(RunFramesUntilDone(*request));
        EXPECT_EQ(ErrorOf(*request), "");
        EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
        ASSERT_NE(request->GetWebStream(), nullptr);
        LoadCheckAndUnload(*request, unloadAll);
        request->Release();
    }
    EXPECT_TRUE(log.Take().empty());
    const std::vector<std::string> heads = server.GetRequestHeads();
    ASSERT_EQ(heads.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The line
    // break searched for below likewise ties the header's name to the start of a line.
    EXPECT_EQ(heads[0].rfind("GET /bundles/heroes.vantu3d HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(heads[0].find("\r\nX-Vantu-Version: 4.5.4p2"), std::string::npos) << heads[0];
}

TEST_F(WebRequestTests, AWebFileOfNoAnnouncedLengthGivesItsOwnSize)
{
    LoopbackHttpServer::Response response = Serve(webFile);
    // With no length from the server, the size has to come from the web file itself; both size
    // checks below depend on that.
    response.announcedLength = LoopbackHttpServer::kNoLength;
    LoopbackHttpServer server(response);
    WWW* request = Get(server.URL("/heroes"));
    ASSERT_TRUE(RunFramesUntilDone(*request));
    EXPECT_EQ(ErrorOf(*request), "");
    ASSERT_NE(request->GetWebStream(), nullptr);
    EXPECT_EQ(request->GetWebStreamSize(), int32_t(webFile.size()));
    // GetExpectedSize is reached through the platform class, which is what the installed factory
    // creates.
    EXPECT_EQ(static_cast<iPhoneWWW*>(request)->GetExpectedSize(), int32_t(webFile.size()));
    LoadCheckAndUnload(*request, true);
    request->Release();
}

TEST_F(WebRequestTests, TheBundleKeepsTheDownloadAfterTheRequestIsGone)
{
    LoopbackHttpServer server(Serve(webFile));
    WWW* request = Get(server.URL("/heroes"));
    ASSERT_TRUE(RunFramesUntilDone(*request));
    AssetBundle* bundle = GetAssetBundleFromWebRequest(*request);
    ASSERT_NE(bundle, nullptr);
    // Released before the first asset is loaded, so every object below is read after the request
    // has gone.
    request->Release();
    // The memory files still read the download's blocks.
    Object* main = bundle->GetMainAsset();
    ASSERT_NE(AsTestObject(main), nullptr);
    EXPECT_EQ(AsTestObject(main)->m_Value, 20);
    // The main asset's preload range starts at 0 and has 2 entries, path IDs 2 and 3. The shield
    // is entry 2, path ID 4, so this needs a fresh read from the memory file.
    bundle->PreloadAsset("assets/shield");
    EXPECT_NE(Object::IDToPointer(manager->GetInstanceIDForPath(kBundleFile, 4)), nullptr);
    bundle->Unload(true);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(WebRequestTests, NotDoneMeansNoBundleYet)
{
    LoopbackHttpServer::Response slow = Serve(webFile);
    // Small pieces with a pause after each keep the transfer running while the checks below are
    // made. No frame is run in this test.
    slow.chunkSize = 1000;
    slow.chunkDelaySeconds = 0.05;
    LoopbackHttpServer server(slow);
    WWW* request = Get(server.URL("/slow"));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(GetAssetBundleFromWebRequest(*request), nullptr);
    EXPECT_LT(request->GetDownloadProgress(), 1.0f);
    // Giving up a running request aborts it without waiting for the rest.
    const auto start = std::chrono::steady_clock::now();
    request->Release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WebRequestTests, BadResponsesFailTheRequestCleanly)
{
    // A well-formed web file whose only file has another name: the download succeeds and the
    // failure shows only when the bundle is loaded.
    const std::vector<uint8_t> notABundle = PackFiles({{"level.assets", bundleFile}}, true);
    struct Case
    {
        const char* what;
        LoopbackHttpServer::Response response;
        bool hasStream;
        bool transferError;        // the request's own error (the transfer or the status)
        const char* downloadError; // else the web stream's, followed by the URL ("" for none)
        const char* logged;        // what loading the bundle reports ("" for nothing)
        bool bundle = false;       // the web file itself arrived whole
    };
    LoopbackHttpServer::Response truncated = Serve(webFile), lyingShort = Serve(webFile),
                                 lyingLong = Serve(webFile), text = Serve(Bytes("<html>not found</html>")),
                                 wrongNames = Serve(notABundle);
    // Half the body is sent, and the transfer itself is expected to fail. In the next case the
    // announced half arrives in full, so the transfer succeeds and the web stream finds the fault.
    truncated.sendLimit = webFile.size() / 2;
    lyingShort.announcedLength = int64_t(webFile.size() / 2); // the client stops there
    // The whole web file arrives, but the transfer still expects 5000 bytes more. The request
    // therefore has an error and yet gives a usable bundle, the one case here with both.
    lyingLong.announcedLength = int64_t(webFile.size()) + 5000;
    text.status = 404;
    const Case cases[] = {
        {"truncated", truncated, true, true, "", ""},
        {"length shorter than the file", lyingShort, true, false, "Bad file length.", ""},
        {"length longer than the file", lyingLong, true, true, "", "", true},
        {"not a web file, refused", text, false, true, "", ""},
        {"no bundle in the web file", wrongNames, true, false, "",
         "The vantu3d file is not a valid asset bundle."},
    };
    for (const Case& c : cases)
    {
        LoopbackHttpServer server(c.response);
        const std::string url = server.URL("/bad");
        WWW* request = Get(url);
        ASSERT_TRUE(RunFramesUntilDone(*request)) << c.what;
        EXPECT_EQ(request->GetWebStream() != nullptr, c.hasStream) << c.what;
        if (c.transferError)
            EXPECT_NE(ErrorOf(*request), "") << c.what;
        else
        {
            // The request reports only its own errors; the web stream's is the base's answer.
            EXPECT_EQ(ErrorOf(*request), "") << c.what;
            // The qualified name bypasses the platform class's override and calls the base's
            // version directly.
            const char* streamError = request->WWW::GetError();
            EXPECT_EQ(streamError ? std::string(streamError) : std::string(),
                      *c.downloadError ? std::string(c.downloadError) + " URL: " + url : std::string())
                << c.what;
        }
        // Dropping what the download logged leaves only the messages of the bundle load to
        // compare.
        log.Clear();
        AssetBundle* bundle = GetAssetBundleFromWebRequest(*request);
        EXPECT_EQ(bundle != nullptr, c.bundle) << c.what;
        const std::vector<std::string> logged = FirstLines(log.Take());
        EXPECT_EQ(logged, *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{})
            << c.what;
        if (bundle)
            bundle->Unload(true);
        // Holds for failed loads as well: a refused bundle must not leave its file registered, or
        // the next case would meet it.
        EXPECT_FALSE(manager->IsFileOpen(kBundleFile)) << c.what;
        request->Release();
    }
}

// ----- through the web player cache -----

namespace
{
struct CachedWebRequestTests : WebRequestTests
{
    void SetUp() override
    {
        WebRequestTests::SetUp();
        // The root must be set before the manager starts, since Initialize creates the cache below
        // the root that is current then.
        Platform::SetUserDomainRoot(home.Path());
        // The process's cache, started again below the temporary root.
        GetWebCacheManager().Initialize();
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the root stops pointing at the temporary folder
        // while that folder's object still exists.
        Platform::SetUserDomainRoot("");
        WebRequestTests::TearDown();
    }
    TempFolder home;
};
} // namespace

TEST_F(CachedWebRequestTests, CachedRequestCommitsItsFilesAndLoadsTheBundleFromThem)
{
    LoopbackHttpServer server(Serve(webFile));
    const std::string url = server.URL("/bundles/heroes.vantu3d");
    // The folder name is a hash of the URL's last part and the version, here "heroes.vantu3d@3",
    // so the server's address and port do not affect it.
    const std::string folder = GetWebCacheRoot() + "/Shared/" + WebCache::GetFolderName(url, 3);
    for (const bool unloadAll : {true, false})
    {
        WWW* request = GetCached(url, 3);
        EXPECT_EQ(request->GetKind(), kWebRequestCached);
        ASSERT_TRUE(RunFramesUntilDone(*request));
        EXPECT_EQ(ErrorOf(*request), "");
        ASSERT_NE(request->GetWebStream(), nullptr);
        EXPECT_EQ(request->GetWebStream()->GetStream()->GetKind(), kFileStreamCompressedDiskCache);

        // The files went into the cache (the second run replaces the first folder).
        EXPECT_EQ(FirstLines(log.Take()), std::vector<std::string>{url + " cached to " + folder});
        // The web file is compressed, but the cached file has the size of the original: the cache
        // holds unpacked files.
        EXPECT_EQ(std::filesystem::file_size(folder + "/" + kBundleFile), bundleFile.size());
        EXPECT_TRUE(std::filesystem::exists(folder + "/__info"));
        // A lock file marks a folder in use, so a committed one must not keep it. The temporary
        // folder the download was written to must be gone too.
        EXPECT_FALSE(std::filesystem::exists(folder + "/__lock"));
        EXPECT_TRUE(std::filesystem::is_empty(GetWebCacheRoot() + "/Temp"));
        const std::vector<WebCacheEntry> entries = GetWebCacheManager().GetCurrentCache().GetEntries();
        // Still one entry after the second run, and the bytes used equal its size: the replaced
        // folder must leave the accounting, or the total would count it twice.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].path, folder);
        EXPECT_EQ(GetWebCacheManager().GetCurrentCache().GetBytesUsed(), int64_t(entries[0].size));

        LoadCheckAndUnload(*request, unloadAll);
        request->Release();
    }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(CachedWebRequestTests, CachedRequestWhoseFolderIsGoneReportsIt)
{
    LoopbackHttpServer server(Serve(webFile));
    const std::string url = server.URL("/heroes");
    WWW* request = GetCached(url, 0);
    ASSERT_TRUE(RunFramesUntilDone(*request));
    // The web stream has to be finished before the folder is changed, so that the file removed
    // below is already committed.
    request->WaitForWebStream();
    const std::string folder = GetWebCacheRoot() + "/Shared/" + WebCache::GetFolderName(url, 0);
    // The bundle's own file stays, yet the load must fail as a whole: no bundle is returned and
    // CAB-heroes is not left open either.
    std::filesystem::remove(folder + "/CAB-extra");
    log.Clear();
    EXPECT_EQ(GetAssetBundleFromWebRequest(*request), nullptr);
    EXPECT_EQ(FirstLines(log.Take()),
              std::vector<std::string>{"Couldn't read the cached file '" + folder + "/CAB-extra'."});
    EXPECT_FALSE(manager->IsFileOpen(kBundleFile));
    request->Release();
}

TEST(ScriptWebRequestTests, OnlyHttpUrlsCarryTheEngineVersion)
{
    struct Case
    {
        const char* url;
        bool carries;
    } cases[] = {
        {"http://127.0.0.1/x", true},
        {"https://example.invalid/", true},
        {"httpx", true},
        {"http", true},
        {"htt", false},
        {"file:///tmp/x", false},
        {"HTTP://127.0.0.1/", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        // Made anew for each URL because the call changes the map. Its keys are case-sensitive, so
        // both spellings can be present at once.
        WWW::Headers headers = {{"X-Vantu-Version", "script"}, {"x-vantu-version", "lower"}, {"X-Other", "1"}};
        ApplyVersionHeader(c.url, headers);
        EXPECT_EQ(headers["X-Vantu-Version"], c.carries ? "4.5.4p2" : "script") << c.url;
        // The script's header of that name in another case goes too.
        EXPECT_EQ(headers.count("x-vantu-version"), c.carries ? 0u : 1u) << c.url;
        // Of three headers one is overwritten, the lower-case one is removed and X-Other stays,
        // which leaves two. Without the version all three are untouched.
        EXPECT_EQ(headers.size(), c.carries ? 2u : 3u) << c.url;
    }
}

// The rate is taken over at least a tenth of a second: right after the start 100 of 300 bytes
// leave 0.2 s.
TEST(ScriptWebRequestTests, TheRemainingTimeFollowsTheRateSinceTheStart)
{
    const double now = Platform::GetTimeSinceStartup();
    // 100 bytes in the minimum 0.1 s are 1000 bytes per second, and 200 remain: 0.2 s. The
    // tolerance can be tiny because the minimum replaces the real elapsed time.
    EXPECT_NEAR(EstimateRemainingTime(100, 300, now), 0.2, 1e-9);
    // 100 bytes in 10 s are 10 bytes per second, so the other 200 take 20 s. The clock moves on
    // between the two calls, hence the wider tolerance.
    EXPECT_NEAR(EstimateRemainingTime(100, 300, now - 10), 20.0, 0.1);
    EXPECT_EQ(EstimateRemainingTime(300, 300, now - 1), 0.0);
    // More bytes than expected give zero, not a negative time.
    EXPECT_EQ(EstimateRemainingTime(400, 300, now - 1), 0.0);
}

TEST(ScriptWebRequestTests, WithoutAPlatformFactoryNoRequestIsMade)
{
    LogCapture log;
    // The precondition of the test: a factory left installed by an earlier test would make the
    // next call create a request.
    ASSERT_EQ(GetWWWFactory(), nullptr);
    EXPECT_EQ(WWW::Create("http://127.0.0.1/x", nullptr, 0, {}, false, 0, 0), nullptr);
    EXPECT_EQ(log.Take().size(), 1u);
    // With a factory present, the second refusal can only be due to the null URL.
    InstallPlatformWWW();
    EXPECT_EQ(WWW::Create(nullptr, nullptr, 0, {}, false, 0, 0), nullptr);
    EXPECT_EQ(log.Take().size(), 1u);
    RemovePlatformWWW();
}

TEST(ScriptWebRequestTests, RefusedStatusesAreErrorsWithTheServersText)
{
    LoopbackHttpServer::Response response;
    response.status = 404;
    response.body = "gone";
    LoopbackHttpServer server(response);
    InstallPlatformWWW();
    WWW* request = WWW::Create(server.URL("/missing").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_NE(request, nullptr);
    // Only the transfer is awaited, so the queue is run without UpdateWebFileDownloads, which
    // RunFramesUntilDone needs for web files.
    while (!request->IsTransferDone())
        if (Platform::WaitForMainThreadCalls(10))
            Platform::RunMainThreadCalls();
    ASSERT_TRUE(request->IsDone());
    const std::string error = ErrorOf(*request);
    // Only the status and separator are compared; the full text is printed if they differ.
    EXPECT_EQ(error.rfind("404: ", 0), 0u) << error;
    // The delegate stops at the refused status: no finish follows and the request stays done.
    EXPECT_TRUE(request->IsDataReady());
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_EQ(request->GetTimeRemaining(), 0.0);
    // No fixture cleans up here, so the test releases the request, removes the factory and empties
    // the queue itself, in the order the fixture's TearDown follows.
    request->Release();
    RemovePlatformWWW();
    Platform::ClearMainThreadCalls();
}
