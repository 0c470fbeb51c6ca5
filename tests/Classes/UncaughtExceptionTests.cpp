#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/VantuAppController.h"
#include "Platform/Foundation/UncaughtException.h"

namespace
{
std::vector<std::string> g_Seen;

void Throw()
{
    throw std::runtime_error("escaped");
}
void (*volatile g_Throw)() = Throw;

// A C++ exception that nothing catches ends in std::terminate.
void EscapeException() noexcept
{
    g_Throw();
}

void EarlierHandler(const Platform::Exception& exception)
{
    g_Seen.push_back(exception.name + "/" + exception.reason);
}

// Installs the controller's handler over a handler of the test's; restores the one before.
struct UncaughtExceptionTest : ::testing::Test
{
    void SetUp() override
    {
        saved = Platform::GetUncaughtExceptionHandler();
        g_Seen.clear();
        Platform::SetUncaughtExceptionHandler(EarlierHandler);
        InstallUncaughtExceptionHandler();
    }
    void TearDown() override { Platform::SetUncaughtExceptionHandler(saved); }
    Platform::UncaughtExceptionHandler saved = nullptr;
};
} // namespace

TEST_F(UncaughtExceptionTest, TheHandlerLogsTheExceptionThenCallsTheEarlierHandler)
{
    EXPECT_EQ(Platform::GetUncaughtExceptionHandler(), &HandleUncaughtException);
    testing::internal::CaptureStderr();
    Platform::ReportUncaughtException({"NSInvalidArgumentException", "no such key", {"frame 0", "frame 1"}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Uncaught exception: NSInvalidArgumentException: no such key\nframe 0\nframe 1\n");
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"NSInvalidArgumentException/no such key"}));
}

// A crash in native code is logged before the signal's own action ends the process.
TEST_F(UncaughtExceptionTest, AFatalSignalIsLoggedBeforeTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(raise(SIGBUS), "Uncaught exception: SIGBUS: a fatal signal in native code");
    EXPECT_DEATH(EscapeException(), "Uncaught exception: .*runtime_error: escaped");
}
