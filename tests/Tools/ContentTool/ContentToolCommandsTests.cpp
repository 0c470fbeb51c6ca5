/*
 * Exercises the content tool's build, dump and pack commands and checks what a caller can observe:
 * the exit status, the text on the two output streams and the files left on disk. Command line
 * cases run in process, with temporary files standing in for the streams; cases that need the real
 * program, or the scripting runtime it hosts, go through a shell and leave their results in the
 * fixture's folder. The last two tests start from the built default game: one compares its main
 * data with expected managers and shader names, the other dumps the data files and builds the
 * texts again to compare bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ContentToolCommands.h"

namespace
{
// What one in-process run of the tool left behind. The tests expect status 0 for success, 1 for an
// input that fails and 2 for a wrong command line.
struct CommandResult
{
    int status;
    std::string out;
    std::string err;
};

// Takes over the stream: it is closed here, which also deletes a file made by tmpfile, so the
// caller must not use it again.
std::string ReadAll(FILE* file)
{
    std::string text;
    // The tool has just written to this stream, so its position is at the end; without going back
    // to the start the first read would find nothing. C also requires a reposition between writing
    // and reading the same stream.
    rewind(file);
    char buffer[4096];
    // Appending by count rather than as a C string keeps zero bytes and the last, partly filled
    // block. A read of 0 ends the loop, so an empty stream gives an empty string.
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// Calls the command function directly, without a new process. The argument strings are only
// borrowed, so they must live until the call returns; temporaries written in the call's own
// expression do.
CommandResult RunTool(std::vector<const char*> arguments)
{
    // The program name goes in front as argv[0], so an empty list becomes a count of 1, the same
    // as starting the tool without arguments.
    arguments.insert(arguments.begin(), "vantu-content");
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    const int status = RunContentToolCommand(int(arguments.size()), arguments.data(), out, err);
    return CommandResult{status, ReadAll(out), ReadAll(err)};
}

// Gives the whole file unchanged, since binary mode prevents newline translation. A file that
// cannot be opened gives an empty string instead of an error, which suits the failure messages
// that print a log.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(ContentToolFixture, CommandLineStatusesAndHelp)
{
    CommandResult help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("build SRC OUT"), std::string::npos);
    EXPECT_NE(help.out.find("dump FILE"), std::string::npos);

    // These cover no command at all, pack without its arguments, build with one path instead of
    // two, and dump without a file. Each must end with status 2 and the usage text on the error
    // stream.
    for (std::vector<const char*> usage :
         {std::vector<const char*>{}, {"pack"}, {"build", "only-one"}, {"dump"}})
    {
        CommandResult result = RunTool(usage);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage: vantu-content"), std::string::npos);
    }

    // The text is valid JSON, so the failure comes from the class name. The message must give the
    // source path and the place inside it, here objects[0].class.
    const std::string bad = WriteSource("bad.json", R"({"objects": [{"pathID": 1, "class": "Nope"}]})");
    CommandResult failed = RunTool({"build", bad.c_str(), (folder / "bad").c_str()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("error: " + bad + ": objects[0].class: unknown class \"Nope\""),
              std::string::npos);
    // A failed build must not leave an output file that a later step could take for a good one.
    EXPECT_FALSE(Exists(folder / "bad"));

    const std::string good =
        WriteSource("good.json", R"({"objects": [{"pathID": 1, "class": "TimeManager"}]})");
    EXPECT_EQ(RunTool({"build", good.c_str(), (folder / "good").c_str()}).status, 0);
    CommandResult dump = RunTool({"dump", (folder / "good").c_str()});
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("\"class\": \"TimeManager\""), std::string::npos);

    // A file that is not there is said to be missing, in one line and nothing else.
    const std::string missing = folder / "missing", packed = folder / "out.web";
    // The array keeps pointers into the two strings declared just before it, so those must outlive
    // the loop below.
    const struct
    {
        std::vector<const char*> arguments;
        std::string error;
    } missingCases[] = {
        {{"dump", missing.c_str()}, "error: " + missing + ": the file does not exist\n"},
        {{"build", missing.c_str(), packed.c_str()}, "error: " + missing + ": the file does not exist\n"},
        {{"pack", "--raw", packed.c_str(), missing.c_str()},
         "error: cannot read " + missing + ": the file does not exist\n"},
    };
    for (const auto& c : missingCases)
    {
        CommandResult result = RunTool(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments[0];
        // Comparing the whole error text, not searching in it, makes an extra line such as the
        // usage text fail the test.
        EXPECT_EQ(result.err, c.error);
    }

    CommandResult version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    // A reverse search starting at position 0 can match only there, so this is a prefix test; what
    // follows the parenthesis is left open.
    EXPECT_EQ(version.out.rfind("vantu-content 4.5.4p2 (", 0), 0u) << version.out;
}

// Sources and files to dump that are not regular files (a FIFO would block the open, a
// device never ends) are errors that name them, never waited on, read or skipped.
TEST_F(ContentToolFixture, InputsThatAreNotRegularFilesAreRefusedByName)
{
    // This source is valid by itself, so a failed folder build can only come from the entry linked
    // beside it.
    WriteSource("src/mainData.json", R"({"objects": [{"pathID": 1, "class": "TimeManager"}]})");
    // The FIFO lies outside src, so the folder build meets it only through the link made in the
    // loop.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    const struct
    {
        const char* kind;
        std::string path;
    } inputs[] = {{"fifo", folder / "fifo"}, {"device", "/dev/zero"}};
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.kind);
        const std::string source = folder / "src/level0.json";
        // Removes the link of the previous round, not its target, because symlink fails when the
        // name is taken. In the first round there is nothing to remove, which is not an error.
        std::filesystem::remove(source);
        ASSERT_EQ(symlink(input.path.c_str(), source.c_str()), 0);
        CommandResult folderBuild = RunTool({"build", (folder / "src").c_str(), (folder / "out").c_str()});
        EXPECT_EQ(folderBuild.status, 1);
        // Builds must name the link, the path found in the source folder, while the dump below is
        // given the target directly and names that.
        EXPECT_NE(folderBuild.err.find(source + ": not a regular file"), std::string::npos)
            << folderBuild.err;
        // The valid mainData source must not be built either: one bad input stops the folder build
        // before the output folder appears.
        EXPECT_FALSE(Exists(folder / "out"));
        CommandResult fileBuild = RunTool({"build", source.c_str(), (folder / "level0").c_str()});
        EXPECT_EQ(fileBuild.status, 1);
        EXPECT_NE(fileBuild.err.find(source + ": not a regular file"), std::string::npos) << fileBuild.err;
        CommandResult dump = RunTool({"dump", input.path.c_str()});
        EXPECT_EQ(dump.status, 1);
        EXPECT_NE(dump.err.find(input.path + ": not a regular file"), std::string::npos) << dump.err;
    }
}

// Runs the built executable, so its own start and shutdown are covered, which the in-process
// helper bypasses.
TEST_F(ContentToolFixture, TheProgramStartsTheEngineAndExitsCleanly)
{
    const std::string source =
        WriteSource("mainData.json", R"({"objects": [{"pathID": 1, "class": "TagManager"}]})");
    // The && makes the dump run only after a successful build, and the shell returns the status of
    // the last command run, so one status covers both steps.
    const std::string command = std::string(VANTU_CONTENT_TOOL) + " build " + source + " " +
                                (folder / "mainData") + " && " + VANTU_CONTENT_TOOL + " dump " +
                                (folder / "mainData") + " > " + (folder / "dump.json");
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code; the code may be read only once the process
    // is known to have exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The source gives the TagManager no fields, so this layer name must come from the defaults
    // filled in by the engine.
    EXPECT_NE(ReadText(folder / "dump.json").find("\"Builtin Layer 0\": \"Default\""), std::string::npos);
    const int usage = std::system((std::string(VANTU_CONTENT_TOOL) + " > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(usage), 2);
}

// The default content holds every global manager the player loads, with its defaults (the build
// settings list the two scenes, the scripting manager the engine, game and interface assemblies
// and the game's scripts, the resources the language files), then the first scene with its
// script component, in exactly the form the dump prints. Its script component needs the
// scripting runtime, which the tool hosts as a process.
TEST_F(ContentToolFixture, DefaultContentBuildsAndHoldsTheManagersDefaults)
{
    const std::string managed = std::string(" --managed ") + VANTU_MANAGED_DIR;
    std::string buildErrors;
    const std::string data = DefaultGameData(buildErrors);
    ASSERT_FALSE(data.empty()) << buildErrors;
    const std::string command = std::string(VANTU_CONTENT_TOOL) + " dump '" + data + "/mainData'" + managed +
                                " > " + (folder / "mainData.json") + " 2> " + (folder / "dump.err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(folder / "dump.err");
    for (const char* name :
         {"mainData", "sharedassets0.assets", "level0", "sharedassets1.assets", "vantu default resources"})
        ASSERT_TRUE(Exists(data + "/" + name)) << name;

    // Expected managers, written with only the fields that differ from the defaults. In the
    // references m_FileID 1 means the first external, sharedassets0.assets, and 0 means this file
    // itself.
    const std::string defaults =
        WriteSource("defaults.json", R"({"externals": ["sharedassets0.assets"], "objects": [
        {"pathID": 1, "class": "InputManager"},
        {"pathID": 2, "class": "TagManager", "fields": {"tags": ["RewardTarget", ""]}},
        {"pathID": 3, "class": "TimeManager"}, {"pathID": 4, "class": "DelayedCallManager"},
        {"pathID": 5, "class": "PlayerSettings"},
        {"pathID": 6, "class": "BuildSettings", "fields": {"levels": ["Assets/Board.level", "Assets/Second.level",
            "Assets/LevelComplete.level", "Assets/LevelFailed.level", "Assets/Restart.level",
            "Assets/OutOfMoves.level", "Assets/Pause.level", "Assets/Hint.level", "Assets/Message.level",
            "Assets/Start.level", "Assets/Map.level", "Assets/Refill.level", "Assets/CoinShop.level",
            "Assets/MissingItems.level", "Assets/GiftNotice.level", "Assets/GiftReward.level",
            "Assets/CloudSave.level", "Assets/PageReward.level", "Assets/Characters.level", "Assets/Cards.level",
            "Assets/LevelStart.level", "Assets/Gate.level", "Assets/ComingSoon.level", "Assets/Settings.level",
            "Assets/Language.level"]}},
        {"pathID": 7, "class": "QualitySettings"},
        {"pathID": 8, "class": "ResourceManager", "fields": {"m_Container": [
            {"first": "fonts/kernodefault", "second": {"m_FileID": 1, "m_PathID": 1014}},
            {"first": "fonts/ui", "second": {"m_FileID": 1, "m_PathID": 1219}},
            {"first": "interface/click", "second": {"m_FileID": 1, "m_PathID": 1238}},
            {"first": "interface/controls", "second": {"m_FileID": 1, "m_PathID": 1235}},
            {"first": "interface/popup", "second": {"m_FileID": 1, "m_PathID": 1239}},
            {"first": "languages/english", "second": {"m_FileID": 0, "m_PathID": 1105}},
            {"first": "languages/french", "second": {"m_FileID": 0, "m_PathID": 1106}}]}},
        {"pathID": 9, "class": "MonoManager", "fields": {"m_Scripts": [{"m_FileID": 0, "m_PathID": 1016},
            {"m_FileID": 0, "m_PathID": 1015}, {"m_FileID": 0, "m_PathID": 664},
            {"m_FileID": 0, "m_PathID": 663}, {"m_FileID": 0, "m_PathID": 662},
            {"m_FileID": 0, "m_PathID": 661}, {"m_FileID": 0, "m_PathID": 660},
            {"m_FileID": 0, "m_PathID": 659}, {"m_FileID": 0, "m_PathID": 658}, {"m_FileID": 0, "m_PathID": 657},
            {"m_FileID": 0, "m_PathID": 16}, {"m_FileID": 0, "m_PathID": 15}, {"m_FileID": 0, "m_PathID": 14},
            {"m_FileID": 0, "m_PathID": 13}, {"m_FileID": 0, "m_PathID": 12}, {"m_FileID": 0, "m_PathID": 11}],
            "m_AssemblyNames": ["VantuEngine.dll", "", "Game.dll", "Glidebone_Runtime.dll", "UIToolkit.dll",
                                "TextMesh.dll"]}},
        {"pathID": 10, "class": "MasterServerInterface"}, {"pathID": 18, "class": "PhysicsManager"}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildSerializedFile(defaults, folder / "defaults", errors))
        << (errors.empty() ? "" : errors[0]);
    std::string defaultsText;
    const std::string contentText = ReadText(folder / "mainData.json");
    // Building and dumping the short source fills in the fields it leaves out, so both sides of
    // the comparison below are complete.
    ASSERT_TRUE(DumpSerializedFile(folder / "defaults", defaultsText, errors));
    // A comparison of text, not of parsed values: a change in key order or spacing also fails, and
    // the stored source must then be updated to what the dump prints.
    EXPECT_EQ(contentText, ReadText(std::string(VANTU_CONTENT_SOURCES) + "/mainData.json"));

    const nlohmann::json content = nlohmann::json::parse(contentText);
    const nlohmann::json managers = nlohmann::json::parse(defaultsText);
    // Looks up each expected manager by pathID, so the content may hold further objects, such as
    // those of the scene, without failing. Equality covers the class and all the fields.
    for (const nlohmann::json& manager : managers["objects"])
    {
        const nlohmann::json* found = nullptr;
        for (const nlohmann::json& object : content["objects"])
            if (object["pathID"] == manager["pathID"])
                found = &object;
        ASSERT_NE(found, nullptr) << manager["class"];
        EXPECT_EQ(*found, manager);
    }
    // The shader list holds the interface kit's shaders and the terrain's, each a shader of the
    // shared assets, so that scripts and the terrain find them by name.
    std::vector<std::string> listed;
    for (const nlohmann::json& object : content["objects"])
        if (object["class"] == "ScriptMapper")
            for (const nlohmann::json& entry : object["fields"]["m_Shaders"]["m_ObjectToName"])
            {
                EXPECT_EQ(entry["first"]["m_FileID"], 1) << entry["second"];
                listed.push_back(entry["second"]);
            }
    // The names checked below are 9 for the terrain and 2 times 5 for the interface, 19 in all;
    // the other 4 are covered by this count alone. Adding or removing a listed shader means
    // changing it.
    ASSERT_EQ(listed.size(), 23u);
    for (const char* name :
         {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Diffuse",
          "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
          "Hidden/TerrainEngine/Details/WavingDoublePass", "Nature/Terrain/Tree",
          "Hidden/TerrainEngine/BillboardTree", "Hidden/TerrainEngine/TreeImposter"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    // For "UIKit/Textured Colored" this asks for the name itself, "Hidden/UIKit/Textured Colored
    // 1", the same with " 4" and with " (TextureClip)", and "UIKit/Textured Colored (SoftClip)",
    // which has no Hidden prefix.
    for (const char* base : {"UIKit/Textured Colored", "UIKit/Premultiplied Colored"})
        for (const std::string& name :
             {std::string(base), "Hidden/" + std::string(base) + " 1", "Hidden/" + std::string(base) + " 4",
              "Hidden/" + std::string(base) + " (TextureClip)", std::string(base) + " (SoftClip)"})
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
}

// Every file of the default game, textures, shaders and materials included, dumps to a text
// that builds back to the same bytes.
TEST_F(ContentToolFixture, EveryDefaultContentFileDumpsToTextThatBuildsTheSameBytes)
{
    const std::string managed = std::string(" --managed ") + VANTU_MANAGED_DIR;
    const std::string tool = VANTU_CONTENT_TOOL;
    std::string buildErrors;
    const std::string data = DefaultGameData(buildErrors);
    ASSERT_FALSE(data.empty()) << buildErrors;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        names.push_back(entry.path().filename().string());
    // Keeps the test from passing on a nearly empty folder, where the loop would have little to
    // compare.
    ASSERT_GE(names.size(), 5u);
    auto holdsScripts = [](const std::string& path)
    {
        SerializedFile file;
        // A file that cannot be opened counts as holding scripts, so it goes to the tool, whose
        // dump then reports the failure; it is not passed over.
        if (!file.OpenFromDisk(path, nullptr, 64 * 1024, 4, 0, 0))
            return true;
        for (const ObjectTableEntry& entry : file.GetObjectTable())
            if (entry.classID == ClassID_MonoBehaviour || entry.classID == ClassID_MonoScript)
                return true;
        return false;
    };
    // The scene files, the built-in resources (the default GUI skin) and the first shared assets
    // (the default font) hold script objects, whose fields the tool knows when it hosts the
    // scripting runtime as a process: their texts are built again together, by one run of the
    // tool on the folder of texts, which also gives the scenes' script fields the asset files'
    // texts they refer to. The other files round-trip here (their texts join the folder for
    // those fields).
    const std::string texts = folder / "texts", again = folder / "again";
    // The shell's redirection below creates files but no folders, so this one must exist first.
    std::filesystem::create_directories(texts);
    std::vector<std::string> byTool;
    for (const std::string& name : names)
    {
        const std::string built = data + "/" + name;
        if (!holdsScripts(built))
        {
            std::string text;
            std::vector<std::string> errors;
            ASSERT_TRUE(DumpSerializedFile(built, text, errors)) << name << ": " << errors[0];
            // The temporary stream is closed at the end of this statement, so the text is
            // completely on disk before the tool reads the folder.
            std::ofstream(texts + "/" + name + ".json", std::ios::binary) << text;
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            ASSERT_TRUE(BuildSerializedFileBytes(text, name, bytes, errors)) << name << ": " << errors[0];
            EXPECT_EQ(ReadBytes(built), std::vector<uint8_t>(bytes.begin(), bytes.end())) << name;
            continue;
        }
        // The single quotes keep a name with spaces, such as "vantu default resources", as one
        // argument. The error log is overwritten for each file, so a failure prints only its own
        // messages.
        const std::string command = tool + " dump '" + built + "'" + managed + " > '" + texts + "/" + name +
                                    ".json' 2> " + (folder / "dump.err");
        EXPECT_EQ(std::system(command.c_str()), 0) << name << ": " << ReadText(folder / "dump.err");
        byTool.push_back(name);
    }
    // Runs after the loop because the folder must hold the texts of all the files by then.
    ASSERT_EQ(std::system((tool + " build '" + texts + "' '" + again + "'" + managed + " 2> " +
                           (folder / "rebuild.err"))
                              .c_str()),
              0)
        << ReadText(folder / "rebuild.err");
    // Only the files dumped by the tool are compared here; the others were already compared in the
    // loop, although this run builds their texts as well.
    for (const std::string& name : byTool)
        EXPECT_EQ(ReadBytes(data + "/" + name), ReadBytes(again + "/" + name)) << name;
}
