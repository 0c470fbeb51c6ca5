#pragma once
// The base of assets: a serialized name ("m_Name"). Derived classes put their fields after it.
#include <string>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/ConstantString.h"

class NamedObject : public EditorExtension
{
    VANTU_OBJECT_CLASS(NamedObject, EditorExtension)
  public:
    explicit NamedObject(MemoryLabel label) : EditorExtension(label) {}
    ~NamedObject() override;

    // A name handle is null once released, and before the common-name table exists for one
    // made empty: callers compare and copy names, so those read as the empty name.
    const char* GetName() const override { return m_Name.c_str() ? m_Name.c_str() : ""; }
    // Assigning the current name again changes nothing.
    void SetName(const char* name) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return; // the name holds no references
        std::string name;
        // The stored name itself: classes that answer GetName with a name of their own (a parsed
        // shader's) still store the one they were given.
        if (!transfer.IsReading())
            name = m_Name.c_str() ? m_Name.c_str() : "";
        transfer.Transfer(name, "m_Name", 0x1);
        if (transfer.IsReading())
            m_Name.Assign(name.c_str(), GetAllocationLabel());
    }

  private:
    // A common name is shared; any other is copied under the object's own label.
    ConstantString m_Name;
};

void RegisterClass_NamedObject();
