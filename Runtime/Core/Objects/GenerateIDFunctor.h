#pragma once
// The callback of the reference-remapping pass: every object reference an object holds is
// handed to MapInstanceID with the meta flags in force, and the answer is the instance ID to
// store (when the pass writes back). Object copying, reference collection and the reachability
// scan implement it.
#include <cstdint>

class GenerateIDFunctor
{
  public:
    virtual int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
