// The runtime's start-up under load: this program starts itself as many child processes, a
// few at a time, and each child starts the runtime, collects and shuts it down. The start-up
// once aborted at random when one of the runtime's own threads held the collector's lock at the
// wrong moment; many starts side by side make that moment likely.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/mono-gc.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoRuntime.h"

extern char** environ;

namespace
{
const char kChildFlag[] = "--start-once";
const int kStarts = 200;
const int kSideBySide = 6;
// A child that hangs (a start or a collection that never ends) is ended by its alarm and counts
// as a failure, instead of holding the test until CTest's time-out. A start takes well under a
// second, under the sanitizers too.
const unsigned kChildSeconds = 60;
std::string g_Self;

int StartOnce()
{
    alarm(kChildSeconds);
    SetConsolePrintHook([](int, const char*, va_list) { return 1; });
    const std::string managed = std::string(VANTU_DATA_DIR) + "/Managed";
    if (!InitializeMonoRuntime({managed}, managed))
        return 2;
    mono_gc_collect(mono_gc_max_generation());
    CleanupMonoRuntime();
    return 0;
}

pid_t Spawn()
{
    char* arguments[] = {const_cast<char*>(g_Self.c_str()), const_cast<char*>(kChildFlag), nullptr};
    // The children are about start-up, not leaks: the leak check at their exit would take
    // longer than the rest of their run.
    static std::vector<std::string> environment;
    static std::vector<char*> pointers;
    if (pointers.empty())
    {
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
                environment.push_back(*entry);
        const char* asan = getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") +
                              "detect_leaks=0");
        for (std::string& entry : environment)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, g_Self.c_str(), &actions, nullptr, arguments, pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}
} // namespace

TEST(MonoRuntimeStartStress, EveryStartSucceedsWithManyStartingSideBySide)
{
    int started = 0, finished = 0, running = 0;
    std::vector<std::string> failures;
    while (finished < kStarts)
    {
        while (running < kSideBySide && started < kStarts)
        {
            ASSERT_GT(Spawn(), 0) << strerror(errno);
            ++started;
            ++running;
        }
        int status = 0;
        const pid_t child = waitpid(-1, &status, 0);
        ASSERT_GT(child, 0);
        --running;
        ++finished;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            failures.push_back("start " + std::to_string(finished) + " hung for " +
                               std::to_string(kChildSeconds) + " s");
        else if (WIFSIGNALED(status))
            failures.push_back("start " + std::to_string(finished) + " ended by signal " +
                               std::to_string(WTERMSIG(status)));
        else if (WEXITSTATUS(status) != 0)
            failures.push_back("start " + std::to_string(finished) + " ended with status " +
                               std::to_string(WEXITSTATUS(status)));
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures[0];
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    if (argc == 2 && std::strcmp(argv[1], kChildFlag) == 0)
        return StartOnce();
    char self[4096] = {};
    g_Self = readlink("/proc/self/exe", self, sizeof(self) - 1) > 0 ? self : argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
