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
} // namespace

void SerializeFixture::SetUp()
{
    // Before the object model is first built, so that the class is in the derivation matrix.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterClassCallbacks(SerializeTestObject::kClassID, &RegisterTestClasses, nullptr, nullptr,
                               nullptr);
    }
    ObjectFixture::SetUp();
    RegisterCoreClassTransfers();
}

SerializeTestObject* SerializeFixture::MakeTestObject()
{
    return static_cast<SerializeTestObject*>(Make(SerializeTestObject::kClassID));
}
