#include "Runtime/Core/Objects/AnimationBindingInterface.h"

namespace
{
AnimationBindingCacheInterface g_NoCache;
AnimationBindingCacheInterface* g_Cache = nullptr;
} // namespace

AnimationBindingCacheInterface& GetAnimationBindingCacheInterface()
{
    return g_Cache ? *g_Cache : g_NoCache;
}

void SetAnimationBindingCacheInterface(AnimationBindingCacheInterface* cache)
{
    g_Cache = cache;
}
