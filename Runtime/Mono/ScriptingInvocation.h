#pragma once
// The one way native code calls managed methods: an invocation object holds the method, the
// target, up to ten arguments and what to do with an exception. Exceptions never leave the
// call: they are stored and, unless turned off, logged against the engine object concerned.
#include <cstdint>

#include "Runtime/Mono/ScriptingMethod.h"

enum ScriptingArgumentType : int32_t
{
    kScriptingArgumentBoolean = 0,
    kScriptingArgumentInt = 1,
    kScriptingArgumentFloat = 2,
    kScriptingArgumentString = 3,
    kScriptingArgumentObject = 4,
    kScriptingArgumentArray = 6,
};

// A fixed block: no allocation for arguments; inline values are handed to the runtime by
// address inside the block.
struct ScriptingArguments
{
    static constexpr int kMaxArguments = 10;

    union Value
    {
        int32_t intValue;
        float floatValue;
        MonoBoolean booleanValue;
    };
    Value values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t types[kMaxArguments];
    int32_t count;
    // An argument beyond the tenth was refused: a call with this block would hand the method
    // fewer arguments than it was given, so the call is refused too.
    bool overflowed;

    ScriptingArguments() { Clear(); }
    void Clear();
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // Invalid UTF-8 arrives as the empty string.
    void AddString(const char* text);
    void AddObject(MonoObject* object);
    void AddArray(MonoArray* array);
    void** InArray() { return arguments; }

  private:
    // False (reported) when the block is full.
    bool HasRoom();
};

// The low-level call: the direct entry when the method has one, else the runtime's invoke.
// Null arguments for a method without parameters.
MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, void** arguments,
                                  MonoObject** exception);
inline MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object,
                                         ScriptingArguments& arguments, MonoObject** exception)
{
    return InvokeScriptingMethod(method, object, arguments.InArray(), exception);
}

class ScriptingInvocationNoArgs
{
  public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual MonoObject* Invoke(MonoObject** exception);
    virtual bool Check();
    MonoObject* InvokeNoException();

  protected:
    // Records and (when asked) logs an exception the call raised; null then, else the result.
    MonoObject* Finish(MonoObject* result, MonoObject** exceptionOut);

  public:
    ScriptingMethod* method = nullptr;
    MonoObject* object = nullptr;
    int32_t logContext = 0;
    bool logException = true;
    MonoObject* exception = nullptr;
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
  public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethod* method) : ScriptingInvocationNoArgs(method) {}
    // Any method of that name in the class or its bases; may be null.
    ScriptingInvocation(MonoClass* klass, const char* methodName);

    MonoObject* Invoke(MonoObject** exception) override;
    bool Check() override;
    // False after an exception; else the boolean the method returned.
    bool InvokeBoolean(MonoObject** exception);
    // Null when the check fails.
    MonoObject* InvokeChecked();
    // Drops trailing arguments beyond the method's parameter count; returns that count.
    int TrimArgumentsToMethod();

    void AddBoolean(bool value) { arguments.AddBoolean(value); }
    void AddInt(int32_t value) { arguments.AddInt(value); }
    void AddFloat(float value) { arguments.AddFloat(value); }
    void AddString(const char* text) { arguments.AddString(text); }
    void AddObject(MonoObject* value) { arguments.AddObject(value); }
    void AddArray(MonoArray* value) { arguments.AddArray(value); }

    ScriptingArguments arguments;

  protected:
    MonoObject* InvokeWithArguments(ScriptingArguments& block, MonoObject** exception);
};

bool ArgumentsMatchSignature(ScriptingMethod* method, ScriptingArguments& arguments);

// A static method of the class by name, any parameter count; null (reported) when absent.
MonoObject* CallScriptingMethodByName(MonoClass* klass, const char* methodName, void** arguments,
                                      MonoObject** exception = nullptr);
// A static method of an engine class by names.
MonoObject* CallStaticScriptingMethod(const char* className, const char* methodName, void** arguments,
                                      MonoObject** exception = nullptr);
// Statically, when the thread is attached; an exception is logged.
MonoObject* InvokeScriptingMethodLogged(MonoMethod* method, void** arguments,
                                        MonoObject** exception = nullptr);
