/*
 * Runs the content tool as a process on sources with script components and script assets, and
 * checks its exit status, its messages, its dump and the bytes it builds. Helper functions make
 * the JSON text with the fields under test passed in, RunProgram runs one command line and
 * collects the result, and FindObject picks an object out of a parsed dump. A typical test builds
 * a source, dumps the output and compares the printed fields with the given ones. Script fields
 * can be laid out only with a Managed folder, which kManaged adds to a command. The choice of
 * assemblies is tested by calling its function directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "ContentToolTestSupport.h"
#include "Tools/ContentTool/ContentScriptRuntime.h"

namespace
{
// What one run of the tool left behind, with both streams already read into memory, so a result
// stays good after later runs overwrite the files.
struct ProgramResult
{
    // The exit code, or -1 if the command did not end by exiting, for instance through a signal.
    // The tests expect 0 for success and 1 for reported errors.
    int status;
    std::string out;
    std::string err;
};

// Reads in binary mode, so that the text can be compared byte for byte. A file that cannot be
// opened gives an empty string.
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
    // Each run uses the same two files, so runs in one folder must follow each other and not
    // overlap.
    const std::string out = folder + "/program.out", err = folder + "/program.err";
    // The command goes through the shell without quoting, so the paths and arguments must not
    // contain spaces or characters the shell treats specially.
    const int status =
        std::system((std::string(VANTU_CONTENT_TOOL) + " " + arguments + " > " + out + " 2> " + err).c_str());
    // std::system gives a wait status, not an exit code, so it has to be taken apart before it can
    // be compared with 0 or 1.
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

// Starts with a space, so it can be added directly to the end of a command. The folder is joined
// on by the compiler as an adjacent string literal.
const char kManaged[] = " --managed " VANTU_MANAGED_DIR;

// A script asset, a game object and its script component with the script's one field.
std::string ScriptSource(const std::string& behaviourFields)
{
    // The given text lands right after m_Script inside the component's fields, so it must be empty
    // or start with a comma, as in , "greeting": "hi". The component has path ID 3 but is the
    // second object, so messages call it objects[1].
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

// Searches the dump's objects for a path ID and gives null if there is none. The pointer leads
// into the dump, which must outlive it. The dump must have an "objects" member, because the
// subscript of a constant JSON value cannot add a missing one.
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
    // The source has no MonoManager to list assemblies, so the script's assembly is named on the
    // command line.
    ProgramResult build =
        RunProgram(folder.Path(), "build " + source + " " + built + kManaged + " --assembly Game.dll");
    ASSERT_EQ(build.status, 0) << build.err;

    ProgramResult dump = RunProgram(folder.Path(), "dump " + built + kManaged);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const nlohmann::json printed = nlohmann::json::parse(dump.out);
    const nlohmann::json* behaviour = FindObject(printed, 3);
    ASSERT_NE(behaviour, nullptr) << dump.out;
    EXPECT_EQ((*behaviour)["fields"]["greeting"], "hi there");
    // The references around the script's own field must survive too: path ID 7 is the script asset
    // and 2 the game object.
    EXPECT_EQ((*behaviour)["fields"]["m_Script"]["m_PathID"], 7);
    EXPECT_EQ((*behaviour)["fields"]["m_GameObject"]["m_PathID"], 2);

    // Without the runtime the script's fields cannot be laid out: an error, not a short object,
    // and one line for the one script component.
    ProgramResult blind = RunProgram(folder.Path(), "dump " + built);
    EXPECT_EQ(blind.status, 1);
    // Compares the whole error output, so a second line for the same component would fail. The
    // number in objects[1] is the position in the file, where the path IDs run 2, 3, 7, and not
    // the path ID 3.
    EXPECT_EQ(blind.err, "error: " + built +
                             ": objects[1].fields: the fields of its script are known only when the script "
                             "asset is in this file and its class is in the loaded assemblies (dump with "
                             "--managed DIR)\n");

    // A file beside a Managed folder, as in a data folder, is dumped with that folder's scripts.
    std::filesystem::create_directory_symlink(VANTU_MANAGED_DIR, folder / "Managed");
    // This is the same command that failed above. The link to the Managed folder must therefore be
    // made after that run, or the earlier dump would have found the scripts as well.
    ProgramResult beside = RunProgram(folder.Path(), "dump " + built);
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, dump.out);
}

// Every row uses the same script component and changes its fields or the options, and each expects
// a message that tells the causes apart.
TEST_F(ContentToolFixture, ScriptComponentErrorsNameTheCause)
{
    struct Case
    {
        const char* name;
        std::string fields;
        // Added to the end of the build command, so it is empty or starts with a space. Without
        // --managed the tool has no scripts to take a layout from.
        std::string options;
        std::string error;
    };
    // Kept as a std::string so that a row can add a further option with +, which two character
    // arrays do not allow.
    const std::string managed = kManaged;
    // The wrong type row gives the number 5 to the field that holds text in the other rows. The
    // folder in the fourth row exists, but its name is not "Managed", and that alone is refused.
    const Case cases[] = {
        {"no runtime", R"(, "greeting": "hi")", "", "build with --managed DIR"},
        {"unknown field", R"(, "nope": 1)", managed, "objects[1].fields.nope"},
        {"wrong field type", R"(, "greeting": 5)", managed, "objects[1].fields.greeting"},
        {"not a Managed folder", R"(, "greeting": "hi")", " --managed " + folder.Path(),
         "not a folder named \"Managed\""},
        // A script assembly the content names that does not load is an error of its own.
        {"missing assembly", R"(, "greeting": "hi")", managed + " --assembly Nowhere.dll",
         "the script assembly Nowhere.dll did not load"},
    };
    for (const Case& test : cases)
    {
        const std::string source = WriteSource("bad.json", ScriptSource(test.fields));
        // The slash binds more tightly than the plus signs, so the output path is joined first and
        // then put into the command.
        ProgramResult result =
            RunProgram(folder.Path(), "build " + source + " " + folder / "bad" + test.options);
        EXPECT_EQ(result.status, 1) << test.name;
        EXPECT_NE(result.err.find(test.error), std::string::npos) << test.name << ": " << result.err;
        // The rows share one output name, so a file left by a failed build would show up here and
        // in the rows that follow.
        EXPECT_FALSE(Exists(folder / "bad")) << test.name;
    }
}

namespace
{
// Checks which assemblies are chosen from a source, from names given by the caller, and from the
// fallback when the source has no list. The decoys in the first source, an object named
// m_AssemblyNames and a nested list of that name on a game object, must not be taken for the
// manager's list.
TEST_F(ContentToolFixture, AssembliesComeFromTheMonoManagerOfTheSource)
{
    using Names = std::vector<std::string>;
    // A list of the same name elsewhere in the source is not the manager's.
    const std::string mainData = WriteSource("mainData.json", R"({"objects": [
        {"pathID": 1, "class": "GameObject", "fields": {"m_Name": "m_AssemblyNames",
            "m_Extra": {"m_AssemblyNames": ["Other.dll"]}}},
        {"pathID": 2, "class": "MonoManager", "fields": {"m_Scripts": [],
            "m_AssemblyNames": ["VantuEngine.dll", "", "Game.dll"]}}]})");
    // This test puts nothing in that folder, so the fallback list further down is no more than the
    // engine's assembly and an empty name.
    const std::string managed = folder.Path() + "/Managed";
    // The empty name in the middle is kept, and so is the order: the list has to come out entry
    // for entry as the manager gives it.
    EXPECT_EQ(ChooseContentAssemblies({}, mainData, managed), (Names{"VantuEngine.dll", "", "Game.dll"}));
    // The source may also be a folder. At this point mainData.json is the only source in it, so
    // the answer is the same as for the file itself.
    EXPECT_EQ(ChooseContentAssemblies({}, folder.Path(), managed),
              (Names{"VantuEngine.dll", "", "Game.dll"}));
    // Named assemblies add to the list, each once.
    EXPECT_EQ(ChooseContentAssemblies({"Mine.dll", "Game.dll"}, mainData, managed),
              (Names{"VantuEngine.dll", "", "Game.dll", "Mine.dll"}));

    // Without a manager the Managed folder's assemblies are taken.
    const std::string noManager =
        WriteSource("level0.json", R"({"objects": [{"pathID": 1, "class": "MonoManager"}]})");
    // This source does have a MonoManager, but one without m_AssemblyNames, which counts the same
    // as having none.
    EXPECT_EQ(ChooseContentAssemblies({}, noManager, managed), (Names{"VantuEngine.dll", ""}));

    // The class may follow the fields; the first manager's list counts.
    const std::string fieldsFirst = WriteSource("level1.json", R"({"objects": [
        {"fields": {"m_AssemblyNames": ["VantuEngine.dll", "", "First.dll"]}, "class": "MonoManager",
            "pathID": 1},
        {"pathID": 2, "class": "MonoManager", "fields": {"m_AssemblyNames": ["Second.dll"]}}]})");
    // In the first object the list comes before the class that gives it its meaning, so it cannot
    // be dropped or accepted until the whole object has been seen. Second.dll is absent: the lists
    // of two managers are not merged.
    EXPECT_EQ(ChooseContentAssemblies({}, fieldsFirst, managed), (Names{"VantuEngine.dll", "", "First.dll"}));
    // A source that is not JSON names none.
    const std::string broken = WriteSource("level2.json", R"({"objects": [{"class": "MonoManager", )");
    // The text breaks off after the class name, and the result is the fallback list, not an
    // exception.
    EXPECT_EQ(ChooseContentAssemblies({}, broken, managed), (Names{"VantuEngine.dll", ""}));
}
} // namespace

namespace
{
// A rig (game object, transform, skinned renderer and bone animation), two script data assets
// (an element and a block type) and their scripts; the animation's and the block type's fields
// are given. Beside it the file its first external names; the second names no source.
std::string ReferenceSource(const std::string& animationFields, const std::string& blockFields)
{
    // Messages count objects by position, not by path ID: the animation, path ID 4, is objects[3],
    // and the block type, path ID 6, is objects[5]. File ID 1 is shared.assets and 2 is
    // missing.assets. Path IDs 5, 6 and 7 are assets of the scripts ElementType, BlockType and
    // SpriteType. Both given texts follow another field, so each must be empty or start with a
    // comma.
    return R"({"externals": ["shared.assets", "missing.assets"], "objects": [
        {"pathID": 1, "class": "GameObject", "fields": {"m_Name": "Rig", "m_Component": [
            {"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}},
            {"first": 137, "second": {"m_FileID": 0, "m_PathID": 3}},
            {"first": 114, "second": {"m_FileID": 0, "m_PathID": 4}}]}},
        {"pathID": 2, "class": "Transform", "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1}}},
        {"pathID": 3, "class": "SkinnedMeshRenderer", "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1}}},
        {"pathID": 4, "class": "MonoBehaviour", "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1},
            "m_Enabled": 1, "m_Script": {"m_FileID": 0, "m_PathID": 10})" +
           animationFields + R"(}},
        {"pathID": 5, "class": "MonoBehaviour", "fields": {"m_Script": {"m_FileID": 0, "m_PathID": 11},
            "m_Name": "Fire"}},
        {"pathID": 6, "class": "MonoBehaviour", "fields": {"m_Script": {"m_FileID": 0, "m_PathID": 12},
            "m_Name": "Red")" +
           blockFields + R"(}},
        {"pathID": 10, "class": "MonoScript", "fields": {"m_Name": "BoneAnimation", "m_ClassName": "BoneAnimation",
            "m_Namespace": "Glidebone", "m_AssemblyName": "Glidebone_Runtime.dll"}},
        {"pathID": 11, "class": "MonoScript", "fields": {"m_Name": "ElementType", "m_ClassName": "ElementType",
            "m_Namespace": "Game", "m_AssemblyName": "Game.dll"}},
        {"pathID": 7, "class": "MonoBehaviour", "fields": {"m_Script": {"m_FileID": 0, "m_PathID": 13},
            "m_Name": "Red sheet"}},
        {"pathID": 12, "class": "MonoScript", "fields": {"m_Name": "BlockType", "m_ClassName": "BlockType",
            "m_Namespace": "Game", "m_AssemblyName": "Game.dll"}},
        {"pathID": 13, "class": "MonoScript", "fields": {"m_Name": "SpriteType", "m_ClassName": "SpriteType",
            "m_Namespace": "Game", "m_AssemblyName": "Game.dll"}}]})";
}

// A reference as JSON text: Ref(1, 2) is path ID 2 in the first external file, Ref(0, 3) is path
// ID 3 in the file itself, and Ref(0, 0) is the null reference.
std::string Ref(int fileID, int pathID)
{
    return R"({"m_FileID": )" + std::to_string(fileID) + R"(, "m_PathID": )" + std::to_string(pathID) + "}";
}

// One bone whose game object and transform are given.
std::string Bone(const std::string& gameObject, const std::string& transform)
{
    // Includes the square brackets, so it is the whole value of the bones field. The last two
    // references are null, which leaves the game object and the transform as the ones a row can
    // get wrong.
    return R"([{"boneName": "hip", "quad": {"triangles": [0, 3, 1, 3, 2, 1]}, "gameObject": )" + gameObject +
           R"(, "boneTransform": )" + transform + R"(, "quadTransform": )" + Ref(0, 0) + R"(, "collider": )" +
           Ref(0, 0) + R"(, "boneColor": {"blend": 0.0, "color": {"r": 1.0, "g": 1.0, "b": 1.0, "a": 1.0}},
           "index": 0, "boneId": 0, "shown": 1, "visible": 1, "materialIndex": 0, "depth": 1}])";
}
} // namespace

// References of script fields, alone, in arrays, in lists and inside nested classes, to this file
// and to another of the content: built and dumped as given, or refused with the field's path.
TEST_F(ContentToolFixture, ScriptFieldReferencesAreBuiltAsGivenOrRefusedWithTheirReason)
{
    // The source of the external "shared.assets" is that name with .json added, beside the level.
    // Its two objects give the rows a Material that fits, a TextAsset that does not, and no path
    // ID 99. No source is written for "missing.assets".
    WriteSource("shared.assets.json", R"({"objects": [{"pathID": 1, "class": "Material"},
        {"pathID": 2, "class": "TextAsset", "fields": {"m_Name": "notes"}}]})");
    struct Case
    {
        const char* name;
        std::string animationFields, blockFields;
        std::string error; // empty: builds, and dumps back as given
    };
    // The rows that build come as pairs with refused ones. A renderer field takes path ID 3 but
    // not the Transform at 2, and spriteType takes the SpriteType asset at 7 but not a TextAsset.
    // A list of ElementType assets refuses a BlockType, although both are stored as MonoBehaviour,
    // so the script's class is compared too. Messages for lists and nested classes carry the full
    // path down to the element.
    const Case cases[] = {
        {"single, this file", R"(, "skinnedRenderer": )" + Ref(0, 3), "", ""},
        {"array, other file, with a null", R"(, "materials": [)" + Ref(1, 1) + ", " + Ref(0, 0) + "]", "",
         ""},
        {"nested class in an array", R"(, "bones": )" + Bone(Ref(0, 1), Ref(0, 2)), "", ""},
        {"list of script assets, and a script asset of another script class", "",
         R"(, "linkElements": [)" + Ref(0, 5) + R"(], "element": )" + Ref(0, 5) + R"(, "spriteType": )" +
             Ref(0, 7),
         ""},
        {"an asset of another class in a script asset field", "", R"(, "spriteType": )" + Ref(1, 2),
         "objects[5].fields.spriteType: path ID 2 of \"shared.assets\" is a TextAsset, which is not a "
         "SpriteType"},
        {"wrong class", R"(, "skinnedRenderer": )" + Ref(0, 2), "",
         "objects[3].fields.skinnedRenderer: path ID 2 of this file is a Transform, which is not a "
         "SkinnedMeshRenderer or a class derived from it"},
        {"wrong script class in a list", "", R"(, "linkElements": [)" + Ref(0, 5) + ", " + Ref(0, 6) + "]",
         "objects[5].fields.linkElements[1]: path ID 6 of this file is a BlockType, which is not a "
         "ElementType"},
        {"wrong class in a nested class", R"(, "bones": )" + Bone(Ref(0, 2), Ref(0, 2)), "",
         "objects[3].fields.bones[0].gameObject: path ID 2 of this file is a Transform"},
        {"missing path ID", R"(, "materials": [)" + Ref(0, 99) + "]", "",
         "objects[3].fields.materials[0]: path ID 99 is not in this file"},
        {"missing path ID of another file", R"(, "materials": [)" + Ref(1, 99) + "]", "",
         "objects[3].fields.materials[0]: path ID 99 is not in \"shared.assets\""},
        {"file without a source", R"(, "skinnedRenderer": )" + Ref(2, 1), "",
         "objects[3].fields.skinnedRenderer: file ID 2 names \"missing.assets\", which is not among the "
         "content's files"},
    };
    for (const Case& test : cases)
    {
        const std::string source =
            WriteSource("level.json", ReferenceSource(test.animationFields, test.blockFields));
        const std::string built = folder / "level";
        // A row that built leaves its output behind, so it is removed first; otherwise the check
        // for no output in a refused row would find the file of an earlier one.
        std::filesystem::remove(built);
        ProgramResult build = RunProgram(folder.Path(), "build " + source + " " + built + kManaged);
        if (!test.error.empty())
        {
            EXPECT_EQ(build.status, 1) << test.name;
            EXPECT_NE(build.err.find(test.error), std::string::npos) << test.name << ": " << build.err;
            EXPECT_FALSE(Exists(built)) << test.name;
            // A refused row has no file, so there is nothing to dump or rebuild.
            continue;
        }
        ASSERT_EQ(build.status, 0) << test.name << ": " << build.err;
        ProgramResult dump = RunProgram(folder.Path(), "dump " + built + kManaged);
        ASSERT_EQ(dump.status, 0) << test.name << ": " << dump.err;
        const nlohmann::json printed = nlohmann::json::parse(dump.out);
        const nlohmann::json given =
            nlohmann::json::parse(ReferenceSource(test.animationFields, test.blockFields));
        // The animation and the block type are the two objects whose fields the rows change.
        for (int pathID : {4, 6})
        {
            // The loop below goes through the given fields only, so the dump may print further
            // ones, such as those left at their defaults, without failing.
            const nlohmann::json& fields = (*FindObject(printed, pathID))["fields"];
            for (const auto& [key, value] : (*FindObject(given, pathID))["fields"].items())
                EXPECT_EQ(fields[key], value) << test.name << ": " << key;
        }
        // The dump builds back to the same bytes.
        const std::string again = WriteSource("again.json", dump.out);
        // The dump is written into the same folder, so shared.assets.json lies beside it and
        // references to file ID 1 can be checked again.
        ProgramResult rebuild =
            RunProgram(folder.Path(), "build " + again + " " + (folder / "again") + kManaged);
        ASSERT_EQ(rebuild.status, 0) << test.name << ": " << rebuild.err;
        EXPECT_EQ(ReadBytes(built), ReadBytes(folder / "again")) << test.name;
    }
}

namespace
{
// A style with every field given, as an array element must be.
std::string WholeStyle(const std::string& name, int fontSize)
{
    // The object is left open here. Each later piece starts with a comma, and the closing brace
    // comes with the last one.
    std::string style = R"({"m_Name": ")" + name + "\"";
    // The states all get the same value, with no background and black opaque text, so the name and
    // the font size are what tells one style from another.
    for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover",
                              "m_OnActive", "m_OnFocused"})
        style +=
            std::string(", \"") + state +
            R"(": {"m_Background": {"m_FileID": 0, "m_PathID": 0}, "m_TextColor": {"r": 0, "g": 0, "b": 0, "a": 1}})";
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        style +=
            std::string(", \"") + offset + R"(": {"m_Left": 0, "m_Right": 0, "m_Top": 0, "m_Bottom": 0})";
    return style + R"(, "m_Font": {"m_FileID": 0, "m_PathID": 0}, "m_FontSize": )" +
           std::to_string(fontSize) +
           R"(, "m_FontStyle": 0, "m_Alignment": 0, "m_WordWrap": false, "m_RichText": false, "m_TextClipping": 0,
        "m_ImagePosition": 0, "m_ContentOffset": {"x": 0, "y": 0}, "m_FixedWidth": 0, "m_FixedHeight": 0,
        "m_StretchWidth": false, "m_StretchHeight": false})";
}

// A skin asset (styles, custom styles, settings and font) and its script; each stored field's
// name is given by the table.
std::string SkinSource(const std::map<std::string, std::string>& name)
{
    // Turns the table's key into the quoted field name for the source. Since at() throws for a key
    // that is missing, an incomplete table stops the test instead of making a field with an empty
    // name.
    auto n = [&](const char* key) { return "\"" + name.at(key) + "\""; };
    // The box and scroll view styles are given in part and rely on defaults for the rest, while
    // the custom style is a list element and must be whole. The values stand apart from each
    // other, such as alignment 3, left padding 7 and font size 21, so one read into the wrong
    // field is noticed.
    return R"({"objects": [
        {"pathID": 1, "class": "MonoBehaviour", "fields": {"m_Script": {"m_FileID": 0, "m_PathID": 2},
            "m_Name": "Plain", )" +
           n("font") + R"(: {"m_FileID": 0, "m_PathID": 3}, )" + n("box") +
           R"(: {"m_Name": "box", "m_Alignment": 3, "m_Normal": {"m_Background": {"m_FileID": 0, "m_PathID": 0},
                "m_TextColor": {"r": 0.5, "g": 0.25, "b": 0, "a": 1}}, "m_Padding": {"m_Left": 7, "m_Right": 0, "m_Top": 0, "m_Bottom": 0}},
            )" +
           n("scrollView") +
           R"(: {"m_Name": "scrollview", "m_WordWrap": true},
            )" +
           n("custom") + ": [" + WholeStyle("Title", 21) + R"(],
            )" +
           n("settings") + R"(: {)" + n("doubleClick") + R"(: 0, )" + n("flashSpeed") + R"(: 0.5, )" +
           n("caretColor") +
           R"(: {"r": 0, "g": 1, "b": 0, "a": 1}}}},
        {"pathID": 2, "class": "MonoScript", "fields": {"m_Name": "GUISkin", "m_ClassName": "GUISkin",
            "m_Namespace": "VantuEngine", "m_AssemblyName": "VantuEngine.dll"}},
        {"pathID": 3, "class": "Font", "fields": {"m_Name": "Skin font"}}]})";
}
} // namespace

// A skin stored with its fields' plain names (and the settings' likewise) builds the same file as
// one stored with the "m_" names, and its styles, font and settings are read into those fields.
TEST_F(ContentToolFixture, SkinFieldsUnderTheirPlainNamesLoadIntoTheStoredOnes)
{
    // The keys are this test's own words for the fields, and the values are the names written into
    // the source. selectWordOnDoubleClick is the same in both tables, because its stored name has
    // no "m_" in front.
    const std::map<std::string, std::string> stored = {
        {"font", "m_SkinFont"},
        {"box", "m_BoxStyle"},
        {"scrollView", "m_ScrollViewStyle"},
        {"custom", "m_CustomStyles"},
        {"settings", "m_SkinSettings"},
        {"doubleClick", "selectWordOnDoubleClick"},
        {"flashSpeed", "m_CaretFlashSpeed"},
        {"caretColor", "m_CaretColor"},
    };
    const std::map<std::string, std::string> plain = {
        {"font", "skinFont"},
        {"box", "boxStyle"},
        {"scrollView", "scrollViewStyle"},
        {"custom", "customStyles"},
        {"settings", "skinSettings"},
        {"doubleClick", "selectWordOnDoubleClick"},
        {"flashSpeed", "caretFlashSpeed"},
        {"caretColor", "caretColor"},
    };
    // Two sources with the same values and different field names, each built to its own output.
    const std::string built = folder / "stored", renamed = folder / "plain";
    ProgramResult build = RunProgram(
        folder.Path(), "build " + WriteSource("stored.json", SkinSource(stored)) + " " + built + kManaged);
    ASSERT_EQ(build.status, 0) << build.err;
    ProgramResult buildPlain = RunProgram(
        folder.Path(), "build " + WriteSource("plain.json", SkinSource(plain)) + " " + renamed + kManaged);
    ASSERT_EQ(buildPlain.status, 0) << buildPlain.err;
    // Equal bytes mean that a plain name is matched to its stored field while building, and that
    // the file keeps no trace of the name used in the source.
    EXPECT_EQ(ReadBytes(built), ReadBytes(renamed));

    // Dumps the file built from the plain names. Equal bytes alone would not show that the values
    // arrived, as both builds could have dropped them in the same way.
    ProgramResult dump = RunProgram(folder.Path(), "dump " + renamed + kManaged);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const nlohmann::json printed = nlohmann::json::parse(dump.out);
    const nlohmann::json& skin = (*FindObject(printed, 1))["fields"];
    EXPECT_EQ(skin["m_SkinFont"]["m_PathID"], 3) << dump.out;
    EXPECT_EQ(skin["m_BoxStyle"]["m_Alignment"], 3) << dump.out;
    EXPECT_EQ(skin["m_BoxStyle"]["m_Padding"]["m_Left"], 7) << dump.out;
    // 0.25 here and 0.5 for the flash speed have exact binary forms, so they can be compared for
    // equality after being stored as floating-point numbers.
    EXPECT_EQ(skin["m_BoxStyle"]["m_Normal"]["m_TextColor"]["g"], 0.25) << dump.out;
    EXPECT_EQ(skin["m_ScrollViewStyle"]["m_WordWrap"], true) << dump.out;
    // The size is asserted before the first element is used, since a constant JSON array must not
    // be indexed past its end.
    ASSERT_EQ(skin["m_CustomStyles"].size(), 1u) << dump.out;
    EXPECT_EQ(skin["m_CustomStyles"][0]["m_Name"], "Title");
    EXPECT_EQ(skin["m_CustomStyles"][0]["m_FontSize"], 21);
    EXPECT_EQ(skin["m_SkinSettings"]["selectWordOnDoubleClick"], 0) << dump.out;
    EXPECT_EQ(skin["m_SkinSettings"]["m_CaretFlashSpeed"], 0.5) << dump.out;
    EXPECT_EQ(skin["m_SkinSettings"]["m_CaretColor"]["g"], 1) << dump.out;
    // The dump prints the stored names only, so a plain name found here would mean that a field
    // was kept a second time under its other name.
    for (const char* earlier : {"skinFont", "boxStyle", "customStyles", "skinSettings"})
        EXPECT_FALSE(skin.contains(earlier)) << earlier;
}
