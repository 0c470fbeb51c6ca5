/*
 * Shared work behind the component, tag and message calls of scripts: results become script
 * wrappers, tag numbers and names are translated both ways, and a message is sent with the reach
 * asked for. Raising a managed exception can leave native frames without running their
 * destructors, so the raising functions hold no C++ strings of their own.
 */
#include "Runtime/Mono/Bindings/GameObjectBindingHelpers.h"

#include <string>

#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The name, null when the number has none.
MonoString* TagNameString(uint32_t tag)
{
    const std::string name = TagToString(tag);
    // The std::string lives and dies in this helper, which lets the caller raise without leaking
    // it. An empty name stands for an undefined tag.
    return name.empty() ? nullptr : NewScriptingString(name);
}
} // namespace

MonoObject* ComponentOfExactClass(Vantu::GameObject& gameObject, int32_t classID)
{
    return GetScriptingWrapper(gameObject.QueryComponentByExactClassID(classID));
}

MonoObject* ComponentDerivedFrom(Vantu::GameObject& gameObject, int32_t classID)
{
    return GetScriptingWrapper(gameObject.QueryComponentDerivedFrom(classID));
}

VANTU_BINDING MonoString* TagNameOrRaise(Vantu::GameObject& gameObject)
{
    MonoString* name = TagNameString(gameObject.GetTag());
    // RaiseVantuException does not come back here, so the return below is reached only with a
    // name.
    if (!name)
        RaiseVantuException("GameObject has undefined tag!");
    return name;
}

VANTU_BINDING uint32_t TagNumberOrRaise(MonoString* name)
{
    return TagFromScriptString(reinterpret_cast<ScriptingObjectPtr>(name));
}

VANTU_BINDING void SetTagOrRaise(Vantu::GameObject& gameObject, MonoString* name)
{
    // The name is resolved before SetTag runs; an undefined name raises first and leaves the
    // object's tag as it was.
    gameObject.SetTag(TagNumberOrRaise(name));
}

void SendScriptMessage(Vantu::GameObject& gameObject, MonoString* methodName, MonoObject* value,
                       ScriptMessageReach reach)
{
    // Converted once to UTF-8, and the same name serves whichever of the three routes is taken.
    const std::string name = ScriptingStringToUTF8(methodName);
    switch (reach)
    {
    case ScriptMessageReach::kGameObject:
        SendScriptMessageToGameObject(gameObject, name, value);
        break;
    case ScriptMessageReach::kUpwards:
        SendScriptMessageUpwards(gameObject, name, value);
        break;
    case ScriptMessageReach::kBroadcast:
        BroadcastScriptMessage(gameObject, name, value);
        break;
    }
}
