/*
 * Hooks SerializeTestObject into class registration through a global test environment, which
 * Google Test sets up before the first test runs, and supplies the fixture's set-up and its way of
 * making test objects.
 */
#include "SerializeTestSupport.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
void RegisterTestClasses()
{
    RegisterObjectClass<SerializeTestObject>();
    RegisterObjectTransfers<SerializeTestObject>();
}

// Before any test builds the object model, so that the class is in the derivation matrix.
struct SerializeTestSupportRegisterTestClass : ::testing::Environment
{
    void SetUp() override
    {
        RegisterClassCallbacks(SerializeTestObject::kClassID, &RegisterTestClasses, nullptr, nullptr, nullptr);
    }
};
::testing::Environment* const g_SerializeTestSupportRegisterTestClass =
    ::testing::AddGlobalTestEnvironment(new SerializeTestSupportRegisterTestClass);
} // namespace

void SerializeFixture::SetUp()
{
    ObjectFixture::SetUp();
    RegisterCoreClassTransfers();
}

SerializeTestObject* SerializeFixture::MakeTestObject()
{
    // The cast is unchecked and relies on SerializeTestObject being the class registered under
    // kClassID.
    return static_cast<SerializeTestObject*>(Make(SerializeTestObject::kClassID));
}
