// The engine events' callback lists: slots, removal and order.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"

namespace
{
std::string g_Calls;
void A() { g_Calls += "a"; }
void B() { g_Calls += "b"; }

TEST(GlobalCallbacksTests, ListsHoldSixFunctionsCalledInSlotOrder)
{
    GlobalCallbacks callbacks;
    g_Calls.clear();
    for (int i = 0; i < 3; ++i)
        callbacks.Register(GlobalCallbacks::kAfterLevelLoaded, &A);
    for (int i = 0; i < 4; ++i)
        callbacks.Register(GlobalCallbacks::kAfterLevelLoaded, &B); // the seventh is dropped
    callbacks.Register(GlobalCallbacks::kAfterUnloadUnusedAssets, &B);
    callbacks.Register(8, &A); // no such list
    callbacks.Invoke(GlobalCallbacks::kAfterLevelLoaded);
    EXPECT_EQ(g_Calls, "aaabbb");

    // Unregistering clears every slot that holds the function; the freed slots take new ones.
    g_Calls.clear();
    callbacks.Unregister(GlobalCallbacks::kAfterLevelLoaded, &A);
    callbacks.Invoke(GlobalCallbacks::kAfterLevelLoaded);
    EXPECT_EQ(g_Calls, "bbb");
    callbacks.Register(GlobalCallbacks::kAfterLevelLoaded, &A);
    g_Calls.clear();
    callbacks.Invoke(GlobalCallbacks::kAfterLevelLoaded);
    EXPECT_EQ(g_Calls, "abbb");

    g_Calls.clear();
    callbacks.Clear();
    callbacks.Invoke(GlobalCallbacks::kAfterLevelLoaded);
    callbacks.Invoke(GlobalCallbacks::kAfterUnloadUnusedAssets);
    EXPECT_EQ(g_Calls, "");
}
} // namespace
