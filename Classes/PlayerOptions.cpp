/*
 * Reads the player's command line into a PlayerOptions record and checks the folder of the game to
 * run. ParsePlayerOptions walks the arguments once and stops at the first problem, leaving its
 * text in error; rules that tie several options together are checked after the walk, since options
 * may come in any order. ResolveBundleFolder makes the bundle path absolute and tries to open the
 * folder, and CheckBundleDataFolder looks for Data inside it. In all three an empty problem text
 * means success.
 */
#include "Classes/PlayerOptions.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Limits written here, such as 0.00001, 4096 and 4294967295, appear again in the parser's checks
// or messages below, so a changed limit has to be changed in those places too.
const char kPlayerUsage[] =
    "usage: vantu-player [options] [BUNDLE]\n"
    "\n"
    "Runs the game whose data folder is BUNDLE/Data (default: the folder of this program),\n"
    "headless. BUNDLE may be relative to the current folder.\n"
    "\n"
    "Options:\n"
    "  --frames N              run N frames after start-up, then terminate with status 0;\n"
    "                          start-up runs two frames first (so the scripts see N + 2\n"
    "                          updates), the second of them presented, each advancing the\n"
    "                          clocks by one --frame-time step like every other frame\n"
    "  --frame-time S          every frame advances the clocks by exactly S seconds and frames\n"
    "                          run back to back without waiting for the display; S is from\n"
    "                          0.00001 to the game's maximum time step (1/3 s by default): the\n"
    "                          clocks would clamp any other step, so it is refused once the\n"
    "                          game's settings are loaded, before its first scene\n"
    "  --size WxH              the screen's size in pixels, 1 to 4096 each, the largest render\n"
    "                          target the devices take (default: the device's)\n"
    "  --orientation N         the device's orientation at launch: 1 portrait, 2 upside down,\n"
    "                          3 landscape left, 4 landscape right\n"
    "  --device-generation N   the device to be, by its generation code (default 13), with\n"
    "                          its model number: iPhone 3 (2,1), 8 (3,1), 11 (4,1), 13 (5,2),\n"
    "                          17 (5,3), 18 (6,1), 21 (7,2), 22 (7,1), 10001 (8,1); iPod\n"
    "                          4 (1,1), 5 (2,1), 6 (3,1), 9 (4,1), 14 (5,1), 10003 (7,1);\n"
    "                          iPad 7 (1,1), 10 (2,1), 15 (2,5), 12 (3,1), 16 (3,4), 19 (4,1),\n"
    "                          20 (4,4), 10002 (5,3)\n"
    "  --pause-at N            resign active before frame N (N at most --frames)\n"
    "  --resume-at M           become active again before frame M (after --pause-at)\n"
    "  --screenshot N:FILE.png write presented frame N (from 1) as a PNG file; repeatable,\n"
    "                          each with a file of its own; a picture not written (an\n"
    "                          unwritable file, a frame beyond the run) ends the player with\n"
    "                          status 1; the run also writes its sound as FILE.wav beside the\n"
    "                          first picture (a file of that name is replaced, with a line\n"
    "                          saying so; none when a picture has it)\n"
    "  --api 2|3               use that OpenGL ES version; by default the game's player\n"
    "                          settings decide: 3 when their targetGlesGraphics is -1 or\n"
    "                          above 1 (on a device of system 7.0 or later), else 2; the\n"
    "                          default game's ask for 1, so it runs on 2\n"
    "  --window                show the frames in an X11 window (default: headless): its\n"
    "                          left button is a finger (with shift or ctrl held, a second\n"
    "                          finger mirrored through the centre), its keys are the keys;\n"
    "                          closing it quits\n"
    "  --input FILE            play the input events of FILE, one a line by frame number:\n"
    "                          touches, keys, accelerometer samples, keyboard text,\n"
    "                          controllers and lifecycle events (see Classes/InputScript.h)\n"
    "  --seed N                seed the scripts' random generator with N (0 to 4294967295)\n"
    "                          instead of the clock: one seed, one game\n"
    "  -batchmode              run without an interactive user\n"
    "  -automated              run under automation\n"
    "  --version               show the engine's version\n"
    "  --help                  show this list\n"
    "\n"
    "SIGINT or SIGTERM ends the player after its orderly shutdown with status 128 plus the\n"
    "signal's number (130, 143).\n";

namespace
{
// The time manager moves its clock at least this far a frame: a smaller step would not be exact.
constexpr double kMinFrameTime = 0.00001;

// A whole decimal integer within [low, high]; false for anything else, overflow included.
bool ParseInteger(const char* text, int64_t low, int64_t high, int64_t& value)
{
    // strtoll would skip leading blanks, so they are refused here. A null text stands for a
    // missing value, when the option came last on the command line.
    if (!text || !*text || isspace(static_cast<unsigned char>(*text)))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(text, &end, 10);
    // Text left after the digits, or no digits at all, leaves end short of the terminator: "12x"
    // and "-" both fail, while "+5" passes as 5. value is written on success alone.
    if (errno == ERANGE || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The largest render target side of the devices the player stands in for; a larger screen
// would only be made by the software rasteriser, slowly and with gigabytes of buffers.
constexpr int64_t kMaxScreenSide = 4096;

bool ParseSize(const char* text, uint32_t& width, uint32_t& height)
{
    // "1136x640" splits at the first x into "1136" and "640"; a second x, as in "640x480x2", stays
    // in the height and fails there.
    const char* x = text ? strchr(text, 'x') : nullptr;
    if (!x)
        return false;
    int64_t w = 0, h = 0;
    const std::string first(text, size_t(x - text));
    if (!ParseInteger(first.c_str(), 1, kMaxScreenSide, w) || !ParseInteger(x + 1, 1, kMaxScreenSide, h))
        return false;
    // Written once both sides have passed, so a bad height does not leave a new width behind.
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}
} // namespace

PlayerOptions ParsePlayerOptions(int argc, const char* const* argv)
{
    PlayerOptions options;
    // argv[0] is the program's own name. An error ends the loop, so the first problem is the one
    // reported.
    for (int i = 1; i < argc && options.error.empty(); ++i)
    {
        const std::string argument = argv[i];
        // The next argument, whatever it looks like: in "--frames --window" the second word is
        // taken as the count and refused. At the end of the line it is null.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t number = 0;
        // The check passed as the first argument has run before the body does, so number is
        // already set when needs returns. "--orientation 7" ends with the message that it needs an
        // orientation from 1 to 4, not "7".
        auto needs = [&](bool ok, const char* what)
        {
            if (!value)
                options.error = argument + " needs " + what;
            else if (!ok)
                options.error = argument + " needs " + what + ", not \"" + value + "\"";
            // Steps over the value, so the loop does not read it as an option or a bundle folder.
            ++i;
        };
        // The order matters near the end of this chain: -batchmode and -automated are let through,
        // in any letter case, before the test that reports other words with a leading dash as
        // unknown. What is left after that is the bundle folder.
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--frames")
        {
            needs(ParseInteger(value, 0, INT64_MAX, number), "a count of 0 or more");
            // After a failed check number is still 0 and is stored all the same, so the field
            // means something only while error is empty.
            options.frames = number;
        }
        else if (argument == "--frame-time")
        {
            char* end = nullptr;
            // strtod also accepts "inf" and "nan", hence the finite test below; without a value,
            // end stays null and the test of value stops before it is read.
            const double seconds = value ? strtod(value, &end) : 0.0;
            // The upper bound is the game's: checked against its stored time settings.
            needs(value && *value && *end == '\0' && std::isfinite(seconds) && seconds >= kMinFrameTime,
                  "a time in seconds from 0.00001 to the game's maximum time step");
            options.frameTime = seconds;
        }
        else if (argument == "--size")
            needs(ParseSize(value, options.width, options.height), "a size WxH of 1 to 4096 pixels each");
        else if (argument == "--orientation")
        {
            needs(ParseInteger(value, 1, 4, number), "an orientation from 1 to 4");
            options.orientation = int32_t(number);
        }
        else if (argument == "--device-generation")
        {
            needs(ParseInteger(value, 1, INT32_MAX, number), "a device generation code");
            options.deviceGeneration = int32_t(number);
        }
        else if (argument == "--pause-at" || argument == "--resume-at")
        {
            needs(ParseInteger(value, 1, INT64_MAX, number), "a frame number of 1 or more");
            (argument == "--pause-at" ? options.pauseAt : options.resumeAt) = number;
        }
        else if (argument == "--screenshot")
        {
            // The first colon splits frame from file, so a file name may hold colons itself:
            // "3:a:b.png" is frame 3 into "a:b.png".
            const char* colon = value ? strchr(value, ':') : nullptr;
            const std::string frame = colon ? std::string(value, size_t(colon - value)) : std::string();
            needs(colon && colon[1] != '\0' && ParseInteger(frame.c_str(), 1, INT64_MAX, number),
                  "a frame and a file N:FILE.png");
            // colon is null when the value had none, so the entry is built only after the check
            // has passed.
            if (options.error.empty())
                options.screenshots.emplace_back(uint64_t(number), std::string(colon + 1));
        }
        else if (argument == "--api")
        {
            needs(ParseInteger(value, 2, 3, number), "an OpenGL ES version 2 or 3");
            options.api = int32_t(number);
        }
        else if (argument == "--window")
            options.window = true;
        else if (argument == "--input")
        {
            needs(value && *value, "a file of input events");
            options.inputPath = value ? value : "";
        }
        else if (argument == "--seed")
        {
            needs(ParseInteger(value, 0, UINT32_MAX, number), "a seed from 0 to 4294967295");
            // A flag of its own, because 0 is a valid seed and cannot stand for none given.
            options.seeded = true;
            options.seed = uint32_t(number);
        }
        else if (strcasecmp(argument.c_str(), "-batchmode") == 0 ||
                 strcasecmp(argument.c_str(), "-automated") == 0)
            continue; // read by the engine's command line
        else if (!argument.empty() && argument[0] == '-')
            options.error = "unknown option " + argument + " (--help lists the options)";
        else if (options.bundlePath.empty())
            options.bundlePath = argument;
        else
            options.error = "more than one bundle folder given";
    }
    // A pause after the last frame would never happen, and a second picture into one file would
    // replace the first: both are refused rather than run without a word.
    if (options.error.empty() && options.pauseAt && options.frames >= 0 && options.pauseAt > options.frames)
        options.error = "--pause-at " + std::to_string(options.pauseAt) +
                        " is beyond the run's last frame (--frames " + std::to_string(options.frames) + ")";
    // Paths are compared in absolute, normalised form, so "a.png" and "./a.png" count as one file.
    // Normalising works on the text alone and does not follow links.
    for (size_t i = 0; i < options.screenshots.size() && options.error.empty(); ++i)
    {
        const std::filesystem::path file =
            std::filesystem::absolute(options.screenshots[i].second).lexically_normal();
        for (size_t j = 0; j < i; ++j)
            if (std::filesystem::absolute(options.screenshots[j].second).lexically_normal() == file)
            {
                options.error = "--screenshot names " + options.screenshots[i].second + " twice";
                break;
            }
    }
    // A pause frame of 0 means none was given: "--resume-at 5" alone passes here, as 5 is above 0,
    // and is refused by the next test. Pausing and resuming both at 5 is refused here.
    if (options.error.empty() && options.resumeAt && options.resumeAt <= options.pauseAt)
        options.error = "--resume-at needs a frame after --pause-at";
    if (options.error.empty() && options.resumeAt && !options.pauseAt)
        options.error = "--resume-at needs --pause-at";
    return options;
}

// Returns the folder's absolute path, or an empty string with the reason in error. error must come
// in empty, because its content decides at the end between path and failure.
std::string ResolveBundleFolder(const std::string& path, std::string& error)
{
    std::error_code ignored;
    // With an error code given, absolute reports failure by an empty path instead of throwing, and
    // the stat below then turns that into a message.
    const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    struct stat info;
    // stat needs no read permission on the folder itself, so opening it is a separate test that
    // finds a folder which exists but cannot be listed.
    if (stat(absolute.c_str(), &info) != 0)
        error = "no bundle folder at " + absolute;
    else if (!S_ISDIR(info.st_mode))
        error = "the bundle " + absolute + " is not a folder";
    else if (DIR* folder = opendir(absolute.c_str()))
        closedir(folder);
    else
        error = "the bundle folder " + absolute + " cannot be read: " + strerror(errno);
    // In the return below the root "/" is one character long and keeps its separator, while
    // "/games/demo/" becomes "/games/demo".
    if (!error.empty())
        return std::string();
    // A trailing separator from lexical normalisation is left out.
    return absolute.size() > 1 && absolute.back() == '/' ? absolute.substr(0, absolute.size() - 1) : absolute;
}

std::string CheckBundleDataFolder(const std::string& bundle)
{
    struct stat info;
    // The empty test comes first because back() is undefined on an empty string. A bundle at "/"
    // gives "/Data" rather than "//Data".
    const std::string data = bundle + (bundle.empty() || bundle.back() != '/' ? "/" : "") + "Data";
    // stat follows links, so a link to a folder is accepted as Data, while a plain file of that
    // name is not.
    if (stat(data.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::string();
    return "the bundle folder " + bundle + " holds no Data folder";
}
