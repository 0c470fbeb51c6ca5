#pragma once
// Cloning: a complete, independent copy of an object. A game object, or a component attached
// to one, is copied with the game object's components and all its descendants; any other
// object is copied alone. Every source is written through its Transfer function into a memory
// stream and read back into a blank object of its class, and every reference inside the
// copies that points into the copied set is redirected to the matching copy; references to
// objects outside the set are kept. The copies are awakened together, after their names (and
// pose) are set. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

// Pairs (source instance ID, copy instance ID), sorted by source with unique keys.
class DuplicateIDTable
{
  public:
    struct Entry
    {
        int32_t source;
        int32_t copy;
    };

    DuplicateIDTable();
    // False when the source is entered already.
    bool Insert(int32_t source, int32_t copy);
    // The copy of the source, 0 when the source is not in the table.
    int32_t Find(int32_t source) const;
    bool Contains(int32_t source) const { return Find(source) != 0; }
    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

  private:
    dynamic_array<Entry> m_Entries;
};

// Maps sources of the table to their copies and leaves every other ID as it is.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
  public:
    explicit RemapFunctorTempRemapTable(const DuplicateIDTable& table) : m_Table(table) {}
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

  private:
    const DuplicateIDTable& m_Table;
};

// Copies one object's serialized state into its blank copy and redirects the copy's references
// through the functor, with the class's own transfer functions. The serialization layer, above
// the object model, installs the stream at start-up; one stream serves every object of a copy.
// Without one installed, the object model's own copy table serves (its core classes only).
class ObjectCloneStream
{
  public:
    virtual ~ObjectCloneStream() = default;
    virtual void CopyObject(Object& source, Object& copy, GenerateIDFunctor& remap) = 0;
};
typedef ObjectCloneStream* (*ObjectCloneStreamFactory)();
void SetObjectCloneStreamFactory(ObjectCloneStreamFactory factory);
ObjectCloneStreamFactory GetObjectCloneStreamFactory();

// The top copy (the copy of the source itself), named "<name>(Clone)"; null for null.
Object* DuplicateObject(Object* source);
// The same, with the root copy's transform placed at the world position, then rotation,
// before any copy is awakened.
Object* DuplicateObjectAtPose(Object* source, const Vector3f& position, const Quaternionf& rotation);

// The steps, for callers that copy without naming or awakening.
void GatherDuplicateSet(Object& source, DuplicateIDTable& table);
Object* CreateBlankDuplicate(Object& object);
Object* CopyObjectsThroughStream(Object& source, DuplicateIDTable& table);
void AwakeDuplicates(const DuplicateIDTable& table);
// The classes of the object model enter their copy functions; done once, on first use.
void RegisterCoreClassCopyFunctions();
