#pragma once
// Makes the records of managed methods. The registry owns the records it is given.
#include <cstdint>

#include "Runtime/Mono/ScriptingMethod.h"

class IScriptingMethodFactory
{
  public:
    virtual ~IScriptingMethodFactory() {}
    // Looks only at the class's own methods: the first of that name matching the flags.
    virtual ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int32_t searchFlags) = 0;
    // Null when the method's signature cannot be loaded (logged).
    virtual ScriptingMethod* Produce(MonoMethod* method) = 0;
    virtual void Release(ScriptingMethod* method) = 0;
};

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
  public:
    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int32_t searchFlags) override;
    ScriptingMethod* Produce(MonoMethod* method) override;
    void Release(ScriptingMethod* method) override;
};
