#pragma once
// Named values that are not skeleton transforms: the records that describe them
// (ValueConstant, ValueArrayConstant), the arrays that hold them by storage kind (ValueArray),
// per-value flags (ValueArrayMask), name and path IDs, the tables of strings that map IDs back
// to names, and the operations on all of these. Blending is in ValueArrayBlend.h.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Gaitrix/ConstantTransfer.h"
#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
// Value type codes: which storage kind of a ValueArray an entry's value lives in.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9, // stored as a boolean
    kLastType = 10,   // a fresh entry's type: no storage
};

enum ValueStorage
{
    kBoolStorage,
    kIntStorage,
    kFloatStorage,
    kPositionStorage,
    kQuaternionStorage,
    kScaleStorage,
    kStorageCount,
    kNoStorage = -1
};
// The storage kind of a type code, kNoStorage for a code without storage.
int StorageOf(uint32_t type);

struct ValueConstant
{
    static constexpr uint64_t kSerializedSize = 16;
    uint32_t m_ID = 0, m_TypeID = 0, m_Type = kLastType, m_Index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_ValueArray, "m_ValueArray", 4);
    }
};

struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;

    uint32_t Count(int storage) const;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_BoolCount, m_BoolValues, "m_BoolValues", 1, true);
        TransferCountedArray(transfer, m_IntCount, m_IntValues, "m_IntValues", 4);
        TransferCountedArray(transfer, m_FloatCount, m_FloatValues, "m_FloatValues", 4);
        TransferCountedArray(transfer, m_PositionCount, m_PositionValues, "m_PositionValues", 16);
        TransferCountedArray(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues", 16);
        TransferCountedArray(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues", 16);
    }
};

// One flag byte per value of the integer, float, position, quaternion and scale kinds of the
// value array built from the same constant. Booleans have no flags.
struct ValueArrayMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
};

// Name IDs: the CRC-32 of the text's bytes; the empty text is 0.
uint32_t ComputeNameID(const char* text, size_t length);
uint32_t ComputeNameID(const std::string& text);
// A name ID taken over text that arrives in pieces: start from kEmptyPathState, feed each
// piece, finish with FinishPathID.
uint32_t UpdateNameState(uint32_t state, const char* bytes, size_t length);
// Builds the one CRC table every name ID uses (the animator's class initialisation; an earlier
// use builds it then).
void BuildNameIDTable();
// Path IDs computed while walking down a hierarchy: the running state of the empty path is
// kEmptyPathState; a child's state continues its parent's with "/" (unless the parent is the
// empty path) and its name. The path ID is FinishPathID of the state.
constexpr uint32_t kEmptyPathState = 0xFFFFFFFF;
uint32_t AppendPathState(uint32_t parentState, const std::string& name);
inline uint32_t FinishPathID(uint32_t state)
{
    return ~state;
}

// A table of strings: ID to the text it was computed from.
typedef std::map<uint32_t, std::string> TOSMap;
// The text of the ID, or the empty string when the table lacks it.
const std::string& StringFromID(const TOSMap& table, uint32_t id);
// Stored as "m_TOS": an int32 count and per entry in ascending key order the key and the
// string; reading empties the table first and a repeated key keeps its first text.
template <class TransferFunction> void TransferTOS(TransferFunction& transfer, TOSMap& table)
{
    transfer.Transfer(table, "m_TOS");
}

// Constants.
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, uint32_t type, memory::Allocator& allocator);
ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t count,
                                                      memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// Whether every entry with storage has its m_Index below the number of entries of its storage
// kind in the constant (the size of that kind in a value array made from it); the first entry
// that does not is given in badEntry.
bool ValueArrayConstantIndicesValid(const ValueArrayConstant& constant, uint32_t& badEntry);
// Whether the value array has per storage kind as many values as the constant has entries.
bool ValueArrayMatchesConstant(const ValueArrayConstant& constant, const ValueArray& values);
// The position of the first entry with the ID, -1 when none (or no constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Value arrays.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
// The bytes CreateValueArray and CreateValueArrayMask take for the constant (record and arrays).
uint64_t ValueArrayBytes(const ValueArrayConstant& constant);
uint64_t ValueArrayMaskBytes(const ValueArrayConstant& constant);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// map: one entry per destination entry, the source entry's position or -1. Entries of other
// types, without storage, or outside either constant are skipped.
void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination,
                         const int32_t* map);
// map: one entry per source entry, the destination entry's position or -1.
void ValueArrayCopyByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map);
// Copies the flagged values of the five masked kinds; booleans are not copied.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// Masks.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void SetValueArrayMask(ValueArrayMask& mask, bool flag);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

// The well-known value names: 103 of them, their IDs computed on the first call.
constexpr int32_t kWellKnownValueCount = 103;
constexpr int32_t kGravityWeightValue = 43;
// 0 for an index outside the table.
uint32_t GetWellKnownValueID(int32_t index);
} // namespace gaitrix
