#pragma once
// Reference collection: every object reachable from an object through its strong references
// (meta flag 0x40), found by running each object's reference-remapping pass with a functor
// that records what it is shown and hands every ID back unchanged.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Core/Objects/GenerateIDFunctor.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
  public:
    explicit IDCollectorFunctor(std::set<int32_t>& instanceIDs) : m_InstanceIDs(&instanceIDs) {}

    // A strong reference to an object that exists (loading it when needed) enters the set;
    // when it is new, its own references are walked too. The ID comes back unchanged, so the
    // remapping pass leaves the object as it was.
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

  private:
    void WalkReferencesOf(Object& object);

    std::set<int32_t>* m_InstanceIDs;
    // Objects entered but not walked yet: the walk keeps a list instead of recursing, so that
    // long chains of references cannot exhaust the stack.
    std::vector<int32_t> m_Pending;
    bool m_Walking = false;
};

// Adds the object and everything reachable from it through strong references to the set, each
// visited once; objects already in the set when the call starts are not walked again.
void CollectReferencedInstanceIDs(Object& object, std::set<int32_t>& instanceIDs);
