/*
 * Starts one managed runtime on first use, shares it among the tests and looks up fixture classes
 * and methods in it.
 */
#include "Mono/MonoTestSupport.h"

#include <gtest/gtest.h>

#include "Core/Objects/ObjectTestSupport.h"
#include "ManagedHost/ManagedTestRuntime.h"

namespace
{
// Runs during static initialisation, ahead of the object model that the first GetTestMonoManager
// call sets up.
const bool g_RealMonoManager = UseRealClassForTests(ClassID_MonoManager, &RegisterClass_MonoManager);
}

MonoManager& GetTestMonoManager()
{
    static MonoManager* manager = []
    {
        EnsureObjectModelForTests();
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            ADD_FAILURE() << "the managed test runtime did not start";
        return GetManagedTestManager();
    }();
    return *manager;
}

MonoClass* GetFixtureClass(const char* name)
{
    return mono_class_from_name(GetTestMonoManager().GetAssemblyImage(2), "VantuTests.Fixtures", name);
}

MonoMethod* GetFixtureMethod(const char* className, const char* methodName)
{
    MonoClass* klass = GetFixtureClass(className);
    // -1 accepts any number of parameters.
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}
