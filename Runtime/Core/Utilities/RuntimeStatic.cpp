#include "Runtime/Core/Utilities/RuntimeStatic.h"

#include <algorithm>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct RuntimeStaticEntry
{
    int32_t priority;
    RuntimeStaticFunction create;
    RuntimeStaticFunction destroy;
};

// Plain data, so it is zero before any static initialiser registers into it.
RuntimeStaticEntry s_Entries[kMaxRuntimeStatics];
int s_Count;
} // namespace

void* RegisterRuntimeStaticObject(void* object, RuntimeStaticFunction create, RuntimeStaticFunction destroy,
                                  int32_t priority)
{
    if (s_Count >= kMaxRuntimeStatics)
    {
        ErrorString(
            FormatString("Too many runtime statics: the table holds %d entries", kMaxRuntimeStatics).c_str());
        return object;
    }
    s_Entries[s_Count++] = {priority, create, destroy};
    return object;
}

void CreateRuntimeStatics()
{
    std::stable_sort(s_Entries, s_Entries + s_Count,
                     [](const RuntimeStaticEntry& a, const RuntimeStaticEntry& b)
                     { return a.priority < b.priority; });
    // s_Count is read again after every call: a create function may register more entries.
    for (int i = 0; i < s_Count; ++i)
    {
        if (s_Entries[i].create)
            s_Entries[i].create();
    }
}

void DestroyRuntimeStatics()
{
    for (int i = s_Count - 1; i >= 0; --i)
    {
        if (s_Entries[i].destroy)
            s_Entries[i].destroy();
    }
}

int GetRuntimeStaticCount()
{
    return s_Count;
}
