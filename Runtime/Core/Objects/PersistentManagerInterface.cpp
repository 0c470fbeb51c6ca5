#include "Runtime/Core/Objects/PersistentManagerInterface.h"

#include "Runtime/Core/Objects/Object.h"

namespace
{
PersistentManagerInterface g_NothingLoaded;
PersistentManagerInterface* g_PersistentManager = nullptr;
} // namespace

PersistentManagerInterface& GetPersistentManagerInterface()
{
    return g_PersistentManager ? *g_PersistentManager : g_NothingLoaded;
}

void SetPersistentManagerInterface(PersistentManagerInterface* manager)
{
    g_PersistentManager = manager;
}

void PersistentManagerInterface::RaiseInstanceIDFloor()
{
    EnsureRuntimeIDsBelow10000();
}
