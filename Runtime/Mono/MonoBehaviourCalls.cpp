// The calls a script component makes into its managed instance: per-frame updates, the
// first-call step, script messages by name with one optional argument, and engine messages.
#include <cmath>

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Mono/HostBindings/VantuEnginePhysics2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Counts the declared parameters without the receiver: an instance method with one argument
// answers 1. A method without a signature counts as parameterless.
int ParameterCount(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature ? int(mono_signature_get_param_count(signature)) : 0;
}

// The iterator starts as null, which makes the runtime answer the first parameter. A parameterless
// method gives null.
MonoType* FirstParameterType(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    return signature ? mono_signature_get_params(signature, &iterator) : nullptr;
}

// True means the caller has to give up: managed code cannot be run on a thread the runtime does
// not know.
bool ReportIfNotAttached()
{
    if (IsCurrentThreadAttachedToRuntime())
        return false;
    ReportLogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001, 0, 0);
    return true;
}

// Relies on the order of the runtime's type codes, where boolean, char, the 8 to 64-bit integers,
// single and double follow one another. String comes directly after double and is left out.
bool IsPrimitiveKind(int kind)
{
    return kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8;
}

// Fills value with the argument converted to the primitive kind; false when no conversion
// applies. Only doubles, singles and 32-bit integers convert into each other.
bool ConvertPrimitive(MonoObject* argument, int from, int to, double& asDouble, float& asSingle,
                      int32_t& asInt, void*& value)
{
    // Comes before the unboxing, so the reads below see one of exactly three layouts.
    if (from != MONO_TYPE_R8 && from != MONO_TYPE_R4 && from != MONO_TYPE_I4)
        return false;
    void* data = mono_object_unbox(argument);
    // A double holds every single and every 32-bit integer exactly, so going through it loses
    // nothing.
    double source = 0.0;
    if (from == MONO_TYPE_R8)
        source = *static_cast<double*>(data);
    else if (from == MONO_TYPE_R4)
        source = *static_cast<float*>(data);
    else
        source = *static_cast<int32_t*>(data);
    if (to == MONO_TYPE_R8 && (from == MONO_TYPE_R4 || from == MONO_TYPE_I4))
    {
        // The value points into the caller's variable, not into this frame, so it stays valid
        // until the caller has made the call.
        asDouble = source;
        value = &asDouble;
        return true;
    }
    if (to == MONO_TYPE_R4 && (from == MONO_TYPE_R8 || from == MONO_TYPE_I4))
    {
        // Large integers are rounded to the nearest single: 16777217 arrives as 16777216.
        asSingle = float(source);
        value = &asSingle;
        return true;
    }
    if (to == MONO_TYPE_I4 && (from == MONO_TYPE_R8 || from == MONO_TYPE_R4))
    {
        // Out-of-range values have no integer: they do not fit rather than overflow.
        const double truncated = std::trunc(source);
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. 2147483647.9 truncates to 2147483647 and fits, 2147483648.0 does not, and -2.7
        // becomes -2.
        if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
            return false;
        asInt = int32_t(truncated);
        value = &asInt;
        return true;
    }
    // Reached for targets outside the three kinds, such as a 32-bit integer for a 64-bit
    // parameter. The value is left untouched, which the caller reads as no fit.
    return false;
}

int ObjectKind(MonoObject* object)
{
    // A boxed int answers the 32-bit integer kind, while a boxed enum answers the value type kind
    // and so never passes for its underlying integer.
    return mono_type_get_type(mono_class_get_type(mono_object_get_class(object)));
}
} // namespace

bool MonoBehaviour::CallMethodLogged(ScriptingMethod* method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    // The instance ID ties a logged exception to this behaviour.
    invocation.logContext = GetInstanceID();
    MonoObject* exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// True says that the method was found and called, not that it succeeded: an exception is logged
// and the answer stays true.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethod* method = FindMethod(name);
    if (!method || ParameterCount(method) != 0)
        return false;
    CallMethodLogged(method);
    return true;
}

void MonoBehaviour::CallStartAndMain()
{
    if (m_DidStart)
        return;
    // Set before the calls, so that a call that comes back here from inside Main or Start does not
    // run them again. A Start that throws is not repeated either.
    m_DidStart = 1;
    // Kept in a local because Main may destroy this behaviour, after which its members can no
    // longer be read. The managed object can still be asked whether it points here.
    MonoObject* const instance = GetInstance();
    if (ScriptingMethod* main = GetMethod(kScriptMain))
    {
        CallMethodOrStartCoroutine(main, nullptr);
        // Compares addresses only and touches no member of the behaviour. When they differ, Start
        // is skipped and nothing more is read.
        if (GetCachedPtrFromScriptingWrapper(instance) != this)
            return;
    }
    // Goes through the coroutine-aware call, so a Start declared to return IEnumerator runs as a
    // coroutine.
    if (ScriptingMethod* start = GetMethod(kScriptStart))
        CallMethodOrStartCoroutine(start, nullptr);
}

// Runs the first-call step if it is still due, then the method of the slot. The first update of a
// script therefore runs Main, Start and Update in the same call.
void MonoBehaviour::CallUpdateMethod(int32_t slot)
{
    MonoObject* const instance = GetInstance();
    if (!instance)
        return;
    CallStartAndMain();
    // Main or Start may have destroyed the behaviour: ask the instance before touching it.
    if (GetCachedPtrFromScriptingWrapper(instance) != this)
        return;
    // Looked up only after the first-call step, because Main or Start may have changed the
    // behaviour or switched its game object off. In the latter case the update is dropped.
    ScriptingMethod* method = GetMethod(slot);
    if (!method || !IsGameObjectActive())
        return;
    // The per-frame slots call the compiled entry when the script cache has one; an exception
    // is logged against this behaviour as an invocation logs it.
    if (MonoScriptCache::FrameEntry entry =
            slot >= 0 && slot < 3 ? m_ScriptCache->frameEntries[slot] : nullptr)
    {
        MonoException* exception = nullptr;
        // The compiled entry takes the receiver and an exception slot directly, without an
        // invocation object. Only slots 0 to 2 can have one; other slots, and those with an empty
        // entry, use the logged call below.
        entry(instance, &exception);
        if (exception)
            LogScriptingException(reinterpret_cast<MonoObject*>(exception), GetInstanceID(), "");
        return;
    }
    CallMethodLogged(method);
}

// Calls a method with at most one argument. The argument is passed as it is or converted natively
// where it fits the parameter; otherwise the managed helper gets it. Null is returned for a void
// method, a null result, a refused call and an exception alike, so callers look at the exception
// slot first.
MonoObject* MonoBehaviour::CallMethodWithArgument(ScriptingMethod* method, MonoObject* argument,
                                                  MonoObject** exception)
{
    MonoObject* local = nullptr;
    // With a null slot the runtime would let an exception travel through the native frames, so a
    // local one catches it when the caller passes none.
    MonoObject** thrown = exception ? exception : &local;
    *thrown = nullptr;
    MonoObject* instance = GetInstance();
    const int count = ParameterCount(method);
    // A surplus argument is dropped: sending a value to a parameterless method simply calls it.
    if (count == 0)
    {
        if (ReportIfNotAttached())
            return nullptr;
        return InvokeScriptingMethod(method, instance, static_cast<void**>(nullptr), thrown);
    }
    // Refuses methods with two or more parameters, and a one-parameter method called without an
    // argument. This is logged and leaves the exception slot null.
    if (count != 1 || !argument)
    {
        std::string message =
            FormatString("Failed to call function %s of class %s\n", mono_method_get_name(method->monoMethod),
                         GetScriptClassName().c_str());
        message +=
            FormatString(argument ? "Calling function %s with 1 parameter but the function requires %d."
                                  : "Calling function %s with no parameters but the function requires %d.",
                         mono_method_get_name(method->monoMethod), count);
        ErrorStringObject(message.c_str(), GetInstanceID());
        return nullptr;
    }

    MonoType* parameterType = FirstParameterType(method);
    const int kind = parameterType ? mono_type_get_type(parameterType) : 0;
    MonoClass* parameterClass = parameterType ? mono_class_from_mono_type(parameterType) : nullptr;
    MonoClass* argumentClass = mono_object_get_class(argument);
    double asDouble = 0.0;
    float asSingle = 0.0f;
    int32_t asInt = 0;
    // The runtime expects a pointer to the raw data for value types and the object itself for
    // references. Null means that the argument does not fit. A boxed int 5 for a float parameter
    // sets asSingle to 5.0 and points here to it, so the three locals must live until the invoke.
    void* value = nullptr;
    if (IsPrimitiveKind(kind))
    {
        // Equal kinds use the boxed data in place. ConvertPrimitive gets only differing kinds, and
        // its result is not tested because a failure leaves the value null.
        const int argumentKind = ObjectKind(argument);
        if (argumentKind == kind)
            value = mono_object_unbox(argument);
        else
            ConvertPrimitive(argument, argumentKind, kind, asDouble, asSingle, asInt, value);
    }
    else if (kind == MONO_TYPE_STRING)
        value = argumentClass == mono_get_string_class() ? argument : nullptr;
    else if (kind == MONO_TYPE_OBJECT)
        value = argument;
    else if (kind == MONO_TYPE_VALUETYPE)
        value = argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    else if (kind == MONO_TYPE_CLASS)
        value = mono_class_is_subclass_of(argumentClass, parameterClass, false) ? argument : nullptr;

    if (ReportIfNotAttached())
        return nullptr;
    if (value)
    {
        void* arguments[1] = {value};
        return mono_runtime_invoke(method->monoMethod, instance, arguments, thrown);
    }
    // The managed side converts by reflection what does not fit as it is.
    MonoManager* manager = GetMonoManagerIfExists();
    // Takes for instance an int argument for a long parameter, or a parameter of interface type,
    // since the class test above does not count interfaces.
    ScriptingMethod* invokeMember =
        manager ? manager->GetCommonClasses().setupCoroutine_InvokeMember : nullptr;
    if (!invokeMember)
        return nullptr;
    // The helper is static, so the receiver travels as the first argument, followed by the method
    // name and the original argument.
    void* arguments[3] = {instance, NewScriptingString(mono_method_get_name(method->monoMethod)), argument};
    return mono_runtime_invoke(invokeMember->monoMethod, nullptr, arguments, thrown);
}

Coroutine* MonoBehaviour::CallMethodOrStartCoroutine(ScriptingMethod* method, MonoObject* argument)
{
    if (!GetInstance())
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = CallMethodWithArgument(method, argument, &exception);
    // Tested before the result, which means nothing after an exception.
    if (exception)
    {
        LogScriptingException(exception, GetInstanceID(), "");
        return nullptr;
    }
    // A result is dropped unless the method is declared to return an enumerator. Null therefore
    // does not mean that the call failed.
    return result ? StartCoroutineIfEnumerator(method, result) : nullptr;
}

bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int32_t messageID, MessageData&)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    // The method table holds the named script methods first and the engine messages after them:
    // message 5 sits at kScriptMessageCount + 5. The enabled state is not looked at here but when
    // the message is handled.
    return behaviour->GetInstance() && behaviour->GetMethod(kScriptMessageCount + messageID);
}

void MonoBehaviour::HandleNotifyMessage(Object* receiver, int32_t messageID, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    ScriptingMethod* method = behaviour->GetMethod(kScriptMessageCount + messageID);
    if (!behaviour->GetInstance() || !method)
        return;
    const MessageIdentifier* message = GetMessageHandler().GetMessageForID(messageID);
    // Only messages with this option are kept from disabled scripts. The others, and an ID without
    // a registered message, are delivered.
    if (!behaviour->GetEnabled() && message && (message->options & kDontSendToDisabledScripts))
        return;

    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContext = behaviour->GetInstanceID();
    switch (data.type)
    {
    case kNoArgument:
        break;
    case kIntArgument:
        invocation.AddInt(data.GetInt());
        break;
    case kBoolArgument:
        invocation.AddBoolean(data.GetBool());
        break;
    case kFloatArgument:
        invocation.AddFloat(data.GetFloat());
        break;
    case kScriptObjectArgument:
    {
        MonoObject* object = ToMonoObject(data.scriptArgument);
        MonoType* parameter = ParameterCount(method) > 0 ? FirstParameterType(method) : nullptr;
        MonoClass* expected = parameter ? mono_class_from_mono_type(parameter) : nullptr;
        // A null object passes and is delivered as null, and a handler without parameters has no
        // expected class to compare. Interfaces count as a match here.
        if (object && expected && !mono_class_is_subclass_of(mono_object_get_class(object), expected, true))
        {
            ErrorStringObject(FormatString("%s couldn't be called because the expected parameter %s doesn't "
                                           "match %s.",
                                           mono_method_get_name(method->monoMethod),
                                           mono_class_get_name(expected),
                                           mono_class_get_name(mono_object_get_class(object)))
                                  .c_str(),
                              behaviour->GetInstanceID());
            return;
        }
        invocation.AddObject(object);
        break;
    }
    case kCollisionArgument:
    {
        // The managed collision comes from the physics module; without one the handler gets
        // null rather than a made-up collision.
        IPhysics* physics = GetPhysicsModule();
        invocation.AddObject(physics && data.data
                                 ? ToMonoObject(physics->ConvertCollision(data.GetPointer<void>()))
                                 : nullptr);
        break;
    }
    case kCollision2DArgument:
        // As with the 3D collision, the handler still runs when there is no contact data and gets
        // null.
        invocation.AddObject(data.data ? BuildCollision2D(*data.GetPointer<ContactEntry2D>()) : nullptr);
        break;
    default:
        // The types between zero and kIntArgument carry a pointer to a native object, which is
        // handed over as its managed wrapper. A type beyond the known ones adds no argument.
        if (data.type > 0 && data.type < kIntArgument)
            invocation.AddObject(GetScriptingWrapper(data.GetPointer<Object>()));
        break;
    }
    // Has to come after the argument is added and before the call, so that a handler declared
    // without parameters can take a message that carries one.
    invocation.TrimArgumentsToMethod();
    MonoObject* exception = nullptr;
    MonoObject* result = invocation.Invoke(&exception);
    // A handler declared to return IEnumerator starts as a coroutine on this behaviour.
    if (!exception && result)
        behaviour->StartCoroutineIfEnumerator(method, result);
}
