/*
 * Clones an object in three passes, and a game object or component brings its whole game object
 * tree along. Blank copies are produced first and recorded in a DuplicateIDTable that maps source
 * IDs to copy IDs; then each original's state is streamed into its copy, with references remapped
 * through that table; then the copies are awoken together. The table must be complete before any
 * state is copied, because an object may refer to one that comes later. Objects are looked up
 * again by ID in the later passes, so one that has gone is skipped.
 */
#include "Runtime/Core/Objects/ObjectCloning.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/AwakeFromLoadQueue.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/ObjectCopyTransfers.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"

namespace
{
// While this is null, or when the factory returns null, copying goes through the per-class copy
// functions.
ObjectCloneStreamFactory g_CloneStreamFactory = nullptr;

bool EntryLess(const DuplicateIDTable::Entry& entry, int32_t source)
{
    return entry.source < source;
}

// A game object's copy with a blank copy of each component at the same position; then the
// copies of the children's trees linked under the copied transform. Returns that transform.
// A game object met twice (a repeated link in broken data) is copied once.
Transform* DuplicateGameObjectTree(GameObject& gameObject, Transform* transform, DuplicateIDTable& table)
{
    // The null return also keeps the caller from linking the first copy a second time.
    if (table.Contains(gameObject.GetInstanceID()))
        return nullptr;
    Object* blank =
        Object::Produce(ClassID_GameObject, 0, gameObject.GetAllocationLabel(), kCreateObjectDefault);
    if (!blank)
        return nullptr;
    GameObject* copy = static_cast<GameObject*>(blank);
    // Recorded before the children are visited, so a link leading back to this game object ends at
    // the Contains test instead of recursing forever.
    table.Insert(gameObject.GetInstanceID(), copy->GetInstanceID());
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        Object* componentCopy = component ? CreateBlankDuplicate(*component) : nullptr;
        if (!componentCopy)
            continue;
        copy->AttachComponentQuietly(static_cast<Vantu::Component*>(componentCopy));
        table.Insert(component->GetInstanceID(), componentCopy->GetInstanceID());
    }
    // Null here only means there is nothing to link: the copy and its components are already in
    // the table and will be filled and awoken.
    if (!transform)
        return nullptr;
    Transform* copiedTransform = copy->GetTransform();
    if (!copiedTransform)
        return nullptr;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child ? child->GetGameObject() : nullptr;
        if (!childObject)
            continue;
        if (Transform* childCopy = DuplicateGameObjectTree(*childObject, child, table))
            copiedTransform->AppendCopiedChild(*childCopy);
    }
    return copiedTransform;
}

GameObject* RootGameObjectOf(Object& source)
{
    if (source.IsDerivedFrom(ClassID_GameObject))
        return static_cast<GameObject*>(&source);
    if (source.IsDerivedFrom(ClassID_Component))
        return static_cast<Vantu::Component&>(source).GetGameObject();
    return nullptr;
}

// Writes the source into the stream, reads it back into the copy, then remaps the references the
// copy now holds. The hierarchy links are left out of all three steps because
// DuplicateGameObjectTree has already built them between the copies. A class without copy
// functions leaves its copy blank.
void CopyOneObject(Object& source, Object& copy, ObjectCopyStream& stream, GenerateIDFunctor& remap)
{
    const ObjectCopyFunctions* sourceFunctions = FindObjectCopyFunctions(source.GetClassIDFromFlags());
    const ObjectCopyFunctions* copyFunctions = FindObjectCopyFunctions(copy.GetClassIDFromFlags());
    if (!sourceFunctions || !copyFunctions)
        return;
    stream.BeginWriting();
    ObjectCopyWriteTransfer write(stream, kSkipHierarchyLinks);
    sourceFunctions->write(source, write);
    stream.BeginReading();
    ObjectCopyReadTransfer read(stream, kSkipHierarchyLinks);
    copyFunctions->read(copy, read);
    ObjectCopyRemapTransfer remapTransfer(remap, true, kSkipHierarchyLinks);
    copyFunctions->remap(copy, remapTransfer);
}

Object* ResolveCopy(const DuplicateIDTable& table, int32_t source)
{
    const int32_t copy = table.Find(source);
    return copy ? ResolveInstanceID(copy) : nullptr;
}

void AppendCloneSuffix(Object& copy)
{
    const std::string name = std::string(copy.GetName()) + "(Clone)";
    copy.SetName(name.c_str());
}

// Position and rotation must be given together or both be null: only position is tested before
// both are read.
Object* Duplicate(Object* source, const Vector3f* position, const Quaternionf* rotation)
{
    if (!source)
        return nullptr;
    DuplicateIDTable table;
    Object* copy = CopyObjectsThroughStream(*source, table);
    if (copy)
    {
        AppendCloneSuffix(*copy);
        GameObject* gameObject = RootGameObjectOf(*copy);
        Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
        // The pose is set before AwakeDuplicates, so awakening code already finds the clone in its
        // final place.
        if (transform && position)
        {
            transform->SetPosition(*position);
            transform->SetRotation(*rotation);
        }
    }
    AwakeDuplicates(table);
    return copy;
}
} // namespace

DuplicateIDTable::DuplicateIDTable() : m_Entries(kMemTempAlloc)
{
    m_Entries.reserve(64);
}

// Keeps the entries sorted by source ID, which the binary searches rely on; a source already
// present keeps its first copy and gives false.
bool DuplicateIDTable::Insert(int32_t source, int32_t copy)
{
    Entry* position = std::lower_bound(m_Entries.begin(), m_Entries.end(), source, &EntryLess);
    if (position != m_Entries.end() && position->source == source)
        return false;
    // Held as an index because push_back may move the storage. Inserting 20 into 10, 30 gives
    // index 1; the append makes 10, 30, 20 and the rotation 10, 20, 30.
    const size_t index = size_t(position - m_Entries.begin());
    m_Entries.push_back(Entry{source, copy});
    std::rotate(m_Entries.begin() + index, m_Entries.end() - 1, m_Entries.end());
    return true;
}

// Returns 0 when the source has no entry, so callers take 0 as "not copied".
int32_t DuplicateIDTable::Find(int32_t source) const
{
    const Entry* position = std::lower_bound(m_Entries.begin(), m_Entries.end(), source, &EntryLess);
    return position != m_Entries.end() && position->source == source ? position->copy : 0;
}

// A reference to an object outside the cloned set stays as it is, so the clone shares that object
// with the original.
int32_t RemapFunctorTempRemapTable::MapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    const int32_t copy = m_Table.Find(instanceID);
    return copy ? copy : instanceID;
}

void RegisterCoreClassCopyFunctions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterObjectCopyFunctions<EditorExtension>();
    RegisterObjectCopyFunctions<NamedObject>();
    RegisterObjectCopyFunctions<GameObject>();
    RegisterObjectCopyFunctions<Vantu::Component>();
    RegisterObjectCopyFunctions<Transform>();
    RegisterObjectCopyFunctions<Behaviour>();
}

Object* CreateBlankDuplicate(Object& object)
{
    Object* copy =
        Object::Produce(object.GetClassIDFromFlags(), 0, object.GetAllocationLabel(), kCreateObjectDefault);
    if (copy && copy->IsDerivedFrom(ClassID_MonoBehaviour))
        GetScriptingHostInterface().SetScriptOfCopy(static_cast<Vantu::Component&>(object),
                                                    static_cast<Vantu::Component&>(*copy));
    return copy;
}

// A component without a game object is copied alone, like any other object.
void GatherDuplicateSet(Object& source, DuplicateIDTable& table)
{
    if (GameObject* root = RootGameObjectOf(source))
    {
        // The returned transform is dropped: the root copy is not linked under the original's
        // parent here.
        DuplicateGameObjectTree(*root, root->GetTransform(), table);
        return;
    }
    if (Object* copy = CreateBlankDuplicate(source))
        table.Insert(source.GetInstanceID(), copy->GetInstanceID());
}

// CopyObjectsThroughStream calls the factory once per clone operation and deletes the stream it
// returns, so each call must give a new one allocated with new.
void SetObjectCloneStreamFactory(ObjectCloneStreamFactory factory)
{
    g_CloneStreamFactory = factory;
}

ObjectCloneStreamFactory GetObjectCloneStreamFactory()
{
    return g_CloneStreamFactory;
}

// Leaves the copies filled but not awoken; the caller passes the same table to AwakeDuplicates
// afterwards.
Object* CopyObjectsThroughStream(Object& source, DuplicateIDTable& table)
{
    GatherDuplicateSet(source, table);
    RemapFunctorTempRemapTable remap(table);
    ObjectCloneStream* cloneStream = g_CloneStreamFactory ? g_CloneStreamFactory() : nullptr;
    if (!cloneStream)
        RegisterCoreClassCopyFunctions();
    ObjectCopyStream stream(kMemTempAlloc);
    for (const DuplicateIDTable::Entry& entry : table.GetEntries())
    {
        Object* original = ResolveInstanceID(entry.source);
        Object* copy = ResolveInstanceID(entry.copy);
        if (!original || !copy)
            continue;
        if (cloneStream)
            cloneStream->CopyObject(*original, *copy, remap);
        else
            CopyOneObject(*original, *copy, stream, remap);
    }
    delete cloneStream;
    return ResolveCopy(table, source.GetInstanceID());
}

void AwakeDuplicates(const DuplicateIDTable& table)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.GetEntries().size());
    for (const DuplicateIDTable::Entry& entry : table.GetEntries())
    {
        Object* copy = ResolveInstanceID(entry.copy);
        if (!copy)
            continue;
        // A clone starts without hide flags, whatever its original had.
        copy->SetHideFlags(0);
        queue.Add(*copy);
    }
    queue.AwakeInScriptOrder(kAwakeAfterAddOrCopy);
}

Object* DuplicateObject(Object* source)
{
    return Duplicate(source, nullptr, nullptr);
}

// The pose goes to the transform of the copied game object, also when the source is one of its
// components; it is ignored when there is no transform.
Object* DuplicateObjectAtPose(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    return Duplicate(source, &position, &rotation);
}
