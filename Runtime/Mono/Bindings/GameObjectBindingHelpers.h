#pragma once
// What the Component and GameObject internal calls share: the sibling-component accessors,
// tag names and numbers, and the named script messages. The raising helpers raise only once
// their own strings are gone.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

namespace Vantu
{
class GameObject;
}

// The wrapper of the first component of exactly that class, or null.
MonoObject* ComponentOfExactClass(Vantu::GameObject& gameObject, int32_t classID);
// The wrapper of the first component of that class or a derived one, or null.
MonoObject* ComponentDerivedFrom(Vantu::GameObject& gameObject, int32_t classID);

// VantuException "GameObject has undefined tag!" for a tag number without a name.
MonoString* TagNameOrRaise(Vantu::GameObject& gameObject);
// VantuException "Tag: <name> is not defined!" for an undefined name.
uint32_t TagNumberOrRaise(MonoString* name);
void SetTagOrRaise(Vantu::GameObject& gameObject, MonoString* name);

enum class ScriptMessageReach
{
    kGameObject,
    kUpwards,
    kBroadcast,
};
// The options of the managed call are not used: a message without receiver reports nothing.
void SendScriptMessage(Vantu::GameObject& gameObject, MonoString* methodName, MonoObject* value,
                       ScriptMessageReach reach);
