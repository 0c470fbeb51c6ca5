#pragma once
// The asset a shared-assets file stores as its object with local ID 1: the list of assets the
// loading thread reads before the level that uses the file.
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
    VANTU_OBJECT_CLASS(PreloadData, NamedObject)
  public:
    explicit PreloadData(MemoryLabel label) : NamedObject(label), m_Assets(label) {}

    bool QueryClassFlag() const override { return true; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferVector(transfer, m_Assets, "m_Assets", 0);
    }

    dynamic_array<PPtr<Object>> m_Assets;
};

// Registers the class and its transfers.
void RegisterPreloadDataClass();
void RegisterClass_PreloadData();
