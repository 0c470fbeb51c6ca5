// The run-time instance-ID counter is process-wide: its first values are only visible in a
// process that has created no object yet. The object model's statics live and die with the
// runtime statics, once per process.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

TEST(ObjectInstanceIDCounter, StartsAtMinus12AndMovesBelowMinus10000Once)
{
    // The instance-ID map, the class registry and the event pool are runtime statics.
    CreateRuntimeStatics();
    ASSERT_NE(GetEventManager(), nullptr);
    RegisterClass_EditorExtension();
    InitializeAllClasses();

    Object* first = Object::Produce(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(Object::IDToPointer(-12), first);
    EnsureRuntimeIDsBelow10000();
    Object* third = Object::Produce(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(third->GetInstanceID(), -10002);
    EnsureRuntimeIDsBelow10000(); // already below: unchanged
    Object* fourth = Object::Produce(ClassID_EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(fourth->GetInstanceID(), -10004);

    for (Object* object : {first, second, third, fourth})
        Object::Delete(object);
    CallClassCleanupHooks();
    EXPECT_NE(Object::LookupClassInfo(ClassID_EditorExtension), nullptr);
    DestroyRuntimeStatics();
    EXPECT_EQ(GetEventManager(), nullptr);
    EXPECT_EQ(Object::LookupClassInfo(ClassID_EditorExtension), nullptr);
    EXPECT_EQ(Object::IDToPointerUnlocked(-12), nullptr);
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
