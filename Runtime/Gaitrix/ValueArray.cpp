/*
 * Stores animation values in separate arrays per storage kind and computes the CRC-32 IDs that
 * name them. A constant lists entries by type and index; CountKinds turns that list into per-kind
 * counts, which size the value arrays and masks and serve to check them. Kind and MaskOf then
 * present a storage kind as a pointer and a count, so copying, freeing and flag operations can
 * loop over kinds instead of repeating code per element type. Copies through a map go from entry
 * to entry by type and index, while plain and masked copies pair values by position within a kind.
 * The CRC table and the well-known IDs are process-wide and built once, on first use.
 */
#include "Runtime/Gaitrix/ValueArray.h"

#include <cstring>
#include <mutex>

namespace gaitrix
{
namespace
{
// Returns the 256-entry table for the reflected CRC-32 polynomial. The function-local static is
// built by the first caller, and C++ makes other threads wait until it is complete, so name IDs
// can be computed from several threads without a prior call.
const uint32_t* CrcTable()
{
    static const struct Table
    {
        uint32_t entries[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                uint32_t c = i;
                // Runs one byte through eight single-bit steps. For i = 128 the first seven steps
                // only shift, leaving 1, and the eighth shifts out that bit and gives 0xEDB88320.
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[i] = c;
            }
        }
    } table;
    return table.entries;
}

// Advances a raw CRC state without the initial or final inversion. That lets callers feed text in
// pieces: the state after "ab" and then "c" equals the state after "abc".
uint32_t CrcUpdate(uint32_t state, const char* bytes, size_t length)
{
    const uint32_t* table = CrcTable();
    // The low byte of the state combined with the next text byte picks a table entry, which
    // replaces eight single-bit steps; the remaining 24 bits of the state move down.
    for (size_t i = 0; i < length; ++i)
        state = table[(state ^ uint8_t(bytes[i])) & 0xFF] ^ (state >> 8);
    return state;
}

// The storage of one kind as a byte pointer and element size.
struct KindView
{
    // Points into the value array's own storage, so it is valid only while that array lives and
    // must not be freed separately from it.
    uint8_t* data;
    uint32_t count;
    size_t elementSize;
};

// Maps a storage kind to its array. A const value array still yields a writable pointer, so the
// same function serves reading, writing and freeing. An unknown kind, kNoStorage included, gives a
// zero count, which makes the loops and bounds checks of its callers do nothing.
KindView Kind(const ValueArray& values, int storage)
{
    switch (storage)
    {
    case kBoolStorage:
        // The element sizes must match the types behind the pointers, since copies compute byte
        // offsets from them: quaternion 3 starts at byte 48.
        return {reinterpret_cast<uint8_t*>(values.m_BoolValues.Get()), values.m_BoolCount, 1};
    case kIntStorage:
        return {reinterpret_cast<uint8_t*>(values.m_IntValues.Get()), values.m_IntCount, 4};
    case kFloatStorage:
        return {reinterpret_cast<uint8_t*>(values.m_FloatValues.Get()), values.m_FloatCount, 4};
    case kPositionStorage:
        return {reinterpret_cast<uint8_t*>(values.m_PositionValues.Get()), values.m_PositionCount, 16};
    case kQuaternionStorage:
        return {reinterpret_cast<uint8_t*>(values.m_QuaternionValues.Get()), values.m_QuaternionCount, 16};
    case kScaleStorage:
        return {reinterpret_cast<uint8_t*>(values.m_ScaleValues.Get()), values.m_ScaleCount, 16};
    default:
        return {nullptr, 0, 0};
    }
}

struct MaskKind
{
    bool* flags;
    uint32_t count;
};

// The mask counterpart of Kind. Boolean storage falls into the default and gives no flags, in
// keeping with masks that cover just the other five kinds.
MaskKind MaskOf(const ValueArrayMask& mask, int storage)
{
    switch (storage)
    {
    case kIntStorage:
        return {mask.m_IntValues.Get(), mask.m_IntCount};
    case kFloatStorage:
        return {mask.m_FloatValues.Get(), mask.m_FloatCount};
    case kPositionStorage:
        return {mask.m_PositionValues.Get(), mask.m_PositionCount};
    case kQuaternionStorage:
        return {mask.m_QuaternionValues.Get(), mask.m_QuaternionCount};
    case kScaleStorage:
        return {mask.m_ScaleValues.Get(), mask.m_ScaleCount};
    default:
        return {nullptr, 0};
    }
}

// Counts a constant's entries per storage kind, skipping types without storage. Creation, size
// computation and validation share this count, so they agree on how large each array is. Booleans
// and triggers add to the same count.
void CountKinds(const ValueArrayConstant& constant, uint32_t counts[kStorageCount])
{
    for (int k = 0; k < kStorageCount; ++k)
        counts[k] = 0;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const int storage = StorageOf(entries[i].m_Type);
        if (storage != kNoStorage)
            ++counts[storage];
    }
}

// Allocates the array of one kind and stores its count with it. If a non-empty allocation fails,
// the count drops to 0, so loops bounded by the count never touch the null pointer; the caller is
// not told otherwise.
template <class T>
void AllocateKind(uint32_t& count, OffsetPtr<T>& pointer, uint32_t n, size_t alignment,
                  memory::Allocator& allocator)
{
    count = n;
    pointer.Reset(allocator.AllocateArray<T>(n, alignment));
    if (n && pointer.IsNull())
        count = 0;
}

// Copies one value of an entry pair whose types agree and whose indices lie within the arrays.
void CopyEntry(const ValueConstant& from, const ValueArray& source, const ValueConstant& to,
               ValueArray& destination)
{
    // The type codes must be equal, not just the storage kinds: a trigger is not copied into a
    // boolean although both live in the boolean array.
    if (from.m_Type != to.m_Type)
        return;
    const int storage = StorageOf(from.m_Type);
    if (storage == kNoStorage)
        return;
    const KindView in = Kind(source, storage);
    const KindView out = Kind(destination, storage);
    // The indices come from the constants while the counts come from the arrays, and the two may
    // disagree, for example after a failed allocation. Such a pair is skipped and the destination
    // keeps its value.
    if (from.m_Index >= in.count || to.m_Index >= out.count)
        return;
    memcpy(out.data + to.m_Index * out.elementSize, in.data + from.m_Index * in.elementSize, in.elementSize);
}

// A name's position is its public index, so the order matters: kGravityWeightValue is 43 and
// "GravityWeight" stands at position 43 counted from 0. Inserting or removing a name shifts the
// later ones, and kWellKnownValueCount must equal the number of names, as a missing one would
// leave a null pointer for strlen.
const char* const kWellKnownNames[kWellKnownValueCount] = {"T",
                                                           "Q",
                                                           "S",
                                                           "A",
                                                           "B",
                                                           "C",
                                                           "D",
                                                           "E",
                                                           "X",
                                                           "Y",
                                                           "Z",
                                                           "W",
                                                           "Result",
                                                           "Min",
                                                           "Max",
                                                           "Value",
                                                           "MinMin",
                                                           "MinMax",
                                                           "MaxMin",
                                                           "MaxMax",
                                                           "In",
                                                           "Out",
                                                           "RangeA",
                                                           "RangeB",
                                                           "RangeC",
                                                           "RangeD",
                                                           "RangeE",
                                                           "WeightA",
                                                           "WeightB",
                                                           "WeightC",
                                                           "WeightD",
                                                           "WeightE",
                                                           "OutA",
                                                           "OutB",
                                                           "OutC",
                                                           "OutD",
                                                           "OutE",
                                                           "Num",
                                                           "Den",
                                                           "Rem",
                                                           "DampTime",
                                                           "DeltaTime",
                                                           "PreviousValue",
                                                           "GravityWeight",
                                                           "SrcRefX",
                                                           "DstRefX",
                                                           "SrcPivotX",
                                                           "DstPivotX",
                                                           "RefWeight",
                                                           "PivotWeight",
                                                           "XI",
                                                           "XO",
                                                           "Condition",
                                                           "StateTime",
                                                           "StateSpeed",
                                                           "StateExitTime",
                                                           "DoTransition",
                                                           "NextStateStartTime",
                                                           "TransitionDuration",
                                                           "TransitionOffset",
                                                           "TransitionStartTime",
                                                           "StateMachineWeight",
                                                           "TransitionTime",
                                                           "BlendWeight",
                                                           "StateWeight",
                                                           "StabilizeFeet",
                                                           "RootX",
                                                           "LeftFoot.WeightT",
                                                           "LeftFoot.WeightR",
                                                           "RightFoot.WeightT",
                                                           "RightFoot.WeightR",
                                                           "ComputeSource",
                                                           "LookAt",
                                                           "LeftFootX",
                                                           "RightFootX",
                                                           "LeftFootSpeedT",
                                                           "LeftFootSpeedQ",
                                                           "RightFootSpeedT",
                                                           "RightFootSpeedQ",
                                                           "LeftFootStableT",
                                                           "LeftFootStableQ",
                                                           "RightFootStableT",
                                                           "RightFootStableQ",
                                                           "RootSpeedT",
                                                           "RootSpeedQ",
                                                           "RootStableT",
                                                           "RootStableQ",
                                                           "LeftFootProjX",
                                                           "RightFootProjX",
                                                           "PlantFeet",
                                                           "LeftFootSafeX",
                                                           "RightFootSafeX",
                                                           "PositionX",
                                                           "PositionY",
                                                           "PositionZ",
                                                           "QuaternionX",
                                                           "QuaternionY",
                                                           "QuaternionZ",
                                                           "QuaternionW",
                                                           "ScaleX",
                                                           "ScaleY",
                                                           "ScaleZ",
                                                           "DynamicCurve"};

// Guards the filling of g_WellKnownIDs, which GetWellKnownValueID reads only after passing through
// this flag.
std::once_flag g_WellKnownOnce;
uint32_t g_WellKnownIDs[kWellKnownValueCount];
} // namespace

// This mapping decides which counter an entry's m_Index refers to. Codes not listed, such as 2, 5
// and kLastType, have no storage, and callers must test for kNoStorage before using the result as
// an array index.
int StorageOf(uint32_t type)
{
    switch (type)
    {
    case kFloatType:
        return kFloatStorage;
    case kInt32Type:
        return kIntStorage;
    case kBoolType:
    case kTriggerType:
        return kBoolStorage;
    case kPositionType:
        return kPositionStorage;
    case kQuaternionType:
        return kQuaternionStorage;
    case kScaleType:
        return kScaleStorage;
    default:
        return kNoStorage;
    }
}

// Gives 0 for a kind outside the enum's storage range, because Kind does.
uint32_t ValueArray::Count(int storage) const
{
    return Kind(*this, storage).count;
}

// Starts from all ones and inverts the result, as standard CRC-32 does. With no text the two
// cancel out, which is why the empty text has ID 0.
uint32_t ComputeNameID(const char* text, size_t length)
{
    return ~CrcUpdate(0xFFFFFFFF, text, length);
}
uint32_t ComputeNameID(const std::string& text)
{
    return ComputeNameID(text.data(), text.size());
}

// Neither starts nor finishes the CRC: the caller passes kEmptyPathState first and inverts the
// last state with FinishPathID. Done so, the result equals ComputeNameID of the joined pieces.
uint32_t UpdateNameState(uint32_t state, const char* bytes, size_t length)
{
    return CrcUpdate(state, bytes, length);
}

// Calls CrcTable just for its side effect, so the cost of building the table falls here and not on
// the first name ID.
void BuildNameIDTable()
{
    CrcTable();
}

// Continues the parent's state, so a child's ID needs no full path string. From kEmptyPathState,
// appending "Hips" and then "Spine" yields the state of "Hips/Spine", whose finished ID equals
// ComputeNameID of that text.
uint32_t AppendPathState(uint32_t parentState, const std::string& name)
{
    uint32_t state = parentState;
    // The first name below the empty path gets no separator; otherwise its ID would be that of
    // "/Hips" and not match "Hips".
    if (state != kEmptyPathState)
        state = CrcUpdate(state, "/", 1);
    return CrcUpdate(state, name.data(), name.size());
}

const std::string& StringFromID(const TOSMap& table, uint32_t id)
{
    // A static string, so that a miss can also return a reference that outlives the call. A
    // reference to a found text lasts only as long as its entry in the table.
    static const std::string empty;
    const auto found = table.find(id);
    return found == table.end() ? empty : found->second;
}

// Makes entries of one type, numbered 0 to count - 1, which is the right numbering when they all
// share a storage kind. Null means the record itself could not be allocated; if only the entries
// fail, the result is a constant with count 0, so a caller that needs them must compare m_Count.
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, uint32_t type, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>(4);
    if (!constant)
        return nullptr;
    ValueConstant* entries = allocator.AllocateArray<ValueConstant>(count, 4);
    constant->m_Count = entries ? count : 0;
    constant->m_ValueArray.Reset(entries);
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t count,
                                                      memory::Allocator& allocator)
{
    // kLastType is a placeholder here, since the loop below overwrites both the type and the index
    // of each entry.
    ValueArrayConstant* constant = CreateValueArrayConstant(count, kLastType, allocator);
    if (!constant)
        return nullptr;
    // One running index per storage kind. The types float, boolean, float, trigger get the indices
    // 0, 0, 1, 1: the floats count by themselves, while the boolean and the trigger share a
    // counter.
    uint32_t running[kStorageCount] = {};
    ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        entries[i].m_Type = types[i];
        entries[i].m_Index = 0;
        const int storage = StorageOf(types[i]);
        if (storage != kNoStorage)
            entries[i].m_Index = running[storage]++;
    }
    return constant;
}

// Copies the first count entries, or as many as the source has. Indices are taken over unchanged,
// so they fit an array made from the shorter constant only if the kept entries use the low indices
// of their kinds, as with constants numbered in entry order.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    if (count > source.m_Count)
        count = source.m_Count;
    ValueArrayConstant* constant = CreateValueArrayConstant(count, kLastType, allocator);
    // A zero count also covers entries that failed to allocate, so memcpy is never given their
    // null pointer.
    if (constant && constant->m_Count)
        memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(),
               sizeof(ValueConstant) * constant->m_Count);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    // The entries go first, because their pointer is stored in the record freed next.
    allocator.DeallocateArray(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

// Compares indices against counts taken from the same constant. Two float entries with indices 0
// and 2 fail, since the float array would hold two values; badEntry is then 1. On success badEntry
// is left untouched.
bool ValueArrayConstantIndicesValid(const ValueArrayConstant& constant, uint32_t& badEntry)
{
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const int storage = StorageOf(entries[i].m_Type);
        if (storage != kNoStorage && entries[i].m_Index >= counts[storage])
        {
            badEntry = i;
            return false;
        }
    }
    return true;
}

// Compares sizes alone; whether the constant's indices fit is for ValueArrayConstantIndicesValid
// to tell. It also reveals a value array that lost a kind to a failed allocation, since that
// kind's count is 0.
bool ValueArrayMatchesConstant(const ValueArrayConstant& constant, const ValueArray& values)
{
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    for (int k = 0; k < kStorageCount; ++k)
        if (values.Count(k) != counts[k])
            return false;
    return true;
}

// A linear search, so the cost grows with the number of entries. The result is a position in the
// constant, not in a value array: the value is found through that entry's m_Type and m_Index.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (!constant)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// Null is returned only when the record fails. A kind whose array fails is left with count 0 while
// the others remain usable, which ValueArrayMatchesConstant can detect.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = allocator.Construct<ValueArray>(4);
    if (!values)
        return nullptr;
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    AllocateKind(values->m_BoolCount, values->m_BoolValues, counts[kBoolStorage], 1, allocator);
    AllocateKind(values->m_IntCount, values->m_IntValues, counts[kIntStorage], 4, allocator);
    AllocateKind(values->m_FloatCount, values->m_FloatValues, counts[kFloatStorage], 4, allocator);
    // The four-component kinds are aligned to 16 bytes, the size of one element.
    AllocateKind(values->m_PositionCount, values->m_PositionValues, counts[kPositionStorage], 16, allocator);
    AllocateKind(values->m_QuaternionCount, values->m_QuaternionValues, counts[kQuaternionStorage], 16,
                 allocator);
    AllocateKind(values->m_ScaleCount, values->m_ScaleValues, counts[kScaleStorage], 16, allocator);
    // Quaternions start as the identity rotation and scales as 1, so a value nobody writes leaves
    // a transform unchanged; a zero quaternion would be no rotation at all.
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        values->m_QuaternionValues.Get()[i] = float4{0, 0, 0, 1};
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        values->m_ScaleValues.Get()[i] = float4{1, 1, 1, 1};
    return values;
}

// Sums the record and its arrays without alignment padding. Three booleans, two floats and one
// position add 3 + 8 + 16 = 27 bytes to the record. Widening to 64 bits comes before the sums and
// products, so large counts do not wrap at 32 bits.
uint64_t ValueArrayBytes(const ValueArrayConstant& constant)
{
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    return sizeof(ValueArray) + uint64_t(counts[kBoolStorage]) * sizeof(bool) +
           (uint64_t(counts[kIntStorage]) + counts[kFloatStorage]) * 4 +
           (uint64_t(counts[kPositionStorage]) + counts[kQuaternionStorage] + counts[kScaleStorage]) *
               sizeof(float4);
}

uint64_t ValueArrayMaskBytes(const ValueArrayConstant& constant)
{
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    uint64_t flags = 0;
    // Starts after the booleans, which have no flags in a mask.
    for (int k = kIntStorage; k < kStorageCount; ++k)
        flags += counts[k];
    return sizeof(ValueArrayMask) + flags;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (!values)
        return;
    // Frees by pointer and not by count, and before the record, which holds those pointers.
    for (int k = 0; k < kStorageCount; ++k)
        allocator.DeallocateArray(Kind(*values, k).data);
    allocator.Deallocate(values);
}

// Copies by position within each kind and consults no constant, so it suits arrays with the same
// layout. With 5 floats in the source and 3 in the destination the first 3 are copied; in the
// opposite case the destination's last 2 keep their values.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    for (int k = 0; k < kStorageCount; ++k)
    {
        const KindView in = Kind(source, k);
        const KindView out = Kind(destination, k);
        const uint32_t n = in.count < out.count ? in.count : out.count;
        if (n)
            memcpy(out.data, in.data, n * in.elementSize);
    }
}

// Walks the destination's entries, so map must hold destinationConstant.m_Count elements. One
// source entry may feed several destinations, and a destination mapped to -1 keeps its value. With
// map {2, -1}, entry 0 receives source entry 2 and entry 1 stays as it was.
void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination,
                         const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
    {
        const int32_t entry = map[i];
        // The sign test comes first: cast to unsigned, -1 would be a huge number, and this order
        // keeps the meaning of "not mapped" explicit.
        if (entry < 0 || uint32_t(entry) >= sourceConstant.m_Count)
            continue;
        CopyEntry(from[entry], source, to[i], destination);
    }
}

// Walks the source's entries, so map must hold sourceConstant.m_Count elements. If two source
// entries name the same destination, the later one wins.
void ValueArrayCopyByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        const int32_t entry = map[i];
        if (entry < 0 || uint32_t(entry) >= destinationConstant.m_Count)
            continue;
        CopyEntry(from[i], source, to[entry], destination);
    }
}

void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    // Starting at kIntStorage skips the booleans, which relies on kBoolStorage being the first
    // enum value. Reordering ValueStorage would break this loop and the other mask loops.
    for (int k = kIntStorage; k < kStorageCount; ++k)
    {
        const KindView in = Kind(source, k);
        const KindView out = Kind(destination, k);
        const MaskKind flags = MaskOf(mask, k);
        // Bounded by the shortest of the three arrays, so a mask built from a smaller constant
        // leaves the values beyond it uncopied.
        for (uint32_t i = 0; i < out.count && i < in.count && i < flags.count; ++i)
            if (flags.flags[i])
                memcpy(out.data + i * out.elementSize, in.data + i * in.elementSize, in.elementSize);
    }
}

// Sizes the flags with the same counts as CreateValueArray, so flag i of a kind belongs to value i
// of that kind. The boolean count stays 0. No flag is written here; SetValueArrayMask gives them a
// known state.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = allocator.Construct<ValueArrayMask>(4);
    if (!mask)
        return nullptr;
    uint32_t counts[kStorageCount];
    CountKinds(constant, counts);
    AllocateKind(mask->m_IntCount, mask->m_IntValues, counts[kIntStorage], 1, allocator);
    AllocateKind(mask->m_FloatCount, mask->m_FloatValues, counts[kFloatStorage], 1, allocator);
    AllocateKind(mask->m_PositionCount, mask->m_PositionValues, counts[kPositionStorage], 1, allocator);
    AllocateKind(mask->m_QuaternionCount, mask->m_QuaternionValues, counts[kQuaternionStorage], 1, allocator);
    AllocateKind(mask->m_ScaleCount, mask->m_ScaleValues, counts[kScaleStorage], 1, allocator);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (!mask)
        return;
    // MaskOf has no boolean array to offer, and CreateValueArrayMask allocates none, so the loop
    // covers what was allocated.
    for (int k = kIntStorage; k < kStorageCount; ++k)
        allocator.DeallocateArray(MaskOf(*mask, k).flags);
    allocator.Deallocate(mask);
}

void SetValueArrayMask(ValueArrayMask& mask, bool flag)
{
    for (int k = kIntStorage; k < kStorageCount; ++k)
    {
        const MaskKind kind = MaskOf(mask, k);
        for (uint32_t i = 0; i < kind.count; ++i)
            kind.flags[i] = flag;
    }
}

namespace
{
// Applies op(destination flag, source flag) to each pair both masks have and stores the result in
// the destination. Destination flags past the end of a shorter source keep their values, even for
// a copy or an AND.
template <class Operation>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Operation op)
{
    for (int k = kIntStorage; k < kStorageCount; ++k)
    {
        const MaskKind out = MaskOf(destination, k);
        const MaskKind in = MaskOf(source, k);
        for (uint32_t i = 0; i < out.count && i < in.count; ++i)
            out.flags[i] = op(out.flags[i], in.flags[i]);
    }
}
} // namespace

void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // The destination's old flag is ignored, which turns the combination into a copy.
    CombineMasks(destination, source, [](bool, bool b) { return b; });
}
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool a, bool b) { return a || b; });
}
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool a, bool b) { return a && b; });
}
void InvertValueArrayMask(ValueArrayMask& mask)
{
    for (int k = kIntStorage; k < kStorageCount; ++k)
    {
        const MaskKind kind = MaskOf(mask, k);
        for (uint32_t i = 0; i < kind.count; ++i)
            kind.flags[i] = !kind.flags[i];
    }
}

uint32_t GetWellKnownValueID(int32_t index)
{
    // Computes the whole table on the first call, whatever the index, and makes concurrent callers
    // wait for it. Later calls only read.
    std::call_once(g_WellKnownOnce,
                   []
                   {
                       for (int32_t i = 0; i < kWellKnownValueCount; ++i)
                           g_WellKnownIDs[i] = ComputeNameID(kWellKnownNames[i], strlen(kWellKnownNames[i]));
                   });
    // The range is tested before the table is read. The 0 for a bad index is also the ID of the
    // empty text, which none of the well-known names is.
    return index >= 0 && index < kWellKnownValueCount ? g_WellKnownIDs[index] : 0;
}

} // namespace gaitrix
