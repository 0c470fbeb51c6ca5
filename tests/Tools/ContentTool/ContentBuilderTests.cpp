/*
 * Builds serialized content files from JSON sources, then reads them through the engine's own
 * reader or dumps them back to text, and checks the values, the bytes and the error messages.
 * Sources are written below the fixture's folder; a build returns success and fills a list of
 * errors, and a ReadBack over the output turns its stored objects into live ones for the asserts.
 * Tests of refused input are tables of sources and the message text they must give. The folder
 * tests build a whole directory at once, and one of them forks a child for each build step to see
 * what a sudden end leaves on disk.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "ContentToolTestSupport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// A game object with its transform, a child transform in another file, and two managers.
const char kScene[] = R"({
  "externals": ["sharedassets0.assets"],
  "objects": [
    {"pathID": 2, "class": "Transform", "fields": {
      "m_GameObject": {"m_FileID": 0, "m_PathID": 1},
      "m_LocalPosition": {"x": 1.5, "y": -2, "z": 0.1},
      "m_Children": [{"m_FileID": 1, "m_PathID": 7}]}},
    {"pathID": 1, "class": "GameObject", "fields": {
      "m_Component": [{"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}}],
      "m_Name": "Crate \u00e9", "m_Layer": 5}},
    {"pathID": 3, "class": "TimeManager", "fields": {"Fixed Timestep": 0.025}},
    {"pathID": 4, "class": "InputManager", "fields": {"m_Axes": [
      {"m_Name": "Fire", "descriptiveName": "", "descriptiveNegativeName": "",
       "negativeButton": "", "positiveButton": "space", "altNegativeButton": "",
       "altPositiveButton": "", "gravity": 1000, "dead": 0.001, "sensitivity": 1000,
       "snap": false, "invert": false, "type": 0, "axis": 0, "joyNum": 0}]}}
  ]
})";

// An axis with its fields written out in full, since an element of a list gets no defaults: the
// error table below expects "missing field" for an axis that has just m_Name. The word "space"
// occurs once in it, which lets a test cut it out and put another key name in its place.
const std::string kFireAxis = R"({"m_Name": "Fire", "descriptiveName": "", "descriptiveNegativeName": "",
  "negativeButton": "", "positiveButton": "space", "altNegativeButton": "", "altPositiveButton": "",
  "gravity": 1000, "dead": 0.001, "sensitivity": 1000, "snap": false, "invert": false, "type": 0,
  "axis": 0, "joyNum": 0})";

// Puts the value where the pattern has its first "%s", as plain text without printf rules, so
// quotes and percent signs in the value are kept. The pattern must contain the marker. With "[%s]"
// and "1", the marker is found at 1 and the result is "[" + "1" + "]".
std::string FormatObject(const std::string& pattern, const std::string& value)
{
    const size_t at = pattern.find("%s");
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

// Puts bytes made in memory on disk, because DumpSerializedFile and ReadBack take a path.
bool WriteWholeBytes(const dynamic_array<uint8_t>& bytes, const std::string& path)
{
    return WriteWholeFile(bytes.data(), bytes.size(), path);
}

// Opens a built file and owns the objects read from it. Test opened before reading, and use the
// pointers from Read only while this object lives, since its destructor deletes them.
struct ReadBack
{
    // The members are constructed before this body runs, so the reference table and the file both
    // exist when the file is opened.
    explicit ReadBack(const std::string& path) { opened = file.OpenFromDisk(path, nullptr, 4096, 2, 0, 0); }
    // The body runs before the members are destroyed, so the objects are deleted while the file
    // and the reference table still exist.
    ~ReadBack()
    {
        for (Object* object : objects)
            Object::Delete(object);
    }
    // Reads one object and gives it as a T. The result is null both when no object was read and
    // when the object is of another class, so one null check in a test covers both cases. The
    // tests read each path ID once per ReadBack, so no object is listed twice for deletion.
    template <class T> T* Read(int32_t pathID)
    {
        Object* object = nullptr;
        file.ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        // The object is recorded before the cast, so one of an unexpected class is still deleted.
        if (object)
            objects.push_back(object);
        return dynamic_cast<T*>(object);
    }
    // Declared before the file, so it is constructed first and destroyed last. Moving it below the
    // file would turn that order round.
    ScopedReferenceTable references;
    SerializedFile file;
    bool opened;
    std::vector<Object*> objects;
};
} // namespace

// Takes kScene through a build and a read: first the object table, then each object by its path
// ID, then the log. Four engine classes are read, so a field written in a different layout than
// the class reads shows up as a wrong value or as a logged mismatch.
TEST_F(ContentToolFixture, BuiltFileReadsBackThroughTheEnginesReader)
{
    const std::string output = folder / "level0";
    std::vector<std::string> errors;
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not touched
    // after a good build. A failed build is expected to have listed at least one error.
    ASSERT_TRUE(BuildSerializedFile(WriteSource("level0.json", kScene), output, errors)) << errors[0];

    ReadBack back(output);
    ASSERT_TRUE(back.opened);
    const dynamic_array<ObjectTableEntry>& table = back.file.GetObjectTable();
    ASSERT_EQ(table.size(), 4u);
    // The source lists the path IDs 2, 1, 3, 4, so a table in source order would already fail at i
    // = 0, where ID 1 is expected.
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].pathID, int32_t(i + 1)); // ascending, whatever the source's order
        EXPECT_EQ(table[i].typeID, table[i].classID);
        // Each object's data has to start at a multiple of 8 bytes, whatever the size of the
        // object before it.
        EXPECT_EQ(table[i].byteStart % 8, 0u);
    }
    // File ID 0 in a reference means the file itself, so file ID 1 in the scene's m_Children is
    // entry 0 of this list.
    EXPECT_EQ(back.file.GetExternalReferences()[0].path, "sharedassets0.assets");

    GameObject* gameObject = back.Read<GameObject>(1);
    ASSERT_NE(gameObject, nullptr);
    // The source writes the last letter as the JSON escape for U+00E9; the engine must hold it as
    // the two UTF-8 bytes c3 a9.
    EXPECT_STREQ(gameObject->GetName(), "Crate \xc3\xa9");
    EXPECT_EQ(gameObject->GetLayer(), 5u);
    Transform* transform = back.Read<Transform>(2);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetLocalPosition(), Vector3f(1.5f, -2.0f, 0.1f));
    EXPECT_EQ(transform->GetLocalScale(), Vector3f(1, 1, 1)); // the class's default
    TimeManager* time = back.Read<TimeManager>(3);
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.025f);
    InputManager* input = back.Read<InputManager>(4);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(input->GetAxes()[0].m_Name, "Fire");
    // The source names the key as the text "space", while the axis keeps a number. Zero would mean
    // that the name was not recognised, which the error table below covers with a key name that
    // does not exist.
    EXPECT_NE(input->GetAxes()[0].positiveButton, 0);
    // This comes after the reads, because it is reading the objects that would log a mismatch.
    EXPECT_FALSE(log.Saw("Mismatched serialization"));
}

// A field given in part keeps the rest of the defaults, at every level; a list is replaced whole.
TEST_F(ContentToolFixture, FieldsGivenInPartKeepTheRestOfTheDefaults)
{
    // Object 1 gives one component of each vector. The scale {"y": 3} must read as (1, 3, 1),
    // because the default scale is 1 on each axis, and the position {"z": -2} as (0, 0, -2).
    // Object 2 gives a whole position and no scale, and object 3 an empty list.
    const std::string output = folder / "level0";
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildSerializedFile(WriteSource("level0.json", R"({"objects": [
        {"pathID": 1, "class": "Transform", "fields": {"m_LocalScale": {"y": 3}, "m_LocalPosition": {"z": -2}}},
        {"pathID": 2, "class": "Transform", "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 4}}},
        {"pathID": 3, "class": "InputManager", "fields": {"m_Axes": []}}]})"),
                                    output, errors))
        << errors[0];
    ReadBack back(output);
    ASSERT_TRUE(back.opened);
    Transform* partial = back.Read<Transform>(1);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetLocalScale(), Vector3f(1, 3, 1));
    EXPECT_EQ(partial->GetLocalPosition(), Vector3f(0, 0, -2));
    Transform* whole = back.Read<Transform>(2);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetLocalPosition(), Vector3f(1, 2, 4));
    EXPECT_EQ(whole->GetLocalScale(), Vector3f(1, 1, 1));
    InputManager* input = back.Read<InputManager>(3);
    ASSERT_NE(input, nullptr);
    // An empty list counts as a given value: it is stored empty, not treated as a field that was
    // left out.
    EXPECT_TRUE(input->GetAxes().empty());
}

// Goes round twice: source to bytes, bytes to text, text to bytes and back to text. Equal bytes
// show that the dump carries all that the build stores; equal text shows that the dump depends on
// nothing but the file's contents.
TEST_F(ContentToolFixture, DumpBuildsBackIntoTheSameBytes)
{
    dynamic_array<uint8_t> first;
    // Comparing with an empty list, rather than testing for success, makes gtest print the errors
    // when there are some.
    ASSERT_EQ(BuildText(kScene, first), std::vector<std::string>());
    const std::string firstPath = folder / "first";
    ASSERT_TRUE(WriteWholeBytes(first, firstPath));

    std::string text;
    std::vector<std::string> errors;
    ASSERT_TRUE(DumpSerializedFile(firstPath, text, errors)) << errors[0];
    EXPECT_NE(text.find("\"class\": \"GameObject\""), std::string::npos);
    EXPECT_NE(text.find("\"Fixed Timestep\": 0.025"), std::string::npos);
    // Path ID 7 lies in the external file, which this test does not create. The dump still prints
    // such a reference by its numbers.
    EXPECT_NE(text.find("\"m_PathID\": 7"), std::string::npos);

    dynamic_array<uint8_t> second;
    ASSERT_EQ(BuildText(text, second), std::vector<std::string>());
    // Copied into std::vector, which gtest can compare and print element by element.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(second.begin(), second.end()));

    // And the dump of the rebuilt file is the same text.
    const std::string secondPath = folder / "second";
    ASSERT_TRUE(WriteWholeBytes(second, secondPath));
    std::string again;
    ASSERT_TRUE(DumpSerializedFile(secondPath, again, errors));
    EXPECT_EQ(again, text);
}

// Each row is a source with one fault and a part of the message it must give. A failed build must
// also name the source file and leave neither the output nor a partial file on disk.
TEST_F(ContentToolFixture, SourceErrorsNameTheFileAndFieldAndLeaveNoOutput)
{
    // Rows about a TimeManager's fields give just the fields object; FormatObject puts it in place
    // of the marker.
    const std::string object = R"({"objects": [{"pathID": 1, "class": "TimeManager", "fields": %s}]})";
    struct Case
    {
        std::string source;
        // A part of one error, searched for anywhere in the list, so a row does not fix the number
        // of errors or their order.
        std::string expected;
    } cases[] = {
        {R"({"objects": [{"pathID": 1, "class": "Windmill"}]})",
         "objects[0].class: unknown class \"Windmill\""},
        // Flares are not classes of the content.
        {R"({"objects": [{"pathID": 1, "class": "FlareLayer"}]})",
         "objects[0].class: unknown class \"FlareLayer\""},
        {R"({"objects": [{"pathID": 1, "class": "Flare"}]})", "objects[0].class: unknown class \"Flare\""},
        {R"({"objects": [{"pathID": 1, "class": "GameManager"}]})", "is abstract"},
        {R"({"objects": [{"pathID": 1, "class": "TimeManager"}, {"pathID": 1, "class": "TagManager"}]})",
         "objects[1].pathID: path ID 1 is given twice"},
        {R"({"objects": [{"pathID": 0, "class": "TimeManager"}]})", "objects[0].pathID: expected a path ID"},
        {R"({"objects": [{"pathID": 1, "class": "TimeManager", "colour": 1}]})",
         "objects[0].colour: unknown member"},
        {R"({"objects": [], "extra": 1})", "extra: unknown member"},
        {"{\"objects\": [\n  {\"pathID\": 1,,}]}", "not valid JSON (line 2, column 16)"},
        {FormatObject(object, R"({"Fixed Timestep": "fast"})"),
         "objects[0].fields.Fixed Timestep: expected a number"},
        {FormatObject(object, R"({"Fixed Timestamp": 1})"),
         "objects[0].fields.Fixed Timestamp: unknown field"},
        {R"({"objects": [{"pathID": 1, "class": "GameObject", "fields": {"m_Layer": 4294967296}}]})",
         "objects[0].fields.m_Layer: value out of range of unsigned int"},
        {R"({"objects": [{"pathID": 1, "class": "GameObject", "fields": {"m_IsActive": 1}}]})",
         "objects[0].fields.m_IsActive: expected true or false"},
        {R"({"objects": [{"pathID": 1, "class": "InputManager", "fields": {"m_Axes": [{"m_Name": "x"}]}}]})",
         "objects[0].fields.m_Axes[0].descriptiveName: missing field"},
        {R"({"objects": [{"pathID": 1, "class": "Transform", "fields": {"m_Father": {"m_FileID": 2, "m_PathID": 1}}}]})",
         "objects[0].fields.m_Father.m_FileID: file ID 2 names no file"},
        {FormatObject(R"({"objects": [{"pathID": 1, "class": "InputManager", "fields": {"m_Axes": [%s]}}]})",
                      kFireAxis.substr(0, kFireAxis.find("space")) + "no such key" +
                          kFireAxis.substr(kFireAxis.find("space") + 5)),
         "objects[0].fields.m_Axes[0].positiveButton: the class does not keep this value (it reads back as "
         "\"\")"},
        {R"({"externals": ["mainData"], "objects": [{"pathID": 1, "class": "MonoBehaviour", "fields": {
            "m_Script": {"m_FileID": 1, "m_PathID": 11}}}]})",
         "objects[0].fields.m_Script: the script asset of a script component must be in the same file as the "
         "component"},
        {R"({"objects": [{"pathID": 2147483647, "class": "TimeManager"}]})",
         "objects[0].pathID: expected a path ID from 1 to 16777215"},
        {"{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "arrays and objects nest deeper than 256 levels (line 1)"},
        {R"({"objects": [{"pathID": 1, "class": "Transform", "fields": {
            "m_Children": [{"m_FileID": 0, "m_PathID": 1}]}}]})",
         "objects[0].fields.m_Children[0]: a transform cannot be its own child"},
        {R"({"objects": [{"pathID": 1, "class": "Transform", "fields": {
            "m_Children": [{"m_FileID": 0, "m_PathID": 2}]}},
          {"pathID": 2, "class": "Transform", "fields": {"m_Father": {"m_FileID": 0, "m_PathID": 1},
            "m_Children": [{"m_FileID": 0, "m_PathID": 1}]}}]})",
         "objects[1].fields.m_Children[0]: path ID 1 is a parent of this transform"},
        {R"({"objects": [{"pathID": 1, "class": "Transform", "fields": {"m_Father": {"m_FileID": 0, "m_PathID": 2}}},
          {"pathID": 2, "class": "Transform", "fields": {"m_Father": {"m_FileID": 0, "m_PathID": 1}}}]})",
         "objects[0].fields.m_Father: the parents of path ID 1 form a loop"},
    };
    // The checks are EXPECTs, so one failing row does not hide the others. The rows share the same
    // source and output names, and a file left by one would also fail the rows after it.
    for (const Case& test : cases)
    {
        const std::string output = folder / "out";
        std::vector<std::string> errors;
        EXPECT_FALSE(BuildSerializedFile(WriteSource("source.json", test.source), output, errors))
            << test.source;
        // Messages start with the path of the source, followed by a colon and a space.
        EXPECT_TRUE(AnyContains(errors, folder / "source.json: ")) << test.source;
        EXPECT_TRUE(AnyContains(errors, test.expected)) << test.source << "\n"
                                                        << (errors.empty() ? "" : errors[0]);
        EXPECT_FALSE(Exists(output));
        EXPECT_FALSE(Exists(output + ".partial"));
    }
}

// A failed build reports every source's errors and writes nothing: no partial data folder.
TEST_F(ContentToolFixture, FolderBuildMakesOneFilePerSourceOrNothingAfterAnError)
{
    // A source X.json makes the output X, without an extension. The broken source stands beside
    // two good ones, and the text file is there to be passed over.
    WriteSource("src/mainData.json", R"({"objects": [{"pathID": 1, "class": "TimeManager"}]})");
    WriteSource("src/broken.json", R"({"objects": [{"pathID": 1, "class": "Nothing"}]})");
    WriteSource("src/level0.json", R"({"objects": []})");
    WriteSource("src/notes.txt", "not a source");
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildContent(folder / "src", folder / "out/data", errors));
    // Exactly one error: the unknown class in broken.json. The text file is not reported, and the
    // good sources add nothing.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(Exists(folder / "out/data")) << "a new output folder is not left behind";

    // An earlier output stays as it was.
    WriteSource("out/data/mainData", "earlier");
    errors.clear();
    EXPECT_FALSE(BuildContent(folder / "src", folder / "out/data", errors));
    EXPECT_EQ(ReadBytes(folder / "out/data/mainData"),
              std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    // level0.json is valid by itself, yet it has no output, since one bad source holds back the
    // whole folder.
    EXPECT_FALSE(Exists(folder / "out/data/level0"));
    EXPECT_FALSE(Exists(folder / "out/data/mainData.partial"));

    // The same source becomes valid with an empty object list, so the same call now succeeds and
    // even a source without objects gets its file.
    WriteSource("src/broken.json", R"({"objects": []})");
    errors.clear();
    EXPECT_TRUE(BuildContent(folder / "src", folder / "out/data", errors));
    EXPECT_TRUE(Exists(folder / "out/data/level0"));
    EXPECT_TRUE(Exists(folder / "out/data/broken"));
    // The text "earlier" is 7 bytes long, so any other size shows that the old file was replaced.
    EXPECT_NE(ReadBytes(folder / "out/data/mainData").size(), 7u);
    EXPECT_FALSE(Exists(folder / "out/data/notes"));
    EXPECT_FALSE(Exists(folder / "out/data/level0.partial"));
}

namespace
{
// The step at which the child ends itself. The hook lambda captures nothing and reads the step
// from here; the value is set before the fork, so the child starts with a copy of it. Steps are
// tried from 0, so -1 stops at none.
int g_StopAtStep = -1;

// Every file below the folder by its relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderContents(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> contents;
    // With an error code, a folder that cannot be opened gives an empty map instead of an
    // exception. A missing folder and an empty one therefore compare equal, as directories
    // themselves are not listed.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            contents[std::filesystem::relative(entry.path(), folder).string()] =
                ContentToolFixture::ReadBytes(entry.path().string());
    return contents;
}
} // namespace

// A folder build stopped at each of its steps in turn (the process ends there, as if killed)
// leaves the output wholly as it was or wholly new, with the files the build does not make;
// the next build cleans up what the stopped one left beside it.
TEST_F(ContentToolFixture, FolderBuildStoppedAtAnyStepLeavesTheOldOutputOrTheNewOne)
{
    namespace fs = std::filesystem;
    const std::string out = folder / "out/data";
    const char* names[] = {"mainData", "level0", "sharedassets0"};
    // The old output comes from sources without objects. The same names get a TimeManager further
    // down, so old and new files differ in their bytes.
    for (const char* name : names)
        WriteSource(std::string("src/") + name + ".json", R"({"objects": []})");
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildContent(folder / "src", out, errors));
    // No source makes this file. It stands for what else lives in a data folder, and a build has
    // to carry it over into the new output.
    WriteSource("out/data/Managed/Game.dll", "an assembly");
    const auto before = FolderContents(out);
    // A copy kept outside the output folder, from which each pass of the loop restores the old
    // state.
    fs::copy(out, folder / "before", fs::copy_options::recursive);
    for (const char* name : names)
        WriteSource(
            std::string("src/") + name + ".json",
            R"({"objects": [{"pathID": 3, "class": "TimeManager", "fields": {"Fixed Timestep": 0.025}}]})");
    // Building the new sources into a fresh folder gives the expected new state without relying on
    // the replacement under test. The assembly is then added by hand, because that folder never
    // had it.
    ASSERT_TRUE(BuildContent(folder / "src", folder / "after", errors));
    auto after = FolderContents(folder / "after");
    after["Managed/Game.dll"] = before.at("Managed/Game.dll");
    // If both states were equal, the check for "old or new" in the loop would pass whatever the
    // build did.
    ASSERT_NE(before, after);

    int stoppedBeforeTheSwitch = 0, stoppedAfterIt = 0;
    // The loop has no end of its own. Once the step number is past the build's last step, the hook
    // does not fire, the child exits with 0 and the loop breaks; the assert below bounds it if
    // that never happens.
    for (int step = 0;; ++step)
    {
        ASSERT_LT(step, 100) << "the build never ran to its end";
        // Only the output is restored. What a stopped build left beside it stays after an even
        // step, so the next child has to cope with those remains.
        fs::remove_all(out);
        fs::copy(folder / "before", out, fs::copy_options::recursive);
        g_StopAtStep = step;
        // The build runs in a child so that it can really end in the middle, while the test goes
        // on in the parent and looks at the disk. The hook is set in the child alone, so the
        // parent's own builds run to their end.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            SetContentBuildStepHook(
                [](int at)
                {
                    // _exit ends the process at once, without destructors or exit handlers, so no
                    // clean-up code of the build can run. Status 9 marks this stop, apart from 0
                    // for a finished build and 1 for a failed one.
                    if (at == g_StopAtStep)
                        _exit(9);
                });
            std::vector<std::string> childErrors;
            // Leaving by _exit here too keeps the child from returning into gtest and running the
            // rest of the tests a second time.
            _exit(BuildContent(folder / "src", out, childErrors) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // False if a signal ended the child, so a crash is not taken for a planned stop.
        ASSERT_TRUE(WIFEXITED(status));
        const auto now = FolderContents(out);
        if (WEXITSTATUS(status) == 0)
        {
            EXPECT_EQ(now, after);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 9);
        SCOPED_TRACE(step);
        // Whole maps are compared, so a mixture, such as a new level0 beside an old mainData or a
        // lost Managed/Game.dll, equals neither state and fails.
        EXPECT_TRUE(now == before || now == after);
        (now == before ? stoppedBeforeTheSwitch : stoppedAfterIt)++;
        // The next build finishes the job and leaves nothing beside the output.
        if (step % 2 == 1)
        {
            // Done after odd steps only. After even ones the remains are left for the next pass,
            // so both a plain build and a stopped one get to start among them.
            ASSERT_TRUE(BuildContent(folder / "src", out, errors));
            EXPECT_EQ(FolderContents(out), after);
            // The one entry allowed in the parent folder is the output itself; any temporary
            // folder or file beside it would raise the count.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 1);
        }
    }
    // Shows that the stops fell on both sides of the switch: at least four left the old output and
    // at least one the new. Without this, a hook called only before the switch would still pass.
    EXPECT_GT(stoppedBeforeTheSwitch, 3);
    EXPECT_GT(stoppedAfterIt, 0);
}

// Three inputs the dump has to refuse: a file of another format, an object of an unknown class,
// and an object whose bytes do not fit its class.
TEST_F(ContentToolFixture, DumpRefusesWhatItCannotPrintAsItIs)
{
    std::vector<std::string> errors;
    std::string text;
    const std::string notAFile = WriteSource("junk", "this is not a serialized file at all");
    EXPECT_FALSE(DumpSerializedFile(notAFile, text, errors));
    EXPECT_TRUE(AnyContains(errors, "not a serialized file"));

    // A class this build does not contain, and data that does not follow the class's tree.
    SerializedFileWriter writer;
    // The same four bytes serve for both objects, written directly through the writer because a
    // build from JSON would refuse such objects.
    const uint8_t data[] = {1, 2, 3, 4};
    writer.AddObjectData(1, 1999, data, sizeof(data));
    writer.AddObjectData(2, ClassID_TimeManager, data, sizeof(data));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    const std::string path = folder / "foreign";
    ASSERT_TRUE(WriteWholeBytes(bytes, path));
    errors.clear();
    EXPECT_FALSE(DumpSerializedFile(path, text, errors));
    // Both messages come from one dump, so the first bad object must not end the search for
    // others.
    EXPECT_TRUE(AnyContains(errors, "objects[0]: class ID 1999 is not a class of this build"));
    EXPECT_TRUE(AnyContains(errors, "objects[1].fields"));
}

// Particle settings beyond the engine's limits would be cut by the player: the tool refuses them.
TEST_F(ContentToolFixture, ParticleSettingsBeyondTheEngineLimitsAreRefused)
{
    // An empty error means that the row must build. The text otherwise expected says that the
    // class does not keep the value, so a setting the engine would change is refused, not stored
    // in its changed form.
    struct Case
    {
        std::string fields, error;
    } cases[] = {
        {R"("InitialModule": {"maxNumParticles": 2147483647})",
         "fields.InitialModule.maxNumParticles: the class does not keep this value"},
        // The speed has no limit of its own: an update's step bound holds any speed.
        {R"("speed": 1e9, "InitialModule": {"maxNumParticles": 100000})", ""},
    };
    for (const Case& c : cases)
    {
        // The row's text goes inside the fields object, and the closing part ends the fields, the
        // object, the list and the source, in that order.
        const std::string source =
            R"({"objects": [{"pathID": 1, "class": "ParticleSystem", "fields": {)" + c.fields + "}}]}";
        std::vector<std::string> errors;
        const bool built =
            BuildSerializedFile(WriteSource("particles.json", source), folder / "particles", errors);
        // One comparison covers both kinds of row: a row without an error has to build, and a row
        // with one must not.
        EXPECT_EQ(built, c.error.empty()) << c.fields << ": " << (errors.empty() ? "" : errors[0]);
        if (!c.error.empty())
            EXPECT_TRUE(AnyContains(errors, c.error)) << (errors.empty() ? c.fields : errors[0]);
    }
}

// The player could not sample a key or fire an event at a time that is not a finite number.
TEST_F(ContentToolFixture, ClipsWithNumbersThatAreNotFiniteAreRefused)
{
    // A valid key, placed before the bad one in the float curve, so that the message has to point
    // at m_Curve[1] and not just at the curve.
    const std::string key = R"({"time": 0, "value": 1, "inSlope": 0, "outSlope": 0})";
    // JSON has no literal for such numbers, so the source gives them as the strings "NaN",
    // "Infinity" and "-Infinity". In the position curve just y is infinite, and the message names
    // the key's whole value, not the component.
    struct Case
    {
        std::string fields, error;
    } cases[] = {
        {R"("m_SampleRate": "NaN")", "fields.m_SampleRate: the frame rate must be a finite number"},
        {R"("m_FloatCurves": [{"path": "", "attribute": "m_Intensity", "classID": 108, "curve": {"m_Curve": [)" +
             key + R"(, {"time": "NaN", "value": 2, "inSlope": 0, "outSlope": 0}]}}])",
         "fields.m_FloatCurves[0].curve.m_Curve[1].time: a key's time must be a finite number"},
        {R"("m_PositionCurves": [{"path": "a", "curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": "Infinity", "z": 0},
             "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}]}}])",
         "fields.m_PositionCurves[0].curve.m_Curve[0].value: a key's value must be a finite number"},
        {R"("m_Events": [{"time": "-Infinity", "functionName": "Tick"}])",
         "fields.m_Events[0].time: an event's time must be a finite number"},
    };
    for (const Case& c : cases)
    {
        const std::string source =
            R"({"objects": [{"pathID": 1, "class": "AnimationClip", "fields": {"m_Name": "bad", )" +
            c.fields + "}}]}";
        std::vector<std::string> errors;
        EXPECT_FALSE(BuildSerializedFile(WriteSource("bad.json", source), folder / "bad", errors))
            << c.fields;
        EXPECT_TRUE(AnyContains(errors, c.error)) << (errors.empty() ? c.fields : errors[0]);
    }
    // Stepped tangents are infinite slopes, and those are kept.
    const std::string stepped =
        R"({"objects": [{"pathID": 1, "class": "AnimationClip", "fields": {"m_Name": "steps",
            "m_FloatCurves": [{"path": "", "attribute": "m_Intensity", "classID": 108,
            "script": {"m_FileID": 0, "m_PathID": 0},
            "curve": {"m_PreInfinity": 2, "m_PostInfinity": 2, "m_Curve": [
            {"time": 0, "value": 1, "inSlope": 0, "outSlope": "Infinity"},
            {"time": 1, "value": 2, "inSlope": "Infinity", "outSlope": 0}]}}]}}]})";
    std::vector<std::string> errors;
    // The first key leaves with an infinite slope and the second arrives with one, so the demand
    // for finite numbers covers a key's time and value but not its slopes.
    EXPECT_TRUE(BuildSerializedFile(WriteSource("steps.json", stepped), folder / "steps", errors))
        << (errors.empty() ? "" : errors[0]);
}

// Builds the same clip with m_Compressed off and on, and expects the same curve from the reader
// both times. The rotation goes from none at time 0 to a half turn about y, the quaternion (0, 1,
// 0, 0), at 0.5.
TEST_F(ContentToolFixture, ClipsAreWrittenFromTheirTextWithRotationsCompressedWhenAsked)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        // Serves both as the JSON value and as a part of the file names, so the two passes do not
        // share a source or an output.
        const std::string flag = compressed ? "true" : "false";
        const std::string source = R"({"objects": [{"pathID": 1, "class": "AnimationClip", "fields": {
            "m_Name": "spin", "m_Compressed": )" + flag + R"(, "m_WrapMode": 2,
            "m_RotationCurves": [{"path": "arm", "curve": {"m_PreInfinity": 2, "m_PostInfinity": 2, "m_Curve": [
                {"time": 0, "value": {"x": 0, "y": 0, "z": 0, "w": 1},
                 "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0, "z": 0, "w": 0}},
                {"time": 0.5, "value": {"x": 0, "y": 1, "z": 0, "w": 0},
                 "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0, "z": 0, "w": 0}}]}}],
            "m_Events": [{"time": 0.25, "functionName": "Tick", "data": "", "floatParameter": 0,
                          "intParameter": 0, "messageOptions": 0,
                          "objectReferenceParameter": {"m_FileID": 0, "m_PathID": 0}}]}}]})";
        const std::string output = folder / ("clip" + flag);
        std::vector<std::string> errors;
        ASSERT_TRUE(BuildSerializedFile(WriteSource("clip" + flag + ".json", source), output, errors)) << errors[0];
        // Made anew in each pass, so the clip and the references into it below are valid until the
        // end of that pass.
        ReadBack back(output);
        AnimationClip* clip = back.Read<AnimationClip>(1);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->m_Compressed, compressed);
        EXPECT_EQ(clip->m_WrapMode, 2);
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        // The compressed clip also has to give its keys through the ordinary rotation curves, so
        // reading it must unpack them.
        const auto& keys = clip->GetRotationCurves()[0].curve.GetKeys();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_FLOAT_EQ(keys[1].time, 0.5f);
        // The tolerance leaves room for the rounding of a compressed rotation; the key's time is
        // held to the closer float comparison.
        EXPECT_NEAR(keys[1].value.y, 1.0f, 1e-3f);
        ASSERT_EQ(clip->GetEvents().size(), 1u);
        EXPECT_EQ(clip->GetEvents()[0].functionName, "Tick");
    }
}
