#pragma once
// The base between Object and game objects, components and named assets. No fields.
#include "Runtime/Core/Objects/ClassRegistry.h"

class EditorExtension : public Object
{
    VANTU_OBJECT_CLASS(EditorExtension, Object)
  public:
    explicit EditorExtension(MemoryLabel label) : Object(label) {}
    ~EditorExtension() override = default;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Class-list stubs: hand the class's hooks to the registry.
void RegisterClass_Object();
void RegisterClass_EditorExtension();
