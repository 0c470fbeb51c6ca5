#pragma once
// Tree: the component on tree prefabs and on trees placed as ordinary game objects. Every time
// its renderer is about to be drawn it hands the renderer the wind at the renderer's bounds, in
// the game object's local space, as the per-renderer vector "_Wind".
#include "Runtime/Core/Objects/Component.h"

class Tree : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Tree, Vantu::Component)
  public:
    explicit Tree(MemoryLabel label);
    ~Tree() override;

    // Asks to hear "OnWillRenderObject" (bit 4 of the game object's message mask).
    uint32_t QueryMessageMask() override { return 16; }
    static void OnWillRenderObject(Object* receiver, int32_t, MessageData&);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

void RegisterClass_Tree();
