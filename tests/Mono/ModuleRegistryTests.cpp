// The module table: built-in modules registered once, internal calls of every entry in order.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ModuleRegistry.h"

namespace
{
std::string g_Calls;
void First() { g_Calls += "1"; }
void Second() { g_Calls += "2"; }
void Builtin()
{
    g_Calls += "b";
    ModuleRegistry::Register({"first", nullptr, &First});
    ModuleRegistry::Register({"second", nullptr, &Second});
}

TEST(ModuleRegistryTests, TheBuiltinModulesRegisterOnceAndTheirCallsRunInTableOrder)
{
    ModuleRegistry::Clear();
    ModuleRegistry::SetBuiltinModuleRegistration(&Builtin);
    g_Calls.clear();
    ModuleRegistry::RegisterModuleInternalCalls();
    ModuleRegistry::RegisterModuleInternalCalls();
    EXPECT_EQ(g_Calls, "b1212");
    EXPECT_EQ(ModuleRegistry::GetCount(), 2);
    EXPECT_STREQ(ModuleRegistry::GetEntry(1).name, "second");

    // A full table refuses the next module.
    for (int i = ModuleRegistry::GetCount(); i < ModuleRegistry::kCapacity + 1; ++i)
        ModuleRegistry::Register({"more", nullptr, nullptr});
    EXPECT_EQ(ModuleRegistry::GetCount(), ModuleRegistry::kCapacity);

    ModuleRegistry::SetBuiltinModuleRegistration(nullptr);
    ModuleRegistry::Clear();
}
} // namespace
