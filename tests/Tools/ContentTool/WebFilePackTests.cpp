/*
 * Runs the pack command inside the test process, then takes its output apart with the player's own
 * header parser and streams, so writer and readers are checked against each other. Each pass goes
 * pack, read the file, parse the header, feed the body to the stream the header calls for, look an
 * entry up. The later runs hand the command bad input and check the exit status: 1 for files it
 * cannot use, 2 for an option it does not know.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "Core/Files/TempFolder.h"
#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"
#include "Tools/ContentTool/ContentToolCommands.h"

namespace
{
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the arguments from the subcommand on, since the program name is put in front here. The
// vector holds borrowed pointers, so the strings behind them must live until the call returns.
int RunPack(std::vector<const char*> arguments, std::string* out = nullptr)
{
    arguments.insert(arguments.begin(), "vantu-content");
    FILE* outFile = tmpfile();
    FILE* errFile = tmpfile();
    const int status = RunContentToolCommand(int(arguments.size()), arguments.data(), outFile, errFile);
    if (out)
    {
        // The command left the position at the end of its text; without going back to the start
        // the loop would read nothing.
        rewind(outFile);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), outFile)) > 0;)
            out->append(buffer, n);
    }
    fclose(outFile);
    fclose(errFile);
    return status;
}
} // namespace

TEST(WebFilePackCommand, PacksFilesThatTheStreamsReadBack)
{
    std::string help;
    ASSERT_EQ(0, RunPack({"--help"}, &help));
    EXPECT_NE(std::string::npos, help.find("pack --raw|--web OUT FILE..."));

    TempFolder folder;
    TempFolder::Touch(folder / "level0", "scene bytes");
    TempFolder::Touch(folder / "sharedassets0.assets", std::string(300000, 'q'));
    for (const char* kind : {"--raw", "--web"})
    {
        const std::string out = folder / "bundle.web";
        ASSERT_EQ(0, RunPack({"pack", kind, out.c_str(), (folder / "level0").c_str(),
                              (folder / "sharedassets0.assets").c_str()}));
        const std::vector<uint8_t> file = ReadBytes(out);
        WebFileHeader header;
        // Fatal on failure, because the lines below use the header's sizes as offsets into the
        // file.
        ASSERT_EQ(kWebFileHeaderComplete, ParseWebFileHeader(header, file.data(), file.data() + file.size()));
        EXPECT_EQ(std::string(kind) == "--web", header.compressed);
        EXPECT_EQ(file.size(), header.completeFileSize);
        EXPECT_EQ(2u, header.levels.size());

        std::unique_ptr<FileStream> stream;
        if (header.compressed)
            stream = std::make_unique<CompressedFileStreamMemory>();
        else
            stream = std::make_unique<UncompressedFileStream>(header.completeFileSize - header.headerSize);
        stream->Feed(file.data() + header.headerSize, uint32_t(file.size() - header.headerSize));
        stream->Finish();
        EXPECT_EQ("", stream->GetError()) << kind;
        FileStreamEntry entry;
        ASSERT_TRUE(stream->FindEntry("sharedassets0.assets", entry)) << kind;
        EXPECT_EQ(300000u, entry.GetSize());
        EXPECT_EQ(header.levels[1].completionOffset, entry.end);
    }
    EXPECT_EQ(1, RunPack({"pack", "--web", (folder / "x").c_str(), (folder / "missing").c_str()}));
    // A folder as input, and the output naming an input (another spelling of it too): errors,
    // and the input is left as it was.
    EXPECT_EQ(1, RunPack({"pack", "--raw", (folder / "x").c_str(), folder.Path().c_str()}));
    const std::string level = folder / "level0";
    // Names the same file with a different string, so comparing the paths as text would not catch
    // it.
    const std::string respelled = folder.Path() + "/./level0";
    EXPECT_EQ(1, RunPack({"pack", "--web", level.c_str(), level.c_str()}));
    EXPECT_EQ(1, RunPack({"pack", "--web", respelled.c_str(), (folder / "sharedassets0.assets").c_str(),
                          level.c_str()}));
    // Read only after both refused runs: had either opened its output before checking the inputs,
    // these bytes would be gone.
    const std::vector<uint8_t> kept = ReadBytes(level);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "scene bytes");
    EXPECT_EQ(2, RunPack({"pack", "--zip", (folder / "x").c_str(), (folder / "level0").c_str()}));
}
