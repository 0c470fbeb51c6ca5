/*
 * Checks how log messages become console lines, log types and callback calls. A console hook
 * formats each line into a shared list, so most tests compare exact text there and not on standard
 * output. The hook, the callbacks and the preprocess hook are global: the fixture installs the
 * first before each test and removes all three afterwards. Tests that record callbacks clear that
 * list themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct CapturedLine
{
    int kind;
    std::string text;
};
std::vector<CapturedLine> g_Lines;
// What the hook returns: with 0 the line stays off standard output, with 1 it is written there as
// well.
int g_HookResult = 0;

int CapturingHook(int kind, const char* format, va_list args)
{
    char buffer[8192];
    // Cuts the line to 8191 characters and a terminator, which is ample for the longest text used
    // here.
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Lines.push_back({kind, buffer});
    return g_HookResult;
}

struct LogFixture : ::testing::Test
{
    void SetUp() override
    {
        g_Lines.clear();
        g_HookResult = 0;
        SetConsolePrintHook(CapturingHook);
    }
    void TearDown() override
    {
        SetConsolePrintHook(nullptr);
        SetLogCallback(nullptr, false);
        SetLogPreprocessHook(nullptr);
    }
};
} // namespace

TEST_F(LogFixture, ReportAlwaysUsesTwoLineForms)
{
    ReportLogMessage("Couldn't load physics", 0, "", 315, LogModeError, 0, 0);
    ReportLogMessage("boom", 7, "", 12, LogModeError, 0, 0);
    ASSERT_EQ(g_Lines.size(), 2u);
    // Even a message of one line gets the form with the location on a line of its own. The error
    // number appears only when it isn't 0, as in the second message.
    EXPECT_EQ(g_Lines[0].text, "Couldn't load physics\n \n(Filename:  Line: 315)\n\n");
    EXPECT_EQ(g_Lines[1].text, "boom\n \n(Error: 7 Filename:  Line: 12)\n\n");
}

TEST_F(LogFixture, PrintWithoutStackTracesPicksFormatByLineFeed)
{
    PrintLogMessage("one", nullptr, nullptr, 0, "f.cpp", 3, LogModeError, 0, 0);
    PrintLogMessage("two\nlines", nullptr, nullptr, 0, "f.cpp", 4, LogModeError, 0, 0);
    PrintLogMessage("err", nullptr, nullptr, 5, "f.cpp", 6, LogModeError, 0, 0);
    ASSERT_EQ(g_Lines.size(), 3u);
    // A message without a line feed keeps its location on the same line; one that contains a line
    // feed gets it on a separate line, followed by a blank one.
    EXPECT_EQ(g_Lines[0].text, "one (Filename: f.cpp Line: 3)\n");
    EXPECT_EQ(g_Lines[1].text, "two\nlines \n(Filename: f.cpp Line: 4)\n\n");
    EXPECT_EQ(g_Lines[2].text, "err (Error: 5 Filename: f.cpp Line: 6)\n");
}

TEST(LogModes, TypeAndConsoleKind)
{
    // The console kind can't be worked out from the log type: 0x804 and 0x4100 are both errors but
    // have kinds 3 and 0. Adding 0x40 to 0x4 turns a log into an error and leaves the kind at 3.
    struct Case
    {
        uint32_t mode;
        LogType type;
        int kind;
    } cases[] = {
        {0x804, LogType_Error, 3},   {0x20104, LogType_Exception, 3}, {0x4200, LogType_Warning, 2},
        {0x4100, LogType_Error, 0},  {0x1, LogType_Error, 0},         {0x2, LogType_Assert, 1},
        {0x4, LogType_Log, 3},       {0x4400, LogType_Log, 3},        {0x8011, LogType_Error, 0},
        {0x40001, LogType_Error, 0}, {0x44, LogType_Error, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(ConsoleKindFromMode(c.mode), c.kind) << std::hex << c.mode;
    }
}

namespace
{
std::vector<std::string> g_Callbacks;
void LoggingCallback(const std::string& message, const std::string&, LogType)
{
    g_Callbacks.push_back(message);
    // Logging from inside the callback would call it again without end if the log didn't guard
    // against re-entry.
    ReportLogMessage("inner", 0, "", 1, LogModeError, 0, 0);
}
void RecordingCallback(const std::string& message, const std::string&, LogType) { g_Callbacks.push_back(message); }
} // namespace

TEST_F(LogFixture, CallbackThatLogsIsNotReentered)
{
    g_Callbacks.clear();
    SetLogCallback(LoggingCallback, true);
    ReportLogMessage("outer", 0, "", 1, LogModeError, 0, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0], "outer");
    // The inner message is not only kept from the callback, it doesn't reach the console hook
    // either.
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].text.rfind("outer", 0), 0u);
}

TEST_F(LogFixture, UnthreadedCallbackSkipsWorkerThreadsButStillPrints)
{
    g_Callbacks.clear();
    SetLogCallback(RecordingCallback, false);
    Thread worker;
    worker.Run([](void*) -> void* {
        ReportLogMessage("from worker", 0, "", 1, LogModeLog, 0, 0);
        return nullptr;
    }, nullptr);
    worker.WaitForExit();
    EXPECT_TRUE(g_Callbacks.empty());
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].kind, 3);
}

static void OtherRecordingCallback(const std::string& message, const std::string&, LogType)
{
    g_Callbacks.push_back("other: " + message);
}

// Several callbacks run in the order they were installed; the list goes at release, and a
// second release finds none.
TEST_F(LogFixture, CallbackListRunsEachCallbackUntilReleased)
{
    g_Callbacks.clear();
    // Drops a list that an earlier test may have left, so that the next call is sure to find none.
    // The argument comes back when there is no list, and 0 when there was one to release.
    ReleaseLogCallbacks(0);
    EXPECT_EQ(ReleaseLogCallbacks(7), 7) << "no list yet";
    SetLogCallback(RecordingCallback, false);
    SetLogCallback(OtherRecordingCallback, false);
    SetLogCallback(RecordingCallback, true); // installed again: still once
    ReportLogMessage("one", 0, "", 1, LogModeLog, 0, 0);
    // Installing the first callback again neither repeats it nor moves it behind the other one.
    EXPECT_EQ(g_Callbacks, (std::vector<std::string>{"one", "other: one"}));
    SetLogCallback(nullptr, false);
    ReportLogMessage("two", 0, "", 1, LogModeLog, 0, 0);
    EXPECT_EQ(g_Callbacks.size(), 2u) << "null removes every callback";
    EXPECT_EQ(ReleaseLogCallbacks(7), 0) << "the emptied list is still there";
    EXPECT_EQ(ReleaseLogCallbacks(7), 7);
}

TEST_F(LogFixture, HookReturningOneAlsoWritesToStandardOutput)
{
    g_HookResult = 1;
    testing::internal::CaptureStdout();
    PrintConsole("hello %d\n", 5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "hello 5\n");
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].kind, kConsoleKindPlain);
}

TEST_F(LogFixture, HookReturningZeroSuppressesOutput)
{
    testing::internal::CaptureStdout();
    ReportLogMessage("quiet", 0, "", 1, LogModeLog, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LogFixture, PreprocessHookRewritesFileAndLine)
{
    SetLogPreprocessHook([](const char*, std::string&, std::string& console, int32_t, std::string& file,
                            int32_t& line, uint32_t, int32_t) {
        file = "hooked.cs";
        line = 99;
        console = "at Frame()";
    });
    ReportLogMessage("msg", 0, "orig", 1, LogModeError, 0, 0);
    ASSERT_EQ(g_Lines.size(), 1u);
    // The console text from the hook goes between the message and the location, and the location
    // shows the file and line the hook put in.
    EXPECT_EQ(g_Lines[0].text, "msg\nat Frame() \n(Filename: hooked.cs Line: 99)\n\n");
}

TEST_F(LogFixture, PrintConsoleLinesSplitsAndCuts)
{
    PrintConsoleLines("\n\nabc\r\n\r\ndef", -1);
    ASSERT_EQ(g_Lines.size(), 2u);
    // Empty lines are skipped, whether they end in a line feed or in a carriage return and line
    // feed, and the carriage return after abc is dropped.
    EXPECT_EQ(g_Lines[0].text, "abc\n");
    EXPECT_EQ(g_Lines[1].text, "def\n");

    g_Lines.clear();
    std::string longLine(3000, 'x');
    PrintConsoleLines(longLine.c_str(), -1);
    ASSERT_EQ(g_Lines.size(), 3u);
    // Each piece holds up to 1023 characters plus a line feed: 3000 is 1023 + 1023 + 954, which
    // makes sizes of 1024, 1024 and 955.
    EXPECT_EQ(g_Lines[0].text.size(), 1024u);
    EXPECT_EQ(g_Lines[1].text.size(), 1024u);
    EXPECT_EQ(g_Lines[2].text.size(), 955u);
}
