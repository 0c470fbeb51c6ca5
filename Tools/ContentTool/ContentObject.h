#pragma once
// An object of a class made for the content tool: produced with a fresh run-time ID and reset
// to the class's defaults, with its type tree; deleted with the holder. Classes the build does
// not contain, and abstract ones, give no object. A global manager made here never replaces
// the one the tool itself runs with: the manager table is as before once the holder is gone.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Serialize/TypeTree.h"

class Object;

class ContentObject
{
  public:
    explicit ContentObject(int32_t classID);
    ~ContentObject();
    ContentObject(const ContentObject&) = delete;
    ContentObject& operator=(const ContentObject&) = delete;

    // Null when the class cannot be produced; the reason is then in GetError.
    Object* Get() const { return m_Object; }
    const TypeTree& GetTypeTree() const { return *m_Layout; }
    const std::string& GetError() const { return m_Error; }
    // After a change that alters the object's layout (a script component bound to its script).
    void RebuildTypeTree();

  private:
    Object* m_Object = nullptr;
    // The class's shared type tree, or m_TypeTree for a layout of this object's own.
    const TypeTree* m_Layout = &m_TypeTree;
    TypeTree m_TypeTree;
    std::string m_Error;
    GameManager* m_Managers[kManagerSlotCount] = {};
};
