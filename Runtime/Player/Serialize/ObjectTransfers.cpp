/*
 * Fills the transfer table for the core classes and then switches cloning over to it.
 * RegisterObjectTransfers stores, under the class ID of its type, four functions that cast an
 * Object down to that type and run its Transfer. The clone stream is installed last because it
 * copies through these entries.
 */
#include "Runtime/Player/Serialize/ObjectTransfers.h"

#include "Runtime/Player/Serialize/BinaryCloneStream.h"

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Loading/ResourceManager.h"
#include "Runtime/Player/Network/MasterServerInterface.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

void RegisterCoreClassTransfers()
{
    // Each call instantiates Transfer for one concrete type, which needs the full class
    // definition; that is why the class headers are included here. The entry is keyed by the
    // class's own kClassID, so a new core class needs its own line in this list.
    RegisterObjectTransfers<Object>();
    RegisterObjectTransfers<EditorExtension>();
    RegisterObjectTransfers<NamedObject>();
    RegisterObjectTransfers<GameManager>();
    RegisterObjectTransfers<LevelGameManager>();
    RegisterObjectTransfers<GlobalGameManager>();
    RegisterObjectTransfers<GameObject>();
    RegisterObjectTransfers<Vantu::Component>();
    RegisterObjectTransfers<Behaviour>();
    RegisterObjectTransfers<Transform>();
    RegisterObjectTransfers<TagManager>();
    RegisterObjectTransfers<TimeManager>();
    RegisterObjectTransfers<InputManager>();
    RegisterObjectTransfers<DelayedCallManager>();
    // The player's settings managers.
    RegisterObjectTransfers<PlayerSettings>();
    RegisterObjectTransfers<BuildSettings>();
    RegisterObjectTransfers<QualitySettings>();
    RegisterObjectTransfers<ResourceManager>();
    RegisterObjectTransfers<MasterServerInterface>();
    RegisterObjectTransfers<AssetBundle>();
    // Cloning copies through these transfers from now on.
    InstallBinaryCloneStream();
}
