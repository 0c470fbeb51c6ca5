#pragma once
// Script components on real game objects for the scripting-host tests: the real TextAsset,
// MonoScript and MonoBehaviour classes, a time manager on a test clock, the delayed-call
// manager, and frames that run the behaviour managers and the delayed calls in player order.
#include <string>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

struct ScriptFixture : GameObjectFixture
{
    void SetUp() override;
    void TearDown() override;

    // Through the component-adding code, as scripts and scenes add them.
    MonoBehaviour* AddScript(GameObject* gameObject, const char* className);
    // A script asset for the fixture class; deleted after the test.
    MonoScript* MakeScript(const char* className);
    // What the fixture scripts wrote since the last call, comma-separated.
    static std::string Journal();
    // One frame: the frame-start calls, the fixed step, the update, the late update.
    void NextFrame();

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};

// A full collection, with the finalizers it makes pending run to completion on the
// runtime's finalizer thread.
void CollectGarbageAndFinalize();
