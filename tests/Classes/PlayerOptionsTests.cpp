/*
 * Checks how the player's command line becomes a PlayerOptions value, how wrong arguments turn
 * into an error text, and how the bundle folder is resolved and examined. The parsing tests go
 * through one helper that supplies the program name, and they read failures from the result's
 * error field. The folder test works on real directories in a temporary folder and switches the
 * working directory for a while. The last test holds the usage text against the platform's table
 * of device models.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/PlayerOptions.h"
#include "Core/Files/TempFolder.h"
#include "Platform/UI/Device.h"
#include "Runtime/iOS/DeviceInformation.h"

namespace
{
// Takes the list by value, so the program name can be put in front without changing the caller's
// arguments.
PlayerOptions Parse(std::vector<const char*> arguments)
{
    // Parsing starts after the first entry, as with the arguments of main. Without this name the
    // first real argument would be passed over: Parse({"Game"}) hands over a count of 2.
    arguments.insert(arguments.begin(), "vantu-player");
    return ParsePlayerOptions(int(arguments.size()), arguments.data());
}
} // namespace

TEST(PlayerOptions, ReadsEveryOption)
{
    // The single-dash -batchmode is accepted among the options without an error, and the bare word
    // after it is still taken as the bundle folder.
    const PlayerOptions o =
        Parse({"--frames", "12", "--frame-time", "0.02", "--size", "1136x640", "--orientation", "3",
               "--device-generation", "8", "--pause-at", "4", "--resume-at", "9", "-batchmode", "Game"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.frames, 12);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
    EXPECT_EQ(o.width, 1136u);
    EXPECT_EQ(o.height, 640u);
    EXPECT_EQ(o.orientation, 3);
    EXPECT_EQ(o.deviceGeneration, 8);
    EXPECT_EQ(o.pauseAt, 4);
    EXPECT_EQ(o.resumeAt, 9);
    EXPECT_EQ(o.bundlePath, "Game");
    EXPECT_EQ(Parse({"--input", "events.txt", "Game"}).inputPath, "events.txt");
    EXPECT_TRUE(Parse({"--help"}).help);
    // Screenshots keep the order of the command line, frame 10 before frame 2. Each is split at
    // its first colon, so "2:dir/b:c.png" is frame 2 and a file name that holds a colon itself.
    const PlayerOptions rendering =
        Parse({"--window", "--api", "3", "--screenshot", "10:a.png", "--screenshot", "2:dir/b:c.png"});
    EXPECT_EQ(rendering.error, "");
    EXPECT_TRUE(rendering.window);
    EXPECT_EQ(rendering.api, 3);
    EXPECT_EQ(rendering.screenshots, (std::vector<std::pair<uint64_t, std::string>>{{10, "a.png"}, {2, "dir/b:c.png"}}));
    // With no --frames the count stays -1, which keeps it apart from an explicit 0.
    EXPECT_EQ(Parse({}).frames, -1);
    EXPECT_FALSE(Parse({}).seeded);
    // The seeded flag tells a given seed of 0 from no seed at all. 4294967295 is the largest value
    // that 32 bits hold.
    const PlayerOptions seeded = Parse({"--seed", "4294967295"});
    EXPECT_TRUE(seeded.seeded);
    EXPECT_EQ(seeded.seed, 4294967295u);
    EXPECT_TRUE(Parse({"--seed", "0"}).seeded);
    EXPECT_EQ(Parse({"--frames", "0"}).frames, 0);
}

TEST(PlayerOptions, BadArgumentsNameTheProblem)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* error;
    };
    // The whole message is compared, so a change of wording has to be made here too. Some values
    // are picked to catch silent narrowing: 4294967297 cut to 32 bits would be 1, and 4294967296
    // would be 0. Relations between options hold in either order, as the two cases with --pause-at
    // and --frames show, and a.png and ./a.png count as one file.
    const Case cases[] = {
        {{"--frames", "99999999999999999999"},
         "--frames needs a count of 0 or more, not \"99999999999999999999\""},
        {{"--frames", "-1"}, "--frames needs a count of 0 or more, not \"-1\""},
        {{"--frames", "12x"}, "--frames needs a count of 0 or more, not \"12x\""},
        {{"--frames", " 12"}, "--frames needs a count of 0 or more, not \" 12\""},
        {{"--frames"}, "--frames needs a count of 0 or more"},
        {{"--frame-time", "0"},
         "--frame-time needs a time in seconds from 0.00001 to the game's maximum time step, not \"0\""},
        {{"--frame-time", "nan"},
         "--frame-time needs a time in seconds from 0.00001 to the game's maximum time step, not \"nan\""},
        {{"--frame-time", "1e400"},
         "--frame-time needs a time in seconds from 0.00001 to the game's maximum time step, not \"1e400\""},
        {{"--size", "640"}, "--size needs a size WxH of 1 to 4096 pixels each, not \"640\""},
        {{"--size", "0x480"}, "--size needs a size WxH of 1 to 4096 pixels each, not \"0x480\""},
        {{"--size", "640x99999999999"},
         "--size needs a size WxH of 1 to 4096 pixels each, not \"640x99999999999\""},
        {{"--size", "4097x640"}, "--size needs a size WxH of 1 to 4096 pixels each, not \"4097x640\""},
        {{"--frame-time", "0.000001"},
         "--frame-time needs a time in seconds from 0.00001 to the game's maximum time step, not "
         "\"0.000001\""},
        {{"--orientation", "5"}, "--orientation needs an orientation from 1 to 4, not \"5\""},
        {{"--device-generation", "4294967297"},
         "--device-generation needs a device generation code, not \"4294967297\""},
        {{"--pause-at", "0"}, "--pause-at needs a frame number of 1 or more, not \"0\""},
        {{"--pause-at", "5", "--resume-at", "5"}, "--resume-at needs a frame after --pause-at"},
        {{"--resume-at", "5"}, "--resume-at needs --pause-at"},
        {{"--windowed"}, "unknown option --windowed (--help lists the options)"},
        {{"--seed", "4294967296"}, "--seed needs a seed from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", "-1"}, "--seed needs a seed from 0 to 4294967295, not \"-1\""},
        {{"--api", "1"}, "--api needs an OpenGL ES version 2 or 3, not \"1\""},
        {{"--screenshot", "shot.png"}, "--screenshot needs a frame and a file N:FILE.png, not \"shot.png\""},
        {{"--screenshot", "0:shot.png"},
         "--screenshot needs a frame and a file N:FILE.png, not \"0:shot.png\""},
        {{"--screenshot", "4:"}, "--screenshot needs a frame and a file N:FILE.png, not \"4:\""},
        {{"--frames", "5", "--pause-at", "6"}, "--pause-at 6 is beyond the run's last frame (--frames 5)"},
        {{"--pause-at", "9", "--frames", "8"}, "--pause-at 9 is beyond the run's last frame (--frames 8)"},
        {{"--screenshot", "1:a.png", "--screenshot", "2:./a.png"}, "--screenshot names ./a.png twice"},
        {{"--input"}, "--input needs a file of input events"},
        {{"--input", ""}, "--input needs a file of input events, not \"\""},
        {{"A", "B"}, "more than one bundle folder given"},
    };
    // The first argument labels a failure, so every case needs at least one.
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.arguments).error, c.error) << c.arguments[0];
}

TEST(PlayerOptions, TheBundleFolderIsMadeAbsoluteAndChecked)
{
    TempFolder folder;
    const std::string bundle = folder.Path() + "/Game";
    ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
    // A plain file for the not-a-folder case. The temporary stream closes at the end of the
    // statement, so the file is complete before it is examined.
    std::ofstream(folder.Path() + "/file") << "x";
    // The working directory belongs to the whole process, so it is kept here and put back below
    // for the tests that follow.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    std::string error;
    EXPECT_EQ(ResolveBundleFolder("Game", error), bundle);
    // A leading "./" and a trailing slash both drop out, giving the same path as the plain name.
    EXPECT_EQ(ResolveBundleFolder("./Game/", error), bundle);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ResolveBundleFolder("Missing", error), "");
    EXPECT_EQ(error, "no bundle folder at " + folder.Path() + "/Missing");
    // Cleared so that the next text can only come from the call for the plain file.
    error.clear();
    EXPECT_EQ(ResolveBundleFolder("file", error), "");
    EXPECT_EQ(error, "the bundle " + folder.Path() + "/file is not a folder");
    // From here on only absolute paths are used, so the old working directory can return.
    ASSERT_EQ(chdir(previous), 0);

    // The bundle holds its data folder, a folder and not a file of that name.
    EXPECT_EQ(CheckBundleDataFolder(bundle), "the bundle folder " + bundle + " holds no Data folder");
    std::ofstream(bundle + "/Data") << "x";
    // The message quotes the path as it was passed, trailing slash included; this check does not
    // tidy it as ResolveBundleFolder does.
    EXPECT_EQ(CheckBundleDataFolder(bundle + "/"), "the bundle folder " + bundle + "/ holds no Data folder");
    // The file has to go first, since mkdir fails on a name that is taken.
    ASSERT_EQ(unlink((bundle + "/Data").c_str()), 0);
    ASSERT_EQ(mkdir((bundle + "/Data").c_str(), 0755), 0);
    // The check returns its error text, so an empty string means the folder passed.
    EXPECT_EQ(CheckBundleDataFolder(bundle), "");
}

// Every device the player can stand in for is in the help, by its code and model number.
TEST(PlayerOptions, TheHelpListsEveryDeviceGeneration)
{
    const std::string help = kPlayerUsage;
    for (const Platform::DeviceModel& model : Platform::GetDeviceModels())
    {
        const std::string machine = model.machine;
        // The model number starts at the first digit: a string like "iPhone5,1" gives "5,1". Each
        // model string must contain a digit, because substr throws when the search finds none.
        const size_t digit = machine.find_first_of("0123456789");
        const std::string entry = std::to_string(DeviceGenerationFromModelString(model.machine)) + " (" +
                                  machine.substr(digit) + ")";
        // The code and the number are looked for together, as in "code (number)", so a number
        // listed beside the wrong code fails too.
        EXPECT_NE(help.find(entry), std::string::npos) << machine << ": no \"" << entry << "\"";
    }
}
