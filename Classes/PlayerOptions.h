#pragma once
// The player's command line: the bundle folder and the options a person at a terminal or a
// test harness drives a game with. Bad arguments give one line naming the problem.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PlayerOptions
{
    std::string bundlePath; // as given; empty for the program's own folder
    int64_t frames = -1;    // display-link calls before terminating; -1 runs on
    double frameTime = 0.0; // 0 follows the display; else seconds per frame, back to back
    uint32_t width = 0;     // the screen in pixels; 0 keeps the device's
    uint32_t height = 0;
    int32_t orientation = 0;      // the device's orientation at launch, 1..4; 0 portrait
    int32_t deviceGeneration = 0; // 0 keeps the default device
    int64_t pauseAt = 0;          // display-link call before which the application resigns; 0 never
    int64_t resumeAt = 0;         // and before which it becomes active again
    // Presented frame number (from 1) and PNG file, in the order given.
    std::vector<std::pair<uint64_t, std::string>> screenshots;
    int32_t api = 0;     // 2 or 3 forces that OpenGL ES version; 0 tries 3, then 2
    bool window = false; // frames show in an X11 window; headless otherwise
    std::string inputPath;        // a script of input events by frame; empty for none
    bool seeded = false; // the scripts' random generator starts from `seed`, not the clock
    uint32_t seed = 0;
    bool help = false;
    bool version = false;
    std::string error; // the problem with the arguments, empty when none
};

extern const char kPlayerUsage[];

PlayerOptions ParsePlayerOptions(int argc, const char* const* argv);

// The bundle folder made absolute (against the current folder) once; "" with the problem in
// `error` when it does not exist, is not a folder or cannot be read.
std::string ResolveBundleFolder(const std::string& path, std::string& error);

// The problem with a bundle folder that holds no "Data" folder (naming the bundle), "" when it
// holds one.
std::string CheckBundleDataFolder(const std::string& bundle);
