/*
 * Sets up made-up argument lists and checks how flags and the values after them are looked up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Files/CommandLine.h"

namespace
{
struct CommandLineFixture : ::testing::Test
{
    void Setup(std::vector<const char*> arguments)
    {
        SetupCommandLine(int(arguments.size()), arguments.data());
    }
    // The command line is shared by the process, so it is emptied before the next test.
    void TearDown() override { SetupCommandLine(0, nullptr); }
};
} // namespace

TEST_F(CommandLineFixture, FlagsIgnoreAsciiCase)
{
    Setup({"player", "-BatchMode", "-x"});
    EXPECT_TRUE(HasCommandLineFlag("batchmode"));
    EXPECT_TRUE(HasCommandLineFlag("X"));
    EXPECT_FALSE(HasCommandLineFlag("automated"));
    EXPECT_FALSE(HasCommandLineFlag("player")); // only "-name" counts
    EXPECT_FALSE(IsInteractiveRun());

    Setup({"-automated"}); // the program name is an argument too
    EXPECT_FALSE(IsInteractiveRun());
    // One argument lacks the dash and the other has two, so neither counts as the flag and the run
    // stays interactive.
    Setup({"player", "batchmode", "--automated"});
    EXPECT_TRUE(IsInteractiveRun());
}

TEST_F(CommandLineFixture, ValuesRunToTheNextFlag)
{
    // A value list ends at the next argument with a leading dash: "name" gets a and b, while
    // "empty" gets nothing because "-Last" follows at once.
    Setup({"player", "-name", "a", "b", "-other", "c", "-empty", "-Last", "z"});
    EXPECT_EQ(GetCommandLineValues("name"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetCommandLineValues("other"), std::vector<std::string>{"c"});
    EXPECT_TRUE(GetCommandLineValues("empty").empty());
    EXPECT_TRUE(GetCommandLineValues("missing").empty());
    EXPECT_EQ(GetFirstCommandLineValue("last"), "z");
    EXPECT_EQ(GetFirstCommandLineValue("empty"), "");
}
