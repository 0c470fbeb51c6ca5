#include "Tools/ContentTool/ContentToolCommands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ContentScriptRuntime.h"
#include "Tools/ContentTool/WebFilePacker.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
const char kUsage[] = "usage: vantu-content <command> [arguments]\n"
                      "\n"
                      "Commands:\n"
                      "  build SRC OUT [SCRIPTS]\n"
                      "                  build serialized files from text sources: every SRC/<name>.json\n"
                      "                  becomes OUT/<name> (or the file SRC becomes the file OUT)\n"
                      "  dump FILE [--summary] [SCRIPTS]\n"
                      "                  print a serialized file as text, in the form build reads;\n"
                      "                  --summary prints a texture's pixels as a summary instead\n"
                      "                  (size, format, mean colour), which build does not read;\n"
                      "                  without --managed, the Managed folder beside FILE if any\n"
                      "  pack --raw|--web OUT FILE...\n"
                      "                  pack built files into a web file: --raw stores them\n"
                      "                  (\"VantuRaw\"), --web compresses them with LZMA (\"VantuWeb\")\n"
                      "  --version       show the engine version the files are made for\n"
                      "  --help          show this list\n"
                      "\n"
                      "SCRIPTS, for content with script components (their fields come from the scripts):\n"
                      "  --managed DIR   host the scripting runtime on DIR, a data folder's \"Managed\"\n"
                      "                  folder holding VantuEngine.dll and the script assemblies\n"
                      "  --assembly NAME a script assembly of DIR to load (repeatable), besides the\n"
                      "                  MonoManager's list in SRC/mainData.json, else every assembly\n"
                      "                  of DIR\n";

int Report(const std::vector<std::string>& errors, FILE* err)
{
    for (const std::string& error : errors)
        fprintf(err, "error: %s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}

// The options that follow a command's paths.
struct ScriptOptions
{
    std::string managedFolder;
    std::vector<std::string> assemblies;
};

bool ReadScriptOptions(int argc, const char* const* argv, int first, ScriptOptions& options)
{
    for (int i = first; i < argc; i += 2)
    {
        if (i + 1 >= argc)
            return false;
        if (strcmp(argv[i], "--managed") == 0 && options.managedFolder.empty())
            options.managedFolder = argv[i + 1];
        else if (strcmp(argv[i], "--assembly") == 0)
            options.assemblies.push_back(argv[i + 1]);
        else
            return false;
    }
    return options.assemblies.empty() || !options.managedFolder.empty();
}

// The engine resolves relative paths against its own current directory, which the runtime's
// start moves to the data folder.
std::string Absolute(const char* path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.string();
}

// Runs a command with the runtime hosted when a Managed folder is given.
template <class Command>
int WithScripts(const ScriptOptions& options, const std::string& source, FILE* err, Command command)
{
    std::vector<std::string> errors;
    int status = 0;
    if (!options.managedFolder.empty() &&
        !StartContentScriptRuntime(options.managedFolder,
                                   ChooseContentAssemblies(options.assemblies, source, options.managedFolder),
                                   errors))
        status = std::max(1, Report(errors, err));
    else
        status = command();
    StopContentScriptRuntime();
    return status;
}

} // namespace

int RunContentToolCommand(int argc, const char* const* argv, FILE* out, FILE* err)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help")
    {
        fputs(kUsage, out);
        return 0;
    }
    if (command == "--version")
    {
        fprintf(out, "vantu-content %s\n", GetEngineVersionLine().c_str());
        return 0;
    }
    std::vector<std::string> errors;
    ScriptOptions scripts;
    if (command == "build" && argc >= 4 && ReadScriptOptions(argc, argv, 4, scripts))
    {
        const std::string source = Absolute(argv[2]), output = Absolute(argv[3]);
        return WithScripts(scripts, source, err,
                           [&]
                           {
                               const bool built = BuildContent(source, output, errors);
                               return built ? Report(errors, err) : std::max(1, Report(errors, err));
                           });
    }
    const bool summary = command == "dump" && argc >= 4 && strcmp(argv[3], "--summary") == 0;
    if (command == "dump" && argc >= 3 && ReadScriptOptions(argc, argv, summary ? 4 : 3, scripts))
    {
        const std::string file = Absolute(argv[2]);
        // A file that is not there is said so at once, without hosting the scripts first.
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored))
            scripts = ScriptOptions();
        // A file of a data folder is dumped with the scripts of that folder, as the player
        // would load it.
        else if (scripts.managedFolder.empty())
            scripts.managedFolder = FindManagedFolderBeside(file);
        return WithScripts(scripts, file, err,
                           [&]
                           {
                               std::string text;
                               if (!DumpSerializedFile(file, text, errors, summary))
                                   return std::max(1, Report(errors, err));
                               fputs(text.c_str(), out);
                               return 0;
                           });
    }
    if (command == "pack" && argc >= 5 && (strcmp(argv[2], "--raw") == 0 || strcmp(argv[2], "--web") == 0))
    {
        WebFilePackOptions options;
        options.compressed = strcmp(argv[2], "--web") == 0;
        const std::vector<std::string> paths(argv + 4, argv + argc);
        if (!PackWebFileFromPaths(paths, options, argv[3], errors))
            return std::max(1, Report(errors, err));
        return 0;
    }
    if (command.empty())
        fputs("vantu-content: no command given\n", err);
    else
        fprintf(err, "vantu-content: unknown command or wrong arguments: %s\n", command.c_str());
    fputs(kUsage, err);
    return 2;
}
