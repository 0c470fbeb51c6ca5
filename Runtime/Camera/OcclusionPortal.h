#pragma once
// OcclusionPortal (class 41): a component that opens or closes one gate of the scene's baked
// occlusion data, and the index of that gate once the scene registry has matched it. Main
// thread.
//
// Left open: nothing fixes the component's stored fields, so it stores none beyond the
// component's own; the open flag is run-time state, open when made.
#include <cstdint>

#include "Runtime/Core/Objects/Component.h"

class OcclusionPortal : public Vantu::Component
{
    VANTU_OBJECT_CLASS(OcclusionPortal, Vantu::Component)
  public:
    explicit OcclusionPortal(MemoryLabel label) : Vantu::Component(label) {}

    bool GetOpen() const { return m_Open != 0; }
    void SetOpen(bool open) { m_Open = open ? 1 : 0; }
    int32_t GetGateIndex() const { return m_GateIndex; }
    void SetGateIndex(int32_t index) { m_GateIndex = index; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    uint8_t m_Open = 1;
    int32_t m_GateIndex = -1;
};

void RegisterClass_OcclusionPortal();
