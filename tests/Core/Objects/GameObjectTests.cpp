#include "GameObjectTestSupport.h"

#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
struct GameObjectTests : GameObjectFixture
{
    // A read transfer holding a game object's fields (not from a file: a reference's first
    // integer is the instance ID itself).
    static RecordingTransfer ReadFields(const std::vector<std::pair<int32_t, int32_t>>& components,
                                        const char* name = "Loaded", int32_t isActive = 1)
    {
        RecordingTransfer transfer(RecordingTransfer::kRead, 0);
        // The integers follow the order in which Transfer reads them: the count, three per
        // component, then the three plain fields. Two components therefore give 1 + 6 + 3 = 10
        // integers.
        transfer.ints.push_back(int32_t(components.size()));
        for (const auto& [classID, instanceID] : components)
            transfer.ints.insert(transfer.ints.end(), {classID, instanceID, 0});
        transfer.ints.insert(transfer.ints.end(), {3, 5, isActive}); // m_Layer, m_Tag, m_IsActive
        transfer.strings.push_back(name);
        return transfer;
    }

    // Reads the component list as it stands, without checking it or activating the object. The
    // components do not learn their owner here, so tests call SetGameObjectInternal where a valid
    // back reference is wanted.
    GameObject* Load(const std::vector<std::pair<int32_t, int32_t>>& components)
    {
        GameObject* gameObject = MakeReset<GameObject>(ClassID_GameObject);
        RecordingTransfer transfer = ReadFields(components);
        gameObject->Transfer(transfer);
        return gameObject;
    }

    // Instance IDs in the order the components were deactivated.
    std::vector<int32_t> deactivated;
    void RecordDeactivations()
    {
        // The hook captures this fixture and is static, so it must not outlive the test; the base
        // TearDown resets it.
        StandInComponentBase::onDeactivate = [this](StandInComponentBase* component, int32_t mode)
        {
            EXPECT_EQ(mode, 0);
            deactivated.push_back(component->GetInstanceID());
        };
    }
};

int32_t IDOf(Object* object)
{
    return object->GetInstanceID();
}
} // namespace

TEST_F(GameObjectTests, ActivationListsByTagAndRetagging)
{
    GameObject* first = NewGameObject("first");
    GameObject* second = NewGameObject("second");
    EXPECT_TRUE(second->IsActiveInHierarchy());
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    ASSERT_NE(lists, nullptr);
    // A newly activated object is found at the end of its list.
    EXPECT_EQ(lists->untagged.back(), second);
    EXPECT_TRUE(lists->tagged.empty());

    // Retagging an active object moves it at once: untagged shrinks from two entries to one and
    // tagged gains first.
    first->SetTag(5);
    EXPECT_EQ(first->GetTag(), 5u);
    EXPECT_EQ(lists->tagged.back(), first);
    EXPECT_EQ(lists->untagged.size(), 1u);

    // Deactivation takes the object out of the list its tag put it in, which leaves tagged empty.
    first->SetActive(false);
    EXPECT_FALSE(first->IsInActiveList());
    EXPECT_TRUE(lists->tagged.empty());
}

TEST_F(GameObjectTests, ActivationAwakensQueuedComponentsWithMode8)
{
    GameObject* gameObject = NewGameObject("object", nullptr, {ClassID_MeshFilter}, false);
    StandInRecord* record = GetStandInRecord(gameObject->GetComponentAtIndex(1));
    EXPECT_EQ(record->awakeModes, std::vector<int32_t>{0}); // attached while inactive
    gameObject->Activate();
    // The modes add up over the component's life: 0 from attaching, then 8 from activation.
    EXPECT_EQ(record->awakeModes, (std::vector<int32_t>{0, 8}));
    gameObject->Activate(); // already active: nothing
    EXPECT_EQ(record->awakeModes.size(), 2u);

    // Attached to an active game object: awoken with mode 8 right away.
    Vantu::Component* light = MakeReset<Vantu::Component>(ClassID_Light);
    gameObject->AddComponentInternal(light);
    // A single 8, with no 0 before it, unlike the component attached while the object was
    // inactive.
    EXPECT_EQ(GetStandInRecord(light)->awakeModes, std::vector<int32_t>{8});
    EXPECT_EQ(light->GetGameObject(), gameObject);
}

TEST_F(GameObjectTests, DeactivationWalksChildrenFirstAndSkipsInactiveOnes)
{
    GameObject* parent = NewGameObject("parent", nullptr, {ClassID_Light});
    GameObject* child = NewGameObject("child", parent->GetTransform(), {ClassID_MeshFilter});
    GameObject* grandchild = NewGameObject("grandchild", child->GetTransform(), {ClassID_MeshFilter});
    GameObject* off = NewGameObject("off", parent->GetTransform(), {ClassID_MeshRenderer});
    off->SetActive(false);
    // The deactivation of off's own component is counted here, so that the size of 1 checked later
    // proves the parent's walk did not call it again.
    EXPECT_EQ(StandIn(off, 1)->deactivateModes, std::vector<int32_t>{0});
    // Installed after off was switched off, so that earlier deactivation is not in the list.
    RecordDeactivations();

    parent->SetActive(false);
    // The deepest component comes first and the parent's own comes last.
    EXPECT_EQ(deactivated, (std::vector<int32_t>{IDOf(grandchild->GetComponentAtIndex(1)),
                                                 IDOf(child->GetComponentAtIndex(1)),
                                                 IDOf(parent->GetComponentAtIndex(1))}));
    EXPECT_EQ(StandIn(off, 1)->deactivateModes.size(), 1u);
    // IsActive reads the object's own flag, which the parent's change leaves set;
    // IsActiveInHierarchy also depends on the parents.
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    EXPECT_TRUE(grandchild->IsActive());
}

TEST_F(GameObjectTests, InactiveChildStaysInactiveWhenItsParentActivates)
{
    GameObject* parent = NewGameObject("parent", nullptr, {}, false);
    // Activate is not called on the child, so its own flag is off when the parent activates.
    GameObject* child = NewGameObject("child", parent->GetTransform(), {ClassID_MeshFilter}, false);
    StandInRecord* record = GetStandInRecord(child->GetComponentAtIndex(1));
    parent->Activate();
    EXPECT_TRUE(parent->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    // The only entry is the 0 from attaching: the parent's activation did not awaken this
    // component.
    EXPECT_EQ(record->awakeModes, std::vector<int32_t>{0});

    // Inactive only because of the parent: SetActive(false) just clears the flag.
    child->Activate();
    // Leaves the child with its own flag set but inactive through its parent.
    parent->SetActive(false);
    // Recording starts after the parent's walk, so an entry could come only from the child's
    // SetActive below.
    RecordDeactivations();
    child->SetActive(false);
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(deactivated.empty());
}

TEST_F(GameObjectTests, NestedActivationFromDeactivateIsRefusedAndTheOuterWalkCompletes)
{
    GameObject* gameObject = NewGameObject("object", nullptr, {ClassID_Light, ClassID_MeshFilter});
    // Runs inside the deactivation walk, once for each component, and tries to reverse it from
    // there.
    StandInComponentBase::onDeactivate = [gameObject](StandInComponentBase*, int32_t)
    { gameObject->SetActive(true); };
    LogCapture log;
    gameObject->SetActive(false);
    EXPECT_TRUE(log.Saw("GameObject is already being activated or deactivated."));
    // One deactivation for each of the two components shows that the refused calls neither stopped
    // the walk nor restarted it.
    EXPECT_EQ(StandIn(gameObject, 1)->deactivateModes.size(), 1u);
    EXPECT_EQ(StandIn(gameObject, 2)->deactivateModes.size(), 1u);
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    // The mark that refuses nested calls must be cleared when the walk ends, or later activations
    // would be refused too.
    EXPECT_FALSE(gameObject->IsActivating());
}

TEST_F(GameObjectTests, PersistentGameObjectIsNeverActive)
{
    // Created inactive so that it is already persistent when Activate is called.
    GameObject* gameObject = NewGameObject("asset", nullptr, {}, false);
    gameObject->SetIsPersistent(true);
    gameObject->Activate();
    // The flag is set as asked, but a persistent object is neither active in the hierarchy nor
    // listed.
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_FALSE(gameObject->IsInActiveList());
    gameObject->SetIsPersistent(false);
}

TEST_F(GameObjectTests, SetActiveRecursivelySetsEveryFlag)
{
    GameObject* parent = NewGameObject("parent", nullptr, {}, false);
    GameObject* child = NewGameObject("child", parent->GetTransform(), {}, false);
    // Neither object was activated before, so the child's flag can come only from this call on its
    // parent.
    parent->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(child->IsActiveInHierarchy());
}

TEST_F(GameObjectTests, SetActiveRecursivelyDuringAWalkStillSetsTheDescendantsFlags)
{
    GameObject* parent = NewGameObject("parent", nullptr, {ClassID_Light});
    GameObject* child = NewGameObject("child", parent->GetTransform(), {});
    GameObject* grandchild = NewGameObject("grandchild", child->GetTransform(), {});
    // Both flags are cleared beforehand, so finding them set at the end proves that the nested
    // call reached both levels.
    child->SetActive(false);
    grandchild->SetActive(false);
    // Only the nested walk is refused; the flags are set all the same.
    StandInComponentBase::onDeactivate = [parent](StandInComponentBase*, int32_t)
    { parent->SetActiveRecursively(true); };
    LogCapture log;
    // The parent's Light triggers the hook in the middle of this walk.
    parent->SetActive(false);
    EXPECT_TRUE(log.Saw("GameObject is already being activated or deactivated."));
    // The outer call asked for false, but the nested call set the flag afterwards, and that value
    // stays.
    EXPECT_TRUE(parent->IsActive());
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(grandchild->IsActive());
    EXPECT_FALSE(parent->IsActivating());
}

TEST_F(GameObjectTests, LayerOutsideTheRangeIsRefused)
{
    GameObject* gameObject = NewGameObject("object");
    // 31 is the highest layer accepted, and it serves as the value that the refused calls must
    // leave in place.
    gameObject->SetLayer(31);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    // The nearest values outside the range on either side.
    for (int32_t layer : {32, -1})
    {
        // A new capture in each round keeps the message for 32 from satisfying the check for -1.
        LogCapture log;
        gameObject->SetLayer(layer);
        EXPECT_TRUE(
            log.Saw("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(gameObject->GetLayer(), 31u);
    }
}

TEST_F(GameObjectTests, ComponentQueriesAndRemovalKeepTheOrder)
{
    // With the Transform first, the list is Transform 0, MeshFilter 1, MeshRenderer 2,
    // SkinnedMeshRenderer 3.
    GameObject* gameObject = NewGameObject(
        "object", nullptr, {ClassID_MeshFilter, ClassID_MeshRenderer, ClassID_SkinnedMeshRenderer});
    EXPECT_EQ(gameObject->QueryComponentByExactClassID(ClassID_Transform), gameObject->GetTransform());
    // The exact query ignores derived classes, so Renderer finds nothing. The derived query
    // returns the first match in list order, the MeshRenderer at index 2.
    EXPECT_EQ(gameObject->QueryComponentByExactClassID(ClassID_Renderer), nullptr);
    EXPECT_EQ(gameObject->QueryComponentDerivedFrom(ClassID_Renderer), gameObject->GetComponentAtIndex(2));
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID_Renderer), 2);
    // Component is the base of the whole list, so the Transform is counted as well.
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID_Component), 4);
    // A sprite renderer cannot live with a mesh filter: the first conflicting component in list order.
    EXPECT_EQ(gameObject->QueryConflictingComponent(ClassID_SpriteRenderer), gameObject->GetComponentAtIndex(1));
    EXPECT_EQ(gameObject->QueryConflictingComponent(ClassID_Rigidbody), nullptr);

    // The pointer is kept because removal only detaches the component; it is still used below.
    Vantu::Component* filter = gameObject->GetComponentAtIndex(1);
    gameObject->RemoveComponentAtIndex(1);
    gameObject->RemoveComponentAtIndex(17); // out of range: nothing
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
    // The later entries move down by one and keep their order: the MeshRenderer goes from 2 to 1
    // and the SkinnedMeshRenderer from 3 to 2.
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), ClassID_MeshRenderer);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(2), ClassID_SkinnedMeshRenderer);
    EXPECT_EQ(gameObject->GetComponentIndex(filter), -1);
    EXPECT_EQ(gameObject->GetComponentAtIndex(3), nullptr);

    // Detached: the class name.
    EXPECT_EQ(filter->GetGameObject(), nullptr);
    EXPECT_STREQ(filter->GetName(), "MeshFilter");
    // A detached component has no game object to rename, so the object's name checked next is
    // unchanged.
    filter->SetName("ignored");
    EXPECT_STREQ(gameObject->GetComponentAtIndex(1)->GetName(), "object");
}

TEST_F(GameObjectTests, SupportedMessageMaskIsTheOrOfTheComponentsAndZeroOnceDestroying)
{
    GameObject* gameObject = NewGameObject("object", nullptr, {ClassID_MeshFilter, ClassID_Light});
    StandInComponentBase* filter = StandIn(gameObject, 1);
    StandInComponentBase* light = StandIn(gameObject, 2);
    filter->messageMask = kSupportsVelocityChanged;
    light->messageMask = 0x100;
    gameObject->UpdateSupportedMessages();
    // 0x120 is the light's 0x100 combined with 0x20 from the filter.
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0x120u);
    // A component receives the combined mask, not just its own bits: the light gets the filter's
    // 0x20 too.
    EXPECT_EQ(light->appliedMasks.back(), 0x120u);
    // The count is taken before the second update, so a repeated application would show as growth.
    const size_t applied = light->appliedMasks.size();
    gameObject->UpdateSupportedMessages(); // unchanged: not applied again
    EXPECT_EQ(light->appliedMasks.size(), applied);

    gameObject->WillDestroyGameObject();
    EXPECT_EQ(filter->willDestroyCount, 1);
    // The components still report their bits here; the zero comes from the destruction that has
    // begun.
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
}

TEST_F(GameObjectTests, HideFlagsAndNameReachTheComponents)
{
    GameObject* gameObject = NewGameObject("first name", nullptr, {ClassID_MeshFilter});
    gameObject->SetHideFlags(0x1D);
    // 0x1D is binary 11101 and 0xD is 01101: the 0x10 bit is dropped, on the object and on its
    // component alike.
    EXPECT_EQ(gameObject->GetHideFlags(), 0xDu);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1)->GetHideFlags(), 0xDu);
    // Naming an attached component renames its game object.
    gameObject->GetComponentAtIndex(1)->SetName("Main Camera");
    EXPECT_STREQ(gameObject->GetName(), "Main Camera");
    // The argument points at the name the object already holds, so the setter must not lose that
    // text before it has copied it.
    gameObject->SetName(gameObject->GetName()); // its own text
    EXPECT_STREQ(gameObject->GetName(), "Main Camera");
}

TEST_F(GameObjectTests, AddedComponentIsAnnouncedToTheOthers)
{
    // Static because the callback lambda captures nothing; cleared so that a repeated run in the
    // same process starts empty.
    static std::vector<int32_t> announced;
    announced.clear();
    CreateMessageHandler();
    // Registered for lights alone, so the MeshFilter added later does not receive its own
    // announcement.
    RegisterMessageCallback(
        ClassID_Light, kOnDidAddComponent,
        [](Object*, int32_t, MessageData& data)
        { announced.push_back(data.GetPointer<Vantu::Component>()->GetInstanceID()); },
        ClassID_Component);
    BuildMessageTables();
    GameObject* gameObject = NewGameObject("object", nullptr, {ClassID_Light});
    Vantu::Component* filter = MakeReset<Vantu::Component>(ClassID_MeshFilter);
    gameObject->AddComponentInternal(filter);
    // A handler without the callback replaces this one before the check, so later tests do not
    // reach the lambda.
    CreateMessageHandler();
    BuildMessageTables();
    // The Transform was added before any light could listen. The light then hears its own arrival,
    // and after it the filter's.
    EXPECT_EQ(announced, (std::vector<int32_t>{IDOf(gameObject->GetComponentAtIndex(1)), IDOf(filter)}));
}

TEST_F(GameObjectTests, SerializedFieldsInOrderAndHierarchySkipping)
{
    GameObject* gameObject = NewGameObject("object");
    // Describes the layout of the fields rather than moving values, so names, types and nesting
    // can be compared.
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    gameObject->Transfer(typeTree);
    std::vector<std::string> fields;
    // Each field becomes one text with a ">" per level of depth, so a size two levels down reads
    // ">>size:int:0".
    for (const RecordingTransfer::Field& field : typeTree.fields)
        fields.push_back(std::string(field.depth, '>') + field.name + ":" + field.type + ":" +
                         std::to_string(field.metaFlags));
    // Order matters as much as the names, because ReadFields in this fixture supplies its integers
    // in the same sequence. 65601 is 0x10041, the same flags as on m_GameObject below.
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "(version):4:0", "m_Component:vector:65601", ">Array:Array:0", ">>size:int:0",
                          ">>data:pair:0", ">>>first:int:0", ">>>second:PPtr<Component>:0",
                          ">>>>m_FileID:int:1", ">>>>m_PathID:int:1", "m_Layer:unsigned int:0",
                          "m_Name:string:0", "(align)::0", "m_Tag:UInt16:0", "m_IsActive:bool:0"}));

    RecordingTransfer copy(RecordingTransfer::kTypeTree, kSkipHierarchyLinks);
    gameObject->Transfer(copy);
    // With hierarchy links skipped, m_Component is gone, so m_Layer directly follows the version
    // entry.
    EXPECT_EQ(copy.fields[1].name, "m_Layer");
    RecordingTransfer component(RecordingTransfer::kTypeTree, 0);
    // The qualified call runs Component's own Transfer instead of an override, so the base fields
    // are seen alone.
    gameObject->GetTransform()->Vantu::Component::Transfer(component);
    EXPECT_EQ(component.fields[0].name, "m_GameObject");
    EXPECT_EQ(component.fields[0].type, "PPtr<GameObject>");
    EXPECT_EQ(component.fields[0].metaFlags, 0x10041u);
}

TEST_F(GameObjectTests, WriteThenReadRoundTrips)
{
    GameObject* source = NewGameObject("Some name", nullptr, {ClassID_MeshFilter});
    // Layer and tag are set explicitly so that the copy must take them from the stream.
    source->SetLayer(9);
    source->SetTag(6);
    RecordingTransfer writer(RecordingTransfer::kWrite, 0);
    source->Transfer(writer);

    GameObject* copy = MakeReset<GameObject>(ClassID_GameObject);
    RecordingTransfer reader(RecordingTransfer::kRead, 0);
    // What the writer collected becomes the reader's input unchanged, so both directions must
    // agree on order and count.
    reader.ints = writer.ints;
    reader.strings = writer.strings;
    copy->Transfer(reader);
    EXPECT_STREQ(copy->GetName(), "Some name");
    EXPECT_EQ(copy->GetLayer(), 9u);
    EXPECT_EQ(copy->GetTag(), 6u);
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(copy->GetComponentCount(), 2);
    // Reading stores the reference without looking the object up. This must be checked before
    // GetComponentAtIndex asks for the component itself.
    EXPECT_TRUE(copy->GetComponentList()[1].component.IsUnresolved());
    // The copy refers to the source's own component; a transfer of the game object does not clone
    // it.
    EXPECT_EQ(copy->GetComponentAtIndex(1), source->GetComponentAtIndex(1));
}

TEST_F(GameObjectTests, LoadingRemovesComponentsThatCannotBeLoaded)
{
    Transform* transform = MakeReset<Transform>(ClassID_Transform);
    const int32_t missing = 5000; // no file provides it
    // The manager knows this ID and its class, Renderer, unlike the missing one, but no component
    // comes of it.
    const int32_t abstract = persistentManager.AddFileObject("self", 7, ClassID_Renderer);
    Vantu::Component* foreign = NewGameObject("other", nullptr, {ClassID_Light})->GetComponentAtIndex(1);
    Vantu::Component* stray = MakeReset<Vantu::Component>(ClassID_MeshFilter);
    // One sound entry and four damaged ones: an unknown ID, a class that cannot be created, a
    // component owned by another object, and one with no owner.
    GameObject* loaded = Load({{ClassID_Transform, transform->GetInstanceID()},
                               {ClassID_MeshFilter, missing},
                               {ClassID_Renderer, abstract},
                               {ClassID_Light, foreign->GetInstanceID()},
                               {ClassID_MeshFilter, stray->GetInstanceID()}});
    // Only the transform gets its back reference, so the stray component remains without an owner.
    transform->SetGameObjectInternal(loaded);
    LogCapture log;
    loaded->CheckConsistency();
    EXPECT_TRUE(log.Saw("Component MeshFilter could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Saw("Failed to load component (Renderer)! Removing it!"));
    EXPECT_TRUE(log.Saw("Failed to load component (Light)! Removing it!"));
    EXPECT_TRUE(log.Saw("Component (MeshFilter) has a broken GameObject reference. Fixing!"));
    // Exactly one message for each damaged entry, and none about the transform.
    EXPECT_EQ(log.Take().size(), 4u);
    // The light that belongs to the other object is dropped from this list and marked with hide
    // flags 13, which is 0xD.
    EXPECT_EQ(foreign->GetHideFlags(), 13u);
    // Three of the five entries go. The stray stays, moves up behind the transform and is given
    // this object as its owner.
    ASSERT_EQ(loaded->GetComponentCount(), 2);
    EXPECT_EQ(loaded->GetComponentAtIndex(1), stray);
    EXPECT_EQ(stray->GetGameObject(), loaded);
}

TEST_F(GameObjectTests, ExtraTransformMovesToAnOrphanUnlessPersistent)
{
    Transform* first = MakeReset<Transform>(ClassID_Transform);
    Transform* second = MakeReset<Transform>(ClassID_Transform);
    GameObject* loaded =
        Load({{ClassID_Transform, first->GetInstanceID()}, {ClassID_Transform, second->GetInstanceID()}});
    // Both transforms refer back correctly, so their number is the one thing wrong with the
    // object.
    first->SetGameObjectInternal(loaded);
    second->SetGameObjectInternal(loaded);
    {
        LogCapture log;
        // While the object is persistent the problem is only reported, and both transforms stay.
        loaded->SetIsPersistent(true);
        loaded->CheckConsistency();
        EXPECT_TRUE(log.Saw("Object has multiple transform components!"));
        EXPECT_EQ(loaded->GetComponentCount(), 2);
        loaded->SetIsPersistent(false);
    }
    LogCapture log;
    // Now the first transform is kept and the second is moved to a new game object created for it.
    loaded->CheckConsistency();
    EXPECT_TRUE(
        log.Saw("Object has multiple transform components. Created dummy GameObject and added transform "
                "to it!"));
    EXPECT_EQ(loaded->GetComponentCount(), 1);
    EXPECT_EQ(loaded->GetTransform(), first);
    // Asserted first because the next line reads the name through this pointer.
    ASSERT_NE(second->GetGameObject(), nullptr);
    EXPECT_STREQ(second->GetGameObject()->GetName(), "!! ORPHAN TRANSFORM !!");
}

TEST_F(GameObjectTests, MissingTransformIsAdded)
{
    // Covers an empty component list as well as one that holds something other than a transform.
    for (bool empty : {true, false})
    {
        Vantu::Component* light = MakeReset<Vantu::Component>(ClassID_Light);
        GameObject* loaded = empty ? Load({}) : Load({{ClassID_Light, light->GetInstanceID()}});
        light->SetGameObjectInternal(loaded);
        LogCapture log;
        loaded->CheckConsistency();
        EXPECT_TRUE(log.Saw("Transform component could not be found on game object. Adding one!"));
        ASSERT_NE(loaded->GetTransform(), nullptr);
        // The added transform must also point back at its owner, not merely appear in the list.
        EXPECT_EQ(loaded->GetTransform()->GetGameObject(), loaded);
    }
}

TEST_F(GameObjectTests, ComponentMissingFromItsGameObjectsListIsAddedBack)
{
    GameObject* gameObject = NewGameObject("object");
    Vantu::Component* light = MakeReset<Vantu::Component>(ClassID_Light);
    // Sets just the component's side of the link; the game object's list still lacks the light.
    light->SetGameObjectInternal(gameObject);
    LogCapture log;
    light->CheckConsistency();
    EXPECT_TRUE(log.Saw("CheckConsistency: GameObject does not reference component Light. Fixing."));
    // The light is appended behind the Transform at index 0.
    EXPECT_EQ(gameObject->GetComponentIndex(light), 1);
    // A second check finds the link complete and must not add the light again, so the count stays
    // at 2.
    light->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
}

TEST_F(GameObjectTests, PairThatNamesAnotherClassIsCorrectedAndNeverTakenForATransform)
{
    Transform* transform = MakeReset<Transform>(ClassID_Transform);
    Vantu::Component* light = MakeReset<Vantu::Component>(ClassID_Light);
    // The class IDs are deliberately wrong: the light is listed as a Transform, and the real
    // transform as a MeshFilter.
    GameObject* loaded =
        Load({{ClassID_Transform, light->GetInstanceID()}, {ClassID_MeshFilter, transform->GetInstanceID()}});
    // Before the check neither entry qualifies: the first names a Transform but holds a light, and
    // the second holds the transform under another class.
    EXPECT_EQ(loaded->GetTransform(), nullptr);
    light->SetGameObjectInternal(loaded);
    transform->SetGameObjectInternal(loaded);
    loaded->CheckConsistency();
    // The class IDs are corrected in place from the actual components, so the order is kept and
    // GetTransform now finds the entry at index 1.
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(0), ClassID_Light);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(1), ClassID_Transform);
    EXPECT_EQ(loaded->GetTransform(), transform);
}
