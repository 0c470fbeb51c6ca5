#include "Tools/ContentTool/ContentObject.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

ContentObject::ContentObject(int32_t classID)
{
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
    BuildTypeTreeOfObject(*m_Object, m_TypeTree, 0);
}

void ContentObject::RebuildTypeTree()
{
    m_TypeTree = TypeTree();
    if (m_Object)
        BuildTypeTreeOfObject(*m_Object, m_TypeTree, 0);
}

ContentObject::~ContentObject()
{
    Object::Delete(m_Object);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        GlobalManagerTable::SetSlot(slot, m_Managers[slot]);
}
