/*
 * Gives the content tool's tests two ways to build: inside the test process, from a text straight
 * to bytes, and by running the tool as a child process through the shell. The child's result comes
 * back as a text that is empty on success. Whole-game and single-file builds first look for a data
 * folder built beforehand and run the tool when none matches or the copy from it fails. SetUp must
 * run before an in-process build, since it registers the engine's classes.
 */
#include "ContentToolTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Tools/ContentTool/ContentBuilder.h"

void ContentToolFixture::SetUp()
{
    // googletest makes a new fixture for each test, so the flag is static to keep the registration
    // to one per process.
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        InitializeEngineClasses(RegisterAllClasses);
    }
}

std::string ContentToolFixture::WriteSource(const std::string& name, const std::string& text)
{
    const std::string path = folder / name;
    // The name may hold subfolders, as in "a/b.json", and an ofstream does not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // caller can open the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<uint8_t> ContentToolFixture::ReadBytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(bytes, path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ContentToolFixture::Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::vector<std::string> ContentToolFixture::BuildText(const std::string& text, dynamic_array<uint8_t>& bytes)
{
    std::vector<std::string> errors;
    BuildSerializedFileBytes(text, "source.json", bytes, errors);
    return errors;
}

std::string ContentToolFixture::BuildBuiltinResources(const std::string& output)
{
    return BuildDefaultSource("vantu default resources", output);
}

namespace
{
// The content tool's build of the source (a file or a folder) into the output, with the game's
// scripts: an empty text, or the tool's errors (kept in the errors file).
std::string RunToolBuild(const std::string& source, const std::string& output, const std::string& errors)
{
    const std::string command = std::string(VANTU_CONTENT_TOOL) + " build '" + source + "' '" + output +
                                "' --managed '" + VANTU_MANAGED_DIR + "' > /dev/null 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code; a tool killed by a signal fails the first
    // test.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    std::string text;
    ReadWholeFile(text, errors);
    // The prefix keeps the result non-empty even when the tool wrote nothing, since callers read
    // an empty text as success.
    return "the content tool failed: " + text;
}
} // namespace

std::string ContentToolFixture::SharedDefaultGameData()
{
    const char* shared = std::getenv("VANTU_DEFAULT_GAME_DATA");
    if (!shared || !*shared)
        return std::string();
    // The stamp lies beside the folder, its first line being "sources|assemblies". For
    // "/a/src|/a/dll" the bar is at 6, giving "/a/src" and "/a/dll". A missing stamp leaves the
    // line empty, so no bar is found.
    std::ifstream in(std::string(shared) + ".built", std::ios::binary);
    std::string built;
    std::getline(in, built);
    const size_t bar = built.find('|');
    if (bar == std::string::npos)
        return std::string();
    std::error_code error;
    // Compares what the paths resolve to, not their spelling; a path that does not exist gives
    // false instead of an exception.
    const auto same = [&error](const std::string& a, const std::string& b)
    { return std::filesystem::equivalent(a, b, error) && !error; };
    if (!same(built.substr(0, bar), VANTU_CONTENT_SOURCES) || !same(built.substr(bar + 1), VANTU_MANAGED_DIR))
        return std::string();
    return shared;
}

std::string ContentToolFixture::DefaultGameData(std::string& errors)
{
    errors.clear();
    const std::string shared = SharedDefaultGameData();
    if (!shared.empty())
        return shared;
    const std::string data = folder / "Data";
    errors = RunToolBuild(VANTU_CONTENT_SOURCES, data, folder / "build.err");
    return errors.empty() ? data : std::string();
}

std::string ContentToolFixture::BuildDefaultSource(const std::string& name, const std::string& output)
{
    // The tool builds a file of the default game alone to the same bytes as in a build of the
    // whole game: the suite's shared build's file, when there is one.
    const std::string shared = SharedDefaultGameData();
    // With an error code a failed copy does not throw but falls through to the tool's own build.
    std::error_code copyError;
    if (!shared.empty() &&
        std::filesystem::copy_file(shared + "/" + name, output,
                                   std::filesystem::copy_options::overwrite_existing, copyError))
        return std::string();
    return RunToolBuild(std::string(VANTU_CONTENT_SOURCES) + "/" + name + ".json", output,
                        folder / "builtin-build.err");
}

bool AnyContains(const std::vector<std::string>& errors, const std::string& text)
{
    for (const std::string& error : errors)
        if (error.find(text) != std::string::npos)
            return true;
    return false;
}
