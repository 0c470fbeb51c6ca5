#pragma once
// The folder tests write in: $VANTU_TEST_TMP (CTest sets it to the build tree's tmp), and for a
// suite run by hand the tmp folder of the build tree the executable lies in (<tree>/bin/SUITE
// gives <tree>/tmp). Tests write only under the build tree, never in the system's temporary
// folder, where a run would leave its files for every user of the machine.
#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string TestTemporaryRoot()
{
    const char* set = std::getenv("VANTU_TEST_TMP");
    if (set && *set)
        return set;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0)
    {
        const std::string executable(path, size_t(length));
        const size_t bin = executable.rfind('/');
        const size_t tree =
            bin == std::string::npos || bin == 0 ? std::string::npos : executable.rfind('/', bin - 1);
        if (tree != std::string::npos)
            return executable.substr(0, tree) + "/tmp";
    }
    return "tmp";
}
