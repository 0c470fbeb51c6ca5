#pragma once
// Persistent pointers: a reference to an object held as its instance ID, so that it survives
// saving, loading and unloading. In content files a reference is ("m_FileID", "m_PathID");
// transfers that touch no file (copying, cloning) carry the instance ID as the file ID.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"

// The type name of a reference field, "PPtr<" + registered class name + ">", built once on
// first use and kept for the life of the process.
template <class T> const char* GetPPtrTypeString()
{
    static const std::string typeString = std::string("PPtr<") + T::GetClassStringStatic() + ">";
    return typeString.c_str();
}

// The body of every reference transfer. Takes the slot's instance ID (unresolved) and answers
// true with the ID the slot must take when the transfer changes it.
template <class TransferFunction>
bool TransferInstanceIDReference(int32_t instanceID, int32_t& newInstanceID, TransferFunction& transfer)
{
    const bool inFile = (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0;
    if (transfer.IsRemapPPtrTransfer())
    {
        newInstanceID = transfer.GetGenerateIDFunctor()->MapInstanceID(instanceID, transfer.GetMetaFlags());
        return transfer.IsWriteBack();
    }
    FileReference reference;
    if (transfer.IsWriting())
        reference = inFile ? InstanceIDToFileAndLocalID(instanceID) : FileReference{instanceID, 0};
    transfer.Transfer(reference.fileID, "m_FileID", 0x1);
    transfer.Transfer(reference.pathID, "m_PathID", 0x1);
    if (!transfer.IsReading())
        return false;
    newInstanceID = inFile ? LocalFileIDToInstanceID(reference.fileID, reference.pathID) : reference.fileID;
    return true;
}

// Resolves the ID and checks the class, so a reference to an object of another class reads
// as null instead of a pointer of the wrong type.
template <class T> T* ResolveTypedInstanceID(int32_t instanceID)
{
    Object* object = ResolveInstanceID(instanceID);
    if (!object || !Object::IsDerivedFrom(object->GetClassID(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

template <class T> class PPtr
{
  public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    // Main thread: resolves, loading the object when needed.
    T* operator->() const { return ResolveTypedInstanceID<T>(m_InstanceID); }
    operator T*() const { return ResolveTypedInstanceID<T>(m_InstanceID); }
    bool IsNull() const { return m_InstanceID == 0; }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

    static const char* GetTypeString() { return GetPPtrTypeString<T>(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(m_InstanceID, newInstanceID, transfer))
            m_InstanceID = newInstanceID;
    }

  private:
    int32_t m_InstanceID = 0;
};
