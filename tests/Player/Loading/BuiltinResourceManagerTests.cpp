#include <string>
#include <vector>

#include "LogCapture.h"
#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"

namespace
{
bool Mentions(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The serialized form of a named asset with an empty name and nothing else.
const std::vector<uint8_t> kEmptyName{0, 0, 0, 0};

// A built-in resource file in the temporary folder, standing in for the engine's own: a
// "mesh" at the cube's local ID and a "texture" where the table expects the cylinder mesh.
struct BuiltinResourceTests : PersistentManagerFixture
{
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        TestFileWriter writer;
        writer.AddData(10202, ClassID_Mesh, kEmptyName);
        writer.AddData(10203, ClassID_Texture2D, kEmptyName);
        const std::string path = folder / "builtin";
        ASSERT_TRUE(writer.Write(path));
        manager->SetPathRedirect(resources.GetResourcePath(), path);
        resources.RegisterBuiltinResource(10202, "Cube.fbx", "Mesh");
        resources.RegisterBuiltinResource(10203, "Cylinder.fbx", "Mesh");
        resources.RegisterBuiltinResource(10100, "Arial.ttf", "Material");
        resources.RegisterBuiltinResource(10102, "Arial.ttf", "Font");
        resources.SortEntries();
    }
    BuiltinResourceManager resources;
};

TEST_F(BuiltinResourceTests, FindsExactClassAndName)
{
    LogCapture log;
    Object* cube = resources.GetBuiltinResource(ClassID_Mesh, "Cube.fbx");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetClassID(), ClassID_Mesh);
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Mesh, "Cube.fbx"), cube);
    // Entries are keyed by their exact class, and unknown pairs stay silent.
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Texture2D, "Cube.fbx"), nullptr);
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Object, "Arial.ttf"), nullptr);
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Mesh, "Nothing.fbx"), nullptr);
    for (const std::string& line : log.Take())
        ADD_FAILURE() << line;
}

TEST_F(BuiltinResourceTests, ReportsEntriesWhoseObjectCannotBeHad)
{
    LogCapture log;
    // Wrong class in the file, then no object at all.
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Mesh, "Cylinder.fbx"), nullptr);
    EXPECT_TRUE(
        Mentions(log.Take(), "The resource Cylinder.fbx could not be loaded from the resource file!"));
    EXPECT_EQ(resources.GetBuiltinResource(ClassID_Font, "Arial.ttf"), nullptr);
    EXPECT_TRUE(Mentions(log.Take(), "The resource Arial.ttf could not be loaded from the resource file!"));
}

TEST_F(BuiltinResourceTests, DeletedAssetLoadsAgainUnderItsID)
{
    Object* cube = resources.GetBuiltinResource(ClassID_Mesh, "Cube.fbx");
    ASSERT_NE(cube, nullptr);
    const int32_t instanceID = cube->GetInstanceID();
    // As the unused-asset collector unloads it: gone from memory, its ID still mapped to its file.
    LockObjectRegistry();
    Object::PreDestroy(cube);
    Object::DestroyAndFree(cube);
    UnlockObjectRegistry();
    Object* again = resources.GetBuiltinResource(ClassID_Mesh, "Cube.fbx");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), instanceID);
}

TEST_F(BuiltinResourceTests, EntriesSortByNameThenClassAndUnknownClassesGetMinusOne)
{
    EXPECT_EQ(resources.RegisterBuiltinResource(5, "Zz", "NoSuchClass"),
              manager->GetInstanceIDForPath(resources.GetResourcePath().c_str(), 5));
    resources.SortEntries();
    const dynamic_array<BuiltinResourceEntry>& entries = resources.GetEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_STREQ(entries[0].name, "Arial.ttf");
    EXPECT_EQ(entries[0].classID, ClassID_Material);
    EXPECT_EQ(entries[1].classID, ClassID_Font);
    EXPECT_STREQ(entries[2].name, "Cube.fbx");
    EXPECT_EQ(entries[4].classID, -1);
}

TEST_F(BuiltinResourceTests, InitializeRegistersTheWholeTable)
{
    BuiltinResourceManager& global = GetBuiltinResourceManager();
    global.Clear();
    InitializeBuiltinResources();
    EXPECT_EQ(global.GetEntries().size(), 70u);
    // The same file and local ID: the same instance ID as the fixture's entry.
    EXPECT_EQ(global.GetBuiltinResource(ClassID_Mesh, "Cube.fbx"),
              resources.GetBuiltinResource(ClassID_Mesh, "Cube.fbx"));
    EXPECT_NE(global.GetBuiltinResource(ClassID_Mesh, "Cube.fbx"), nullptr);
    global.Clear();
}
} // namespace
