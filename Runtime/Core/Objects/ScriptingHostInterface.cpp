#include "Runtime/Core/Objects/ScriptingHostInterface.h"

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
ScriptingHostInterface g_NoScriptingHost;
ScriptingHostInterface* g_Host = nullptr;
} // namespace

void ScriptingHostInterface::RaiseVantuException(const char* message)
{
    ErrorStringObject(message, 0);
}

void ScriptingHostInterface::SetScriptingClass(Vantu::Component& component, ScriptingClassPtr klass,
                                               ScriptingObjectPtr existing)
{
    if (!existing)
        SetClass(component, klass);
}

ScriptingObjectPtr ScriptingHostInterface::GetScriptInstance(Vantu::Component& component)
{
    return component.GetCachedScriptingObject();
}

ScriptingHostInterface& GetScriptingHostInterface()
{
    return g_Host ? *g_Host : g_NoScriptingHost;
}

void SetScriptingHostInterface(ScriptingHostInterface* host)
{
    g_Host = host;
}
