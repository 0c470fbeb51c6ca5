#include "Runtime/Player/Startup/ClassRegistration.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

bool InitializeEngineClasses(ClassRegistrarList registerAllClasses)
{
    if (!registerAllClasses)
    {
        ErrorString("No engine class registrars were given: the build knows no classes");
        return false;
    }
    // The registry's and the event pool's statics; creating them again does nothing.
    Object::StaticInitialize();
    EventManager::StaticInitialize();
    registerAllClasses();
    InitializeAllClasses();
    RegisterCoreClassTransfers();
    // The message registry comes before the class initialisation hooks: the hooks register
    // their classes' message handlers, which are stored by message ID, and a handler
    // registered before the IDs exist would be refused and never called.
    CreateMessageHandler();
    CallClassInitializationHooks();
    GlobalManagerTable::InitializeSlotClassIDs();
    return true;
}

void CleanupEngineClasses()
{
    DestroyMessageHandler();
    CallClassCleanupHooks();
}
