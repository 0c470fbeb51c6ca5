/*
 * Builds small graphs of objects, runs the collection of unused assets and checks by instance ID
 * which objects are still alive. Objects survive when scene objects, kept objects or objects with
 * hide flag 4 reach them, and, if the managed scan is requested, when the scripting host reports
 * them. The fixture gives the mesh filters a function that reports their reference, which turns a
 * game object into a root with a chosen target. A fake host plays the managed heap with plain
 * lists of instance IDs.
 */
#include <string>
#include <vector>

#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// A managed heap of engine objects and one style: the statics reach the listed objects.
class FakeManagedHost : public ScriptingHostInterface
{
  public:
    // Hides the interface's type of the same name, which serves as an opaque handle here: the
    // address of m_State is cast to it and never read through.
    struct LivenessState
    {
    };
    std::vector<int32_t> staticReferences; // instance IDs held by static fields
    std::vector<int32_t> styleReferences;  // what the registered style's native style holds
    bool styleRegistered = false;
    // Creating a liveness state counts as stopping the managed world and freeing it as restarting
    // it, so equal numbers show that a scan was closed again.
    int stopped = 0, restarted = 0;

    ScriptingHostInterface::LivenessState* LivenessStateNew(ScriptingClassPtr, int, LivenessCallback callback,
                                                            void* userData) override
    {
        ++stopped;
        m_Callback = callback;
        m_UserData = userData;
        return reinterpret_cast<ScriptingHostInterface::LivenessState*>(&m_State);
    }
    void LivenessScanStatics(ScriptingHostInterface::LivenessState*) override
    {
        std::vector<void*> values;
        // Iterates by reference because the address of the stored element is handed out; the
        // address of a copy would be invalid after each step. The list must not change until the
        // callback has returned.
        for (int32_t& id : staticReferences)
            values.push_back(&id); // the "managed object" is its stored instance ID
        // The lowest bit marks the pointer as a style and is free because an int is aligned. The
        // receiver has to clear it again: ReportStyleReferences compares with the plain address.
        if (styleRegistered)
            values.push_back(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&m_Style) | 1));
        m_Callback(values.data(), int(values.size()), m_UserData);
    }
    void LivenessStateFree(ScriptingHostInterface::LivenessState*) override { ++restarted; }
    void LivenessMarkClassAlwaysReported(ScriptingObject*) override { styleRegistered = true; }
    int32_t GetInstanceIDOfManagedObject(ScriptingObject* object) override
    {
        // The counterpart of the scan above: the object pointer is the address of an element of
        // staticReferences, so reading it yields the ID.
        return *reinterpret_cast<int32_t*>(object);
    }
    void ReportStyleReferences(ScriptingObject* style, GenerateIDFunctor& functor) override
    {
        EXPECT_EQ(reinterpret_cast<void*>(style), &m_Style);
        for (int32_t id : styleReferences)
            functor.MapInstanceID(id, 0);
    }

  private:
    LivenessState m_State;
    LivenessCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    int m_Style = 0;
};

struct UnloadUnusedAssetsTests : PersistentManagerFixture
{
    // The stand-in mesh filters report their reference to remap walks while the suite runs.
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        const ObjectTransferFunctions* current = FindObjectTransferFunctions(ClassID_MeshFilter);
        // The lookup can answer with the entry of the base class Component. Comparing the pointers
        // tells that from an entry of the mesh filter's own, and TearDown needs the difference to
        // decide between restoring and clearing.
        m_HadOwnEntry = current && current != FindObjectTransferFunctions(ClassID_Component);
        m_Saved = current ? *current : ObjectTransferFunctions{};
        // Starts from a copy, so that only the remap function changes and the other transfer
        // functions keep working.
        ObjectTransferFunctions functions = m_Saved;
        functions.remap = &TransferObjectOfClass<StandInComponentBase, RemapPPtrTransfer>;
        SetObjectTransferFunctions(ClassID_MeshFilter, functions);
    }
    void TearDown() override
    {
        if (m_HadOwnEntry)
            SetObjectTransferFunctions(ClassID_MeshFilter, m_Saved);
        else
            ClearObjectTransferFunctions(ClassID_MeshFilter);
        // A test's host is a local object, so its pointer must not stay installed for the next
        // test.
        SetScriptingHostInterface(nullptr);
        ResetLevelState(-1);
        PersistentManagerFixture::TearDown();
    }

    // A scene game object whose component refers to the target.
    Vantu::GameObject* SceneObjectReferring(const char* name, int32_t targetID)
    {
        Vantu::GameObject* gameObject = CreateGameObject(name, "Transform", "MeshFilter", nullptr);
        // This reference is what the remap function installed in SetUp reports, and so what makes
        // the target reachable from the game object.
        GetStandInComponent(gameObject->QueryComponentByExactClassID(ClassID_MeshFilter))->reference =
            PPtr<Object>(targetID);
        return gameObject;
    }

    bool m_HadOwnEntry = false;
    ObjectTransferFunctions m_Saved{};

    static bool Alive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    std::vector<std::string> Collect(bool scanManaged)
    {
        // Empties the log first, so that the lines returned belong to this collection alone.
        log.Take();
        CollectUnusedAssets(scanManaged);
        // The persistent manager's own line comes first.
        std::vector<std::string> lines = log.Take();
        // Matches only at the very start of the line. The collector's own report begins with a
        // line break before "Unloading", so it is not removed by mistake when the other line is
        // absent.
        if (!lines.empty() && lines[0].rfind("Unloading ", 0) == 0)
            lines.erase(lines.begin());
        return lines;
    }
};

TEST_F(UnloadUnusedAssetsTests, KeepsWhatSceneObjectsReachAndDeletesTheRest)
{
    // Two chains are set up: scene to material to texture, and orphanMaterial to orphanTexture.
    // Nothing refers to the orphan material, and being referred to by an unreachable object does
    // not keep its texture.
    const int32_t texture = NewTestObject(1)->GetInstanceID();
    const int32_t material = NewTestObject(2, texture)->GetInstanceID();
    const int32_t orphanTexture = NewTestObject(3)->GetInstanceID();
    const int32_t orphanMaterial = NewTestObject(4, orphanTexture)->GetInstanceID();
    Vantu::GameObject* scene = SceneObjectReferring("scene", material);
    const int32_t sceneID = scene->GetInstanceID();
    const int32_t transformID = scene->GetComponentAtIndex(0)->GetInstanceID();

    const int before = int(Object::GetIDToObjectMap()->size());
    const std::vector<std::string> lines = Collect(false);

    EXPECT_TRUE(Alive(texture) && Alive(material) && Alive(sceneID) && Alive(transformID));
    EXPECT_FALSE(Alive(orphanTexture));
    EXPECT_FALSE(Alive(orphanMaterial));
    ASSERT_GE(lines.size(), 2u);
    const int after = int(Object::GetIDToObjectMap()->size());
    // Exactly the orphan pair may go. The same 2 and the size of the object map afterwards must
    // appear in the report.
    EXPECT_EQ(before - after, 2);
    EXPECT_NE(lines[0].find("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                            std::to_string(after) + ".\n"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("Total: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(lines[1].find(" ms CreateObjectMapping: "), std::string::npos);
    EXPECT_NE(lines[1].find(" ms MarkObjects: "), std::string::npos);
    EXPECT_NE(lines[1].find(" ms  DeleteObjects: "), std::string::npos);
    EXPECT_NE(lines[1].find(" ms)\n\n"), std::string::npos) << lines[1];

    // Once the scene object is gone, the material and its texture go in the next pass.
    DestroyObjectChecked(scene, false);
    Collect(false);
    EXPECT_FALSE(Alive(material));
    EXPECT_FALSE(Alive(texture));
}

TEST_F(UnloadUnusedAssetsTests, KeptObjectsAndHiddenObjectsSurvive)
{
    const int32_t keptAsset = NewTestObject(1)->GetInstanceID();
    Vantu::GameObject* kept = SceneObjectReferring("kept", keptAsset);
    DontDestroyOnLoad(*kept);
    Object* hidden = NewTestObject(2);
    hidden->SetHideFlags(4);
    const int32_t hiddenID = hidden->GetInstanceID();
    const int32_t heldByHidden = NewTestObject(3)->GetInstanceID();
    // A hidden object is not merely spared but acts as a root, so what it refers to has to survive
    // as well.
    static_cast<PersistentTestObject*>(hidden)->m_Target = PPtr<Object>(heldByHidden);
    Object* otherFlags = NewTestObject(4);
    // Sets the other three of the four lowest bits, which shows that bit 4 alone protects an
    // object.
    otherFlags->SetHideFlags(1 | 2 | 8);
    const int32_t otherFlagsID = otherFlags->GetInstanceID();

    Collect(false);
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_TRUE(Alive(keptAsset));
    EXPECT_TRUE(Alive(hiddenID));
    EXPECT_TRUE(Alive(heldByHidden));
    EXPECT_FALSE(Alive(otherFlagsID));
}

TEST_F(UnloadUnusedAssetsTests, LoadedAssetsAreUnloadedAndLoadAgainWhenReferenced)
{
    const std::string path = WriteFile("assets", {1, 2, 3}, {{1, {0, 2}}});
    const int32_t first = manager->GetInstanceIDForPath(path.c_str(), 1);
    const int32_t second = manager->GetInstanceIDForPath(path.c_str(), 2);
    const int32_t third = manager->GetInstanceIDForPath(path.c_str(), 3);
    // All three have to be in memory first; otherwise finding the third one absent later would
    // prove nothing.
    for (int32_t id : {first, second, third})
        ASSERT_NE(LoadObjectByInstanceID(id), nullptr);
    ASSERT_TRUE(Object::IDToPointer(first)->IsPersistent());

    // A scene reference to the first keeps it and what it refers to.
    Vantu::GameObject* scene = SceneObjectReferring("scene", first);
    Collect(false);
    EXPECT_TRUE(Alive(first));
    EXPECT_TRUE(Alive(second));
    EXPECT_FALSE(Alive(third));

    DestroyObjectChecked(scene, false);
    Collect(false);
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));

    // Still known to the persistent manager: loads again from its file.
    PersistentTestObject* again = AsTestObject(LoadObjectByInstanceID(second));
    ASSERT_NE(again, nullptr);
    // The value 20 comes from the file again, since the earlier object was deleted: unloading must
    // not lose the link between the ID and its place in the file.
    EXPECT_EQ(again->m_Value, 20);
}

TEST_F(UnloadUnusedAssetsTests, PersistentPrefabGoesWithItsComponents)
{
    Vantu::GameObject* prefab = SceneObjectReferring("prefab", 0);
    const int32_t prefabID = prefab->GetInstanceID();
    // The IDs are copied beforehand because the component list is gone once the prefab is
    // collected.
    std::vector<int32_t> componentIDs;
    for (const Vantu::GameObject::ComponentPair& pair : prefab->GetComponentList())
        componentIDs.push_back(pair.component.GetInstanceID());
    // Marked persistent, the game object no longer counts as part of the scene and loses its role
    // as a root. Its components are marked too, so that the whole prefab is treated alike.
    prefab->SetIsPersistent(true);
    for (int32_t id : componentIDs)
        Object::IDToPointer(id)->SetIsPersistent(true);

    Collect(false);
    EXPECT_FALSE(Alive(prefabID));
    for (int32_t id : componentIDs)
        EXPECT_FALSE(Alive(id));
}

TEST_F(UnloadUnusedAssetsTests, ManagedStaticsAndStylesKeepAssetsOnlyWhenScanned)
{
    FakeManagedHost host;
    SetScriptingHostInterface(&host);
    // The fake ignores which object it is given and only notes that a style class was registered,
    // so the host's own address will do.
    RegisterObjectForAssetGarbageCollection(reinterpret_cast<ScriptingObject*>(&host));
    ASSERT_TRUE(host.styleRegistered);

    for (bool scanManaged : {true, false})
    {
        SCOPED_TRACE(scanManaged);
        const int32_t fromStatic = NewTestObject(1)->GetInstanceID();
        const int32_t fromStyle = NewTestObject(2)->GetInstanceID();
        // The 0 is a managed object that refers to no engine object; the scan has to get past it.
        host.staticReferences = {fromStatic, 0};
        host.styleReferences = {fromStyle};
        Collect(scanManaged);
        EXPECT_EQ(Alive(fromStatic), scanManaged);
        EXPECT_EQ(Alive(fromStyle), scanManaged);
        // Clears away what the managed scan kept alive, so that the second round starts without
        // those objects.
        Collect(false);
    }
    // Collect runs four times in the loop, but only the first call scans the managed heap, so
    // there is one stop and one restart.
    EXPECT_EQ(host.stopped, 1);
    EXPECT_EQ(host.restarted, 1);
}

TEST_F(UnloadUnusedAssetsTests, UnloadOperationRunsTheCollector)
{
    InstallUnusedAssetCollector();
    const int32_t orphan = NewTestObject(1)->GetInstanceID();
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation();
    // Called directly, without the frames of a preload manager, so the deletion checked below
    // comes from the operation's main-thread step and the installed collector.
    operation->IntegrateMainThread();
    operation->Release();
    SetUnloadUnusedAssetsInterface(nullptr);
    EXPECT_FALSE(Alive(orphan));
}
} // namespace
