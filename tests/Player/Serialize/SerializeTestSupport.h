#pragma once
// Shared set-up of the serialization tests: the object model of the core tests (its stand-ins
// and fake persistent manager), the core classes' transfers, and a test class with one field
// of every kind the transfers know, registered under a class ID the content format leaves
// unused.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"

class SerializeTestObject : public NamedObject
{
  public:
    typedef NamedObject Super;
    static constexpr int32_t kClassID = 7;
    static const char* GetClassStringStatic() { return "SerializeTestObject"; }
    int32_t GetClassID() const override { return kClassID; }

    explicit SerializeTestObject(MemoryLabel label) : NamedObject(label) {}

    // A layout that may depend on the instance, as a script component's does on its script.
    bool HasInstanceSpecificLayout() const override { return m_InstanceSpecificLayout; }
    void AwakeAfterLoad(int32_t mode) override { awakeModes.push_back(mode); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Count);
        TRANSFER(m_Scale);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Matrix);
        TRANSFER(m_Points);
        TRANSFER(m_Bytes);
        transfer.Align();
        TRANSFER(m_Labels);
        TRANSFER(m_Tags);
        TRANSFER_WITH_FLAGS(m_Target, kStrongPPtrMask);
        TRANSFER(m_Others);
        TRANSFER(m_Big);
        if (m_HasExtraField)
            TRANSFER(m_Extra);
    }

    bool m_Flag = false;
    int32_t m_Count = 0;
    double m_Scale = 0;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    std::vector<Vector3f> m_Points;
    dynamic_array<uint8_t> m_Bytes;
    std::map<std::string, int32_t> m_Labels;
    std::set<int32_t> m_Tags;
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Others;
    uint64_t m_Big = 0;
    float m_Extra = 0;

    bool m_InstanceSpecificLayout = false;
    bool m_HasExtraField = false;
    std::vector<int32_t> awakeModes;
};

struct SerializeFixture : ObjectFixture
{
    void SetUp() override;
    SerializeTestObject* MakeTestObject();
    LogCapture log;
};

// Writes what a transfer function visits into bytes.
template <class T> dynamic_array<uint8_t> WriteToBytes(T& data, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.GetWriter().Begin(sink);
    data.Transfer(transfer);
    transfer.GetWriter().End();
    return bytes;
}

// Reads it back; the bytes read.
template <class T> uint32_t ReadFromBytes(T& data, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(flags);
    transfer.GetReader().Begin(source, 0, source.GetLength());
    data.Transfer(transfer);
    return transfer.GetReader().End();
}

inline dynamic_array<uint8_t> BytesOf(const std::vector<uint8_t>& values)
{
    dynamic_array<uint8_t> bytes;
    bytes.assign(values.begin(), values.end());
    return bytes;
}
