#pragma once
// What the object model needs of the scripting host's script assets: the execution order of
// the script a script component runs, which orders script components when they are awoken
// together. The scripting host implements it when it starts; until then every script
// component has order 0.
#include <cstdint>

class Object;

class ScriptAssetInterface
{
  public:
    virtual ~ScriptAssetInterface() = default;
    // `scriptComponent` derives from MonoBehaviour. 0 when it has no script.
    virtual int32_t GetScriptExecutionOrder(Object& scriptComponent) { return 0; }
};

// Never null: answers the plain default until the scripting host sets one.
ScriptAssetInterface& GetScriptAssetInterface();
// Null restores the default.
void SetScriptAssetInterface(ScriptAssetInterface* host);
