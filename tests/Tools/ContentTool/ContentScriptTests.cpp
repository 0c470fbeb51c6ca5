#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "ContentToolTestSupport.h"
#include "Tools/ContentTool/ContentScriptRuntime.h"

namespace
{
struct ProgramResult
{
    int status;
    std::string out;
    std::string err;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool as a process: the scripting runtime starts once per process.
ProgramResult RunProgram(const std::string& folder, const std::string& arguments)
{
    const std::string out = folder + "/program.out", err = folder + "/program.err";
    const int status =
        std::system((std::string(VANTU_CONTENT_TOOL) + " " + arguments + " > " + out + " 2> " + err).c_str());
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

const char kManaged[] = " --managed " VANTU_MANAGED_DIR;

// A script asset, a game object and its script component with the script's one field.
std::string ScriptSource(const std::string& behaviourFields)
{
    return R"({"objects": [
        {"pathID": 2, "class": "GameObject", "fields": {"m_Name": "Holder",
            "m_Component": [{"first": 114, "second": {"m_FileID": 0, "m_PathID": 3}}]}},
        {"pathID": 3, "class": "MonoBehaviour", "fields": {
            "m_GameObject": {"m_FileID": 0, "m_PathID": 2}, "m_Enabled": 1,
            "m_Script": {"m_FileID": 0, "m_PathID": 7})" +
           behaviourFields + R"(}},
        {"pathID": 7, "class": "MonoScript", "fields": {"m_Name": "FrameCounter",
            "m_ClassName": "FrameCounter", "m_Namespace": "Game", "m_AssemblyName": "Game.dll"}}]})";
}

const nlohmann::json* FindObject(const nlohmann::json& dump, int pathID)
{
    for (const nlohmann::json& object : dump["objects"])
        if (object["pathID"] == pathID)
            return &object;
    return nullptr;
}
} // namespace

// The script asset comes after its component in the source: the component still gets the
// script's layout, and the dump prints the field as it was given.
TEST_F(ContentToolFixture, ScriptComponentKeepsItsManagedFieldsThroughBuildAndDump)
{
    const std::string source = WriteSource("level.json", ScriptSource(R"(, "greeting": "hi there")"));
    const std::string built = folder / "level";
    ProgramResult build =
        RunProgram(folder.Path(), "build " + source + " " + built + kManaged + " --assembly Game.dll");
    ASSERT_EQ(build.status, 0) << build.err;

    ProgramResult dump = RunProgram(folder.Path(), "dump " + built + kManaged);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const nlohmann::json printed = nlohmann::json::parse(dump.out);
    const nlohmann::json* behaviour = FindObject(printed, 3);
    ASSERT_NE(behaviour, nullptr) << dump.out;
    EXPECT_EQ((*behaviour)["fields"]["greeting"], "hi there");
    EXPECT_EQ((*behaviour)["fields"]["m_Script"]["m_PathID"], 7);
    EXPECT_EQ((*behaviour)["fields"]["m_GameObject"]["m_PathID"], 2);

    // Without the runtime the script's fields cannot be laid out: an error, not a short object.
    ProgramResult blind = RunProgram(folder.Path(), "dump " + built);
    EXPECT_EQ(blind.status, 1);
    EXPECT_NE(blind.err.find("--managed DIR"), std::string::npos) << blind.err;
}

TEST_F(ContentToolFixture, ScriptComponentErrorsNameTheCause)
{
    struct Case
    {
        const char* name;
        std::string fields;
        std::string options;
        std::string error;
    };
    const std::string managed = kManaged;
    const Case cases[] = {
        {"no runtime", R"(, "greeting": "hi")", "", "build with --managed DIR"},
        {"unknown field", R"(, "nope": 1)", managed, "objects[1].fields.nope"},
        {"wrong field type", R"(, "greeting": 5)", managed, "objects[1].fields.greeting"},
        {"not a Managed folder", R"(, "greeting": "hi")", " --managed " + folder.Path(),
         "not a folder named \"Managed\""},
        // A script assembly the content names that does not load is an error of its own.
        {"missing assembly", R"(, "greeting": "hi")", managed + " --assembly Nowhere.dll",
         "a script assembly did not load"},
    };
    for (const Case& test : cases)
    {
        const std::string source = WriteSource("bad.json", ScriptSource(test.fields));
        ProgramResult result =
            RunProgram(folder.Path(), "build " + source + " " + folder / "bad" + test.options);
        EXPECT_EQ(result.status, 1) << test.name;
        EXPECT_NE(result.err.find(test.error), std::string::npos) << test.name << ": " << result.err;
        EXPECT_FALSE(Exists(folder / "bad")) << test.name;
    }
}

namespace
{
TEST_F(ContentToolFixture, AssembliesComeFromTheMonoManagerOfTheSource)
{
    using Names = std::vector<std::string>;
    // A list of the same name elsewhere in the source is not the manager's.
    const std::string mainData = WriteSource("mainData.json", R"({"objects": [
        {"pathID": 1, "class": "GameObject", "fields": {"m_Name": "m_AssemblyNames",
            "m_Extra": {"m_AssemblyNames": ["Other.dll"]}}},
        {"pathID": 2, "class": "MonoManager", "fields": {"m_Scripts": [],
            "m_AssemblyNames": ["VantuEngine.dll", "", "Game.dll"]}}]})");
    const std::string managed = folder.Path() + "/Managed";
    EXPECT_EQ(ChooseContentAssemblies({}, mainData, managed), (Names{"VantuEngine.dll", "", "Game.dll"}));
    EXPECT_EQ(ChooseContentAssemblies({}, folder.Path(), managed),
              (Names{"VantuEngine.dll", "", "Game.dll"}));
    EXPECT_EQ(ChooseContentAssemblies({"Mine.dll"}, mainData, managed),
              (Names{"VantuEngine.dll", "", "Mine.dll"}));

    // Without a manager the Managed folder's assemblies are taken.
    const std::string noManager =
        WriteSource("level0.json", R"({"objects": [{"pathID": 1, "class": "MonoManager"}]})");
    EXPECT_EQ(ChooseContentAssemblies({}, noManager, managed), (Names{"VantuEngine.dll", ""}));

    // The class may follow the fields; the first manager's list counts.
    const std::string fieldsFirst = WriteSource("level1.json", R"({"objects": [
        {"fields": {"m_AssemblyNames": ["VantuEngine.dll", "", "First.dll"]}, "class": "MonoManager",
            "pathID": 1},
        {"pathID": 2, "class": "MonoManager", "fields": {"m_AssemblyNames": ["Second.dll"]}}]})");
    EXPECT_EQ(ChooseContentAssemblies({}, fieldsFirst, managed), (Names{"VantuEngine.dll", "", "First.dll"}));
    // A source that is not JSON names none.
    const std::string broken = WriteSource("level2.json", R"({"objects": [{"class": "MonoManager", )");
    EXPECT_EQ(ChooseContentAssemblies({}, broken, managed), (Names{"VantuEngine.dll", ""}));
}
} // namespace
