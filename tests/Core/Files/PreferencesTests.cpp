#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/Files/TempFolder.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Files/Preferences.h"
#include "Runtime/Core/Files/WholeFile.h"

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

// A file's bytes ("" when it cannot be read).
std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(bytes, path);
    return bytes;
}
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

// The file's layout, which earlier files and other readers of it keep: records in key order,
// integers and a float's bits in decimal.
TEST_F(PreferencesFixture, TheFileHoldsOneRecordPerKeyInKeyOrder)
{
    Platform::SetPreferenceInt("b", -7);
    Platform::SetPreferenceFloat("c", 1.0f);
    Platform::SetPreferenceString("a", "xy\n");
    Platform::SetPreferenceInt("d", INT32_MIN);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(ReadBytes(Platform::GetUserDefaultsFilePath()),
              "VantuUserDefaults 1\nS 1 3\naxy\n\nI 1 -7\nb\nF 1 1065353216\nc\nI 1 -2147483648\nd\n");
}

// A damaged record costs that record only: every record before it and from the next well-formed
// record on is kept, and the report names where the damage was.
TEST_F(PreferencesFixture, DamagedRecordsCostOnlyThemselves)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    std::filesystem::create_directories(temp / "Library/Preferences");
    const std::string header = "VantuUserDefaults 1\n", coins = "I 5 777\nCoins\n",
                      plays = "I 13 5\nGamePlayCount\n", name = "S 4 3\nNamex\ny\n",
                      real = "F 1 1065353216\nZ\n";
    const std::string good = header + coins + plays + name + real;
    struct Case
    {
        const char* what;
        std::string contents;
        Platform::UserDefaultsStatus status;
        const char* kept; // C coins, P plays, N name, Z the float
        const char* report;
    } cases[] = {
        {"a key length one too long", header + coins + "I 14 5\nGamePlayCount\n" + name + real,
         Platform::kUserDefaultsDamaged, "CNZ", "after the record of \"Coins\""},
        {"the last byte cut", good.substr(0, good.size() - 1), Platform::kUserDefaultsDamaged, "CPN",
         "after the record of \"Name\""},
        {"a string of a huge length", header + coins + "S 1 99999999999999\nq\n" + plays + name + real,
         Platform::kUserDefaultsDamaged, "CPNZ", "offset 34"},
        {"16 MB of zeros after the records", good + std::string(16 << 20, '\0'),
         Platform::kUserDefaultsDamaged, "CPNZ", "what follows its first 16 MB was dropped"},
        {"an integer beyond 32 bits", header + "I 1 99999999999\nq\n" + coins + plays + name + real,
         Platform::kUserDefaultsDamaged, "CPNZ", "before the first record"},
        {"an unknown kind", header + coins + plays + "X 1 1\nab\n" + name + real,
         Platform::kUserDefaultsDamaged, "CPNZ", "the other records are kept"},
        {"a damaged first line of a record", header + coins + "I 1x 5\nq\n" + plays + name + real,
         Platform::kUserDefaultsDamaged, "CPNZ", "after the record of \"Coins\""},
        {"an empty file", "", Platform::kUserDefaultsCorrupt, "",
         "the file is empty; the preferences start empty"},
        {"not a preferences file", "not a preferences file", Platform::kUserDefaultsCorrupt, "",
         "the preferences start empty"},
        {"a newer version", "VantuUserDefaults 2\n" + coins, Platform::kUserDefaultsCorrupt, "",
         "not a preferences"},
    };
    for (const Case& item : cases)
    {
        TempFolder::Touch(path, item.contents);
        EXPECT_EQ(Platform::LoadUserDefaults(), item.status) << item.what;
        const std::string kept = item.kept;
        EXPECT_EQ(Platform::GetPreferenceInt("Coins", 50), kept.find('C') != std::string::npos ? 777 : 50)
            << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", 0), kept.find('P') != std::string::npos ? 5 : 0)
            << item.what;
        EXPECT_EQ(Platform::GetPreferenceString("Name", "-"),
                  kept.find('N') != std::string::npos ? "x\ny" : "-")
            << item.what;
        EXPECT_EQ(Platform::GetPreferenceFloat("Z", 0.0f), kept.find('Z') != std::string::npos ? 1.0f : 0.0f)
            << item.what;
        const std::string report = Platform::GetUserDefaultsLoadReport();
        EXPECT_NE(report.find(item.report), std::string::npos) << item.what << ": " << report;
        EXPECT_EQ(report.find("The preferences file " + path + " is damaged: "), 0u)
            << item.what << ": " << report;
        // One report a load, whichever reader asks first.
        EXPECT_EQ(Platform::TakeUserDefaultsLoadReport(), report) << item.what;
        EXPECT_EQ(Platform::TakeUserDefaultsLoadReport(), "") << item.what;
    }
    TempFolder::Touch(path, good);
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetUserDefaultsLoadReport(), "");
    EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", 0), 5);
}

// The file a write replaces is kept as the backup; a damaged or unreadable main file takes the
// values of the keys it lacks from there.
TEST_F(PreferencesFixture, ADamagedFileTakesWhatItLacksFromTheBackup)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    Platform::SetPreferenceInt("Coins", 777);
    Platform::SetPreferenceInt("Stage", 2);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_FALSE(std::filesystem::exists(path + ".backup")) << "the first write replaces no file";
    Platform::SetPreferenceInt("Coins", 778);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(ReadBytes(path + ".backup"), "VantuUserDefaults 1\nI 5 777\nCoins\nI 5 2\nStage\n");

    struct Case
    {
        const char* what;
        std::function<void()> damage;
        Platform::UserDefaultsStatus status;
        int coins;
    } cases[] = {
        {"an empty file", [&] { TempFolder::Touch(path, ""); }, Platform::kUserDefaultsCorrupt, 777},
        {"a damaged record",
         [&] { TempFolder::Touch(path, "VantuUserDefaults 1\nI 5 778\nCoins\nI 9 2\nStage\n"); },
         Platform::kUserDefaultsDamaged, 778},
        {"a folder in its place",
         [&] { std::filesystem::remove(path), std::filesystem::create_directory(path); },
         Platform::kUserDefaultsIOError, 777},
    };
    for (const Case& item : cases)
    {
        std::filesystem::remove_all(path);
        item.damage();
        EXPECT_EQ(Platform::LoadUserDefaults(), item.status) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Coins", 50), item.coins) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Stage", 0), 2) << item.what;
        EXPECT_NE(Platform::GetUserDefaultsLoadReport().find("taken from the backup " + path + ".backup"),
                  std::string::npos)
            << item.what << ": " << Platform::GetUserDefaultsLoadReport();
    }
    // The damaged file goes aside at the next write; the backup, the last good file, stays.
    std::filesystem::remove_all(path);
    TempFolder::Touch(path, "");
    ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsCorrupt);
    Platform::SetPreferenceInt("Stage", 3);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(ReadBytes(path + ".backup"), "VantuUserDefaults 1\nI 5 777\nCoins\nI 5 2\nStage\n");
    EXPECT_EQ(ReadBytes(path), "VantuUserDefaults 1\nI 5 777\nCoins\nI 5 3\nStage\n");
}

// The writer never replaces a good file with one its reader would cut: the write is refused and
// the change stays in memory.
TEST_F(PreferencesFixture, AFileLargerThanTheReaderTakesIsNeverWritten)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    Platform::SetPreferenceInt("Coins", 777);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    const std::string good = ReadBytes(path);
    Platform::SetPreferenceString("huge", std::string(Platform::kMaxUserDefaultsFileSize, 'x'));
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsTooLarge);
    EXPECT_EQ(ReadBytes(path), good);
    Platform::RemovePreference("huge");
    Platform::SetPreferenceInt("Coins", 778);
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetPreferenceInt("Coins", 0), 778);
}

TEST_F(PreferencesFixture, NoWritableLibraryFolderIsAnError)
{
    TempFolder::Touch(temp / "Library"); // a file where the folder should be
    Platform::SetPreferenceInt("a", 1);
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

// A file that could not be read is never replaced by an empty one: a run that changes nothing
// leaves it as it was, and the first write keeps it aside.
TEST_F(PreferencesFixture, UnreadableFilesAreKeptUntilAChangeAndThenKeptAside)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    ASSERT_EQ(mkdir((temp / "Library").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((temp / "Library/Preferences").c_str(), 0755), 0);
    const std::string oversized = "VantuUserDefaults 1\n" + std::string((16 << 20) + 1, 'x');
    const std::string unreadable = "VantuUserDefaults 1\nS 1 999\nab\n";
    struct Case
    {
        const char* what;
        std::string contents;
        Platform::UserDefaultsStatus status;
    } cases[] = {
        {"damaged", unreadable, Platform::kUserDefaultsDamaged},
        {"a newer version", "VantuUserDefaults 2\nI 1 7\nq\n", Platform::kUserDefaultsCorrupt},
        {"over 16 MB", oversized, Platform::kUserDefaultsDamaged},
    };
    for (const Case& item : cases)
    {
        std::filesystem::remove(path + ".damaged");
        TempFolder::Touch(path, item.contents);
        EXPECT_EQ(Platform::LoadUserDefaults(), item.status) << item.what;
        EXPECT_EQ(Platform::GetPreferenceString("a", "none"), "none") << item.what;
        EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK) << item.what;
        EXPECT_TRUE(ReadBytes(path) == item.contents) << item.what << ": rewritten with no change";
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged")) << item.what;

        Platform::SetPreferenceString("a", "b");
        EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK) << item.what;
        EXPECT_TRUE(ReadBytes(path + ".damaged") == item.contents) << item.what << ": not kept aside";
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK) << item.what;
        EXPECT_EQ(Platform::GetPreferenceString("a", "none"), "b") << item.what;
    }
    // An earlier file kept aside is not overwritten by the next one.
    TempFolder::Touch(path, "second damage");
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsCorrupt);
    Platform::SetPreferenceInt("n", 1);
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_TRUE(ReadBytes(path + ".damaged") == oversized);
    EXPECT_EQ(ReadBytes(path + ".damaged.1"), "second damage");
}

// A damaged file stays at the path until its repaired copy has replaced it: a write that is cut
// off (the process killed as it passes the file size limit) or fails (a full disk, here the same
// limit with its signal ignored) leaves it there, and the next start reads it as before. Each runs
// in a child process, which keeps the limit and the signal's handling to itself.
TEST_F(PreferencesFixture, ADamagedFileStaysUntilItsRepairedCopyIsInPlace)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    Platform::SetPreferenceInt("Coins", 777);
    Platform::SetPreferenceInt("Stage", 1);
    Platform::SetPreferenceString("Name", std::string(4096, 'n'));
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    Platform::SetPreferenceInt("Coins", 778);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    const std::string backup = ReadBytes(path + ".backup");
    // One record's kind letter spoilt: that record is dropped, the backup gives its value.
    std::string damaged = ReadBytes(path);
    const size_t record = damaged.find("I 5 1\nStage\n");
    ASSERT_NE(record, std::string::npos);
    damaged[record] = 'Q';

    auto limitFileSize = []
    {
        const rlimit noCore = {0, 0}, small = {1024, 1024};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);
    };
    struct Case
    {
        const char* what;
        bool killed;
    } cases[] = {{"killed during the write", true}, {"a write that fails", false}};
    for (const Case& item : cases)
    {
        std::filesystem::remove(path + ".damaged");
        TempFolder::Touch(path, damaged);
        ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsDamaged) << item.what;
        Platform::SetPreferenceInt("Stage", 2);
        if (item.killed)
            EXPECT_EXIT(
                {
                    limitFileSize();
                    Platform::SynchronizeUserDefaults();
                    _exit(0);
                },
                ::testing::KilledBySignal(SIGXFSZ), "")
                << item.what;
        else
            EXPECT_EXIT(
                {
                    signal(SIGXFSZ, SIG_IGN);
                    limitFileSize();
                    _exit(Platform::SynchronizeUserDefaults() == Platform::kUserDefaultsIOError ? 3 : 4);
                },
                ::testing::ExitedWithCode(3), "")
                << item.what;
        EXPECT_TRUE(ReadBytes(path) == damaged) << item.what << ": the damaged file is not in place";
        EXPECT_TRUE(ReadBytes(path + ".backup") == backup) << item.what << ": the backup changed";
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsDamaged) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Coins", 0), 778) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Stage", 0), 1) << item.what;
    }
    // A write that completes keeps the damaged file aside and the backup as it was.
    Platform::SetPreferenceInt("Stage", 2);
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_TRUE(ReadBytes(path + ".damaged") == damaged);
    EXPECT_TRUE(ReadBytes(path + ".backup") == backup);
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_EQ(Platform::GetPreferenceInt("Stage", 0), 2);
}

// A missing file beside a backup or a copy kept aside (what a write cut off by an earlier version
// left) was lost, not never written: the newest of them is read in its place, with one report,
// and the backup survives the next write.
TEST_F(PreferencesFixture, AMissingFileIsReadFromWhatWasKeptOfIt)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    std::filesystem::create_directories(temp / "Library/Preferences");
    const std::string header = "VantuUserDefaults 1\n";
    const std::string backup = header + "I 5 777\nCoins\nI 5 1\nStage\n";
    // The copy kept aside is newer: coins 778 and a record spoilt, its stage from the backup.
    const std::string kept = header + "I 5 778\nCoins\nQ 5 1\nStage\nI 4 3\nLand\n";
    const std::string reportBackup = "is missing: 2 value(s) were taken from the backup " + path + ".backup",
                      reportCopy =
                          "is missing: 2 value(s) were taken from the copy kept aside " + path + ".damaged.1";
    struct Case
    {
        const char* what;
        bool withBackup, withCopy, copyOlder;
        int coins, stage, land;
        std::string report;
    } cases[] = {
        {"a backup", true, false, false, 777, 1, 0, reportBackup},
        {"a kept copy", false, true, false, 778, 0, 3, reportCopy},
        {"both", true, true, false, 778, 1, 3, reportCopy + " and 1 from the backup " + path + ".backup"},
        {"a backup newer than the kept copy", true, true, true, 777, 1, 0, reportBackup},
        {"neither", false, false, false, 50, 0, 0, ""},
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const Case& item : cases)
    {
        for (const auto& entry : std::filesystem::directory_iterator(temp / "Library/Preferences"))
            std::filesystem::remove(entry.path());
        if (item.withBackup)
        {
            TempFolder::Touch(path + ".backup", backup);
            std::filesystem::last_write_time(path + ".backup",
                                             now - std::chrono::hours(item.copyOlder ? 1 : 2));
        }
        if (item.withCopy)
        {
            // The newest copy is the one read.
            TempFolder::Touch(path + ".damaged", header + "I 5 1\nCoins\n");
            TempFolder::Touch(path + ".damaged.1", kept);
            std::filesystem::last_write_time(path + ".damaged.1",
                                             now - std::chrono::hours(item.copyOlder ? 2 : 1));
        }
        const Platform::UserDefaultsStatus status = Platform::LoadUserDefaults();
        EXPECT_EQ(status, item.report.empty() ? Platform::kUserDefaultsOK : Platform::kUserDefaultsRecovered)
            << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Coins", 50), item.coins) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Stage", 0), item.stage) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Land", 0), item.land) << item.what;
        const std::string report = Platform::TakeUserDefaultsLoadReport();
        if (item.report.empty())
            EXPECT_EQ(report, "") << item.what;
        else
            EXPECT_EQ(report, "The preferences file " + path + " " + item.report) << item.what;
        // The first write puts the main file back and leaves the backup, the last good file, alone.
        Platform::SetPreferenceInt("Land", 4);
        ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK) << item.what;
        EXPECT_EQ(ReadBytes(path + ".backup"), item.withBackup ? backup : "") << item.what;
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK) << item.what;
        EXPECT_EQ(Platform::GetPreferenceInt("Coins", 50), item.coins) << item.what;
    }
}

// A file damaged at every start is kept aside every time, but only the newest copies stay: with a
// hundred copies already there the write still succeeds and the oldest are deleted.
TEST_F(PreferencesFixture, OnlyTheNewestDamagedCopiesAreKept)
{
    const std::string path = Platform::GetUserDefaultsFilePath();
    std::filesystem::create_directories(temp / "Library/Preferences");
    TempFolder::Touch(path + ".damaged", "copy 0");
    for (int number = 1; number < 100; ++number)
        TempFolder::Touch(path + ".damaged." + std::to_string(number), "copy " + std::to_string(number));
    TempFolder::Touch(path + ".damaged.x", "not a copy");
    for (int start = 0; start < 2; ++start)
    {
        TempFolder::Touch(path, "damage " + std::to_string(start));
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsCorrupt);
        Platform::SetPreferenceInt("n", start);
        ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK) << "start " << start;
        EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
        EXPECT_EQ(Platform::GetPreferenceInt("n", -1), start);
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "Library/Preferences"))
        if (entry.path().filename().string().starts_with("UserDefaults.damaged"))
            kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    const std::vector<std::string> expected = {"UserDefaults.damaged.100", "UserDefaults.damaged.101",
                                               "UserDefaults.damaged.97",  "UserDefaults.damaged.98",
                                               "UserDefaults.damaged.99",  "UserDefaults.damaged.x"};
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(ReadBytes(path + ".damaged.101"), "damage 1");
    EXPECT_EQ(ReadBytes(path + ".damaged.97"), "copy 97");
}

TEST_F(PreferencesFixture, OnlyChangesAreWritten)
{
    Platform::SetPreferenceString("a", "b");
    ASSERT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    const std::string path = Platform::GetUserDefaultsFilePath();
    ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    // Every write replaces the file with a new one.
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    Platform::SetPreferenceString("a", "b"); // the value it already holds
    Platform::RemovePreference("missing");
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    Platform::RemovePreference("a");
    EXPECT_EQ(Platform::SynchronizeUserDefaults(), Platform::kUserDefaultsOK);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a removal is a change";
    EXPECT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
    EXPECT_TRUE(Platform::GetPreferenceKind("a") == Platform::kPreferenceNone);
}
