/*
 * Checks how a resource manager finds assets by path and loads what an asset depends on. The
 * fixture writes a small asset file without loading its objects, so that a test can see which of
 * them a call brings into memory. Managers are built in memory and, where the result of reading
 * matters, written to a file and loaded back.
 */
#include <vector>

#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Player/Loading/ResourceManager.h"

namespace
{
// Named before the object model is first built: the real class instead of a stand-in.
const bool g_ResourceManagerIsReal =
    UseRealClassForTests(ClassID_ResourceManager, &RegisterResourceManagerClass);

struct ResourceManagerTests : PersistentManagerFixture
{
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        assets = WriteFile("assets", {1, 2, 3, 4});
    }
    // An ID is available whether or not the object is in memory, and even for a path ID the file
    // does not contain, such as 99 below. Only IDToPointer tells whether the object has been
    // loaded.
    int32_t AssetID(int32_t pathID) { return manager->GetInstanceIDForPath(assets.c_str(), pathID); }
    bool IsLoaded(int32_t pathID) { return Object::IDToPointer(AssetID(pathID)) != nullptr; }
    ResourceManager* NewManager() { return static_cast<ResourceManager*>(Make(ClassID_ResourceManager)); }
    static ResourceManager_Dependency Dependency(int32_t object, std::vector<int32_t> dependencies)
    {
        ResourceManager_Dependency dependency;
        dependency.m_Object = PPtr<Object>(object);
        for (int32_t id : dependencies)
            dependency.m_Dependencies.push_back(PPtr<Object>(id));
        return dependency;
    }

    std::string assets;
};

TEST_F(ResourceManagerTests, ReadsContainerInFileOrderAndSortsDependencies)
{
    // Stand-in IDs for the references, written as (file 0, path ID) of the manager's file.
    TestFileWriter writer;
    ResourceManager* source = NewManager();
    EXPECT_TRUE(source->QueryClassFlag());
    const int32_t first = -500, second = -501, third = -502;
    writer.Refer(first, 0, 7);
    writer.Refer(second, 0, 3);
    writer.Refer(third, 0, 5);
    // Two entries share one path, and both must come back in the order added here, path ID 3
    // before 7.
    source->AddResource("prefabs/player", PPtr<Object>(second));
    source->AddResource("prefabs/player", PPtr<Object>(first));
    source->AddResource("Prefabs/Enemy", PPtr<Object>(third));
    source->AddDependency(Dependency(first, {second}));
    source->AddDependency(Dependency(second, {third}));
    writer.Add(1, *source);
    const std::string path = folder / "resources";
    ASSERT_TRUE(writer.Write(path));

    ResourceManager* loaded =
        dynamic_cast<ResourceManager*>(manager->LoadObject(manager->GetInstanceIDForPath(path.c_str(), 1)));
    ASSERT_NE(loaded, nullptr);
    // The objects read back have instance IDs of their own, so expectations are built from path
    // IDs and not from the negative IDs used for writing.
    auto idOf = [&](int32_t pathID) { return manager->GetInstanceIDForPath(path.c_str(), pathID); };

    // The lookup lower-cases the path it is given, which is how mixed case finds entries stored as
    // "prefabs/player".
    ResourceManager::Range range = loaded->GetPathRange("Prefabs/Player");
    std::vector<int32_t> found;
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
        found.push_back(it->second.GetInstanceID());
    EXPECT_EQ(found, (std::vector<int32_t>{idOf(3), idOf(7)}));
    // Stored with upper-case letters: no lower-cased path ever equals it.
    ResourceManager::Range enemy = loaded->GetPathRange("Prefabs/Enemy");
    EXPECT_EQ(enemy.first, enemy.second);
    ResourceManager::Range none = loaded->GetPathRange("nothing");
    EXPECT_EQ(none.first, none.second);

    const std::vector<ResourceManager_Dependency>& dependencies = loaded->GetDependentAssets();
    ASSERT_EQ(dependencies.size(), 2u);
    // After reading, the list is ordered by the instance ID of the owning object, so the order of
    // the AddDependency calls does not matter.
    EXPECT_LT(dependencies[0].m_Object.GetInstanceID(), dependencies[1].m_Object.GetInstanceID());
}

TEST_F(ResourceManagerTests, LoadsDependenciesDepthFirstEachOnce)
{
    ResourceManager* resources = NewManager();
    const int32_t missing = AssetID(99);
    // 1 and 2 depend on each other; 2 also needs an object that cannot be loaded, whose own
    // list still names 3. 4 is listed by nobody.
    resources->AddDependency(Dependency(AssetID(1), {AssetID(2)}));
    resources->AddDependency(Dependency(AssetID(2), {AssetID(1), missing}));
    resources->AddDependency(Dependency(missing, {AssetID(3)}));

    std::vector<int32_t> readOrder;
    // The test objects hold ten times their path ID, so the recorded values name the objects read
    // and their order.
    PersistentTestObject::s_OnRead = [&](PersistentTestObject& object)
    { readOrder.push_back(object.m_Value); };
    resources->LoadDependentAssets(AssetID(1));
    // Each dependency is loaded before its own list is followed: 1 leads to 2 (20), 2 leads to 1
    // (10), whose list is not followed again, then the failed load's list leads to 3 (30).
    EXPECT_EQ(readOrder, (std::vector<int32_t>{20, 10, 30}));
    EXPECT_FALSE(IsLoaded(4));

    // An object without a dependency list loads nothing.
    readOrder.clear();
    resources->LoadDependentAssets(AssetID(4));
    EXPECT_TRUE(readOrder.empty());
}

TEST_F(ResourceManagerTests, SitsInItsGlobalSlot)
{
    // No manager was put in the slot, so the getter gives null and does not create one.
    EXPECT_EQ(GetResourceManager(), nullptr);
    EXPECT_STREQ(Object::ClassIDToString(ClassID_ResourceManager), "ResourceManager");
    EXPECT_TRUE(Object::IsDerivedFrom(ClassID_ResourceManager, ClassID_GlobalGameManager));
}
} // namespace
