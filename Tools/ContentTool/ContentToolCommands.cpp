#include "Tools/ContentTool/ContentToolCommands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/WebFilePacker.h"

namespace
{
const char kUsage[] = "usage: vantu-content <command> [arguments]\n"
                      "\n"
                      "Commands:\n"
                      "  build SRC OUT   build serialized files from text sources: every SRC/<name>.json\n"
                      "                  becomes OUT/<name> (or the file SRC becomes the file OUT)\n"
                      "  dump FILE       print a serialized file as text, in the form build reads\n"
                      "  pack --raw|--web OUT FILE...\n"
                      "                  pack built files into a web file: --raw stores them\n"
                      "                  (\"VantuRaw\"), --web compresses them with LZMA (\"VantuWeb\")\n"
                      "  --help          show this list\n";

int Report(const std::vector<std::string>& errors, FILE* err)
{
    for (const std::string& error : errors)
        fprintf(err, "error: %s\n", error.c_str());
    return errors.empty() ? 0 : 1;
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
    std::vector<std::string> errors;
    if (command == "build" && argc == 4)
    {
        const bool built = BuildContent(argv[2], argv[3], errors);
        return built ? Report(errors, err) : std::max(1, Report(errors, err));
    }
    if (command == "dump" && argc == 3)
    {
        std::string text;
        if (!DumpSerializedFile(argv[2], text, errors))
            return std::max(1, Report(errors, err));
        fputs(text.c_str(), out);
        return 0;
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
