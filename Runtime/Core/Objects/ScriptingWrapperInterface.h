#pragma once
// What the object model needs of the scripting host to bind a native object to its managed
// wrapper. The scripting host implements it when the runtime starts; until then the default
// keeps no managed objects alive.
#include <cstdint>

class Object;
// A managed object, opaque to the core.
struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;

class ScriptingWrapperInterface
{
  public:
    virtual ~ScriptingWrapperInterface() = default;
    // A collector handle that keeps the wrapper alive.
    virtual uint32_t ScriptingGCHandleNewPinned(ScriptingObjectPtr object) { return 0; }
    virtual void ScriptingGCHandleFree(uint32_t handle) {}
    // Stores or clears (null) the native object inside the managed wrapper.
    virtual void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object) {}
};

ScriptingWrapperInterface& GetScriptingWrapperInterface();
void SetScriptingWrapperInterface(ScriptingWrapperInterface* host);
