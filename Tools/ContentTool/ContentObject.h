#pragma once
// An object of a class made for the content tool: produced with a fresh run-time ID and reset
// to the class's defaults, with its type tree; deleted with the holder. Classes the build does
// not contain, and abstract ones, give no object.
#include <cstdint>
#include <string>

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
    const TypeTree& GetTypeTree() const { return m_TypeTree; }
    const std::string& GetError() const { return m_Error; }

  private:
    Object* m_Object = nullptr;
    TypeTree m_TypeTree;
    std::string m_Error;
};
