/*
 * Makes an object of a given class at its defaults and pairs it with a type tree, either one
 * shared by the class or one of its own. A failed construction leaves a null object and an error
 * text. The global manager slots are copied before anything is produced and written back after the
 * object is deleted.
 */
#include "Tools/ContentTool/ContentObject.h"

#include <map>
#include <memory>
#include <mutex>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// A class's type tree is the same for all its objects unless their layout is their own (a
// script component's): it is built once per class, not once per object of a large file.
const TypeTree& SharedTypeTree(Object& object)
{
    static std::mutex lock;
    // The map is never freed, so trees handed out by reference stay valid until the process ends.
    static std::map<int32_t, std::unique_ptr<TypeTree>>* trees =
        new std::map<int32_t, std::unique_ptr<TypeTree>>;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<TypeTree>& tree = (*trees)[object.GetClassID()];
    if (!tree)
    {
        tree = std::make_unique<TypeTree>();
        BuildTypeTreeOfObject(object, *tree, 0);
    }
    return *tree;
}
} // namespace

ContentObject::ContentObject(int32_t classID)
{
    // This comes before the early returns because the destructor writes the slots back even when
    // no object was made; otherwise it would fill them with nulls.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        m_Managers[slot] = GlobalManagerTable::GetSlot(slot);
    const ClassRecord* record = Object::LookupClassInfo(classID);
    if (!record)
    {
        m_Error = "class ID " + std::to_string(classID) + " is not a class of this build";
        return;
    }
    if (record->isAbstract || !record->factory)
    {
        m_Error = std::string("class \"") + record->name + "\" is abstract";
        return;
    }
    m_Object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!m_Object)
    {
        m_Error = std::string("class \"") + record->name + "\" could not be produced";
        return;
    }
    m_Object->Reset();
    if (m_Object->HasInstanceSpecificLayout())
        BuildTypeTreeOfObject(*m_Object, m_TypeTree, 0);
    else
        m_Layout = &SharedTypeTree(*m_Object);
}

void ContentObject::RebuildTypeTree()
{
    m_TypeTree = TypeTree();
    m_Layout = &m_TypeTree;
    if (m_Object)
        BuildTypeTreeOfObject(*m_Object, m_TypeTree, 0);
}

ContentObject::~ContentObject()
{
    // Deletion comes first, so any change it makes to the slots is overwritten by the restore.
    Object::Delete(m_Object);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        GlobalManagerTable::SetSlot(slot, m_Managers[slot]);
}
