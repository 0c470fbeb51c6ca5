#pragma once
// The base of assets: a serialized name ("m_Name"). Derived classes put their fields after it.
#include <string>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/TransferFlags.h"

class NamedObject : public EditorExtension
{
    VANTU_OBJECT_CLASS(NamedObject, EditorExtension)
  public:
    explicit NamedObject(MemoryLabel label) : EditorExtension(label) {}
    ~NamedObject() override;

    const char* GetName() const override { return m_Name; }
    // Assigning the current name again changes nothing.
    void SetName(const char* name) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return; // the name holds no references
        std::string name;
        if (!transfer.IsReading())
            name = m_Name;
        transfer.Transfer(name, "m_Name", 0x1);
        if (transfer.IsReading())
            AssignName(name.c_str());
    }

  private:
    void AssignName(const char* name);
    void ReleaseName();

    // Copied under the object's own label; the empty name is shared.
    char* m_Name = const_cast<char*>("");
};

void RegisterClass_NamedObject();
