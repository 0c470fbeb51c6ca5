#include "Runtime/Player/Serialize/ObjectTransfers.h"

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"

void RegisterCoreClassTransfers()
{
    RegisterObjectTransfers<Object>();
    RegisterObjectTransfers<EditorExtension>();
    RegisterObjectTransfers<NamedObject>();
    RegisterObjectTransfers<GameManager>();
    RegisterObjectTransfers<LevelGameManager>();
    RegisterObjectTransfers<GlobalGameManager>();
}
