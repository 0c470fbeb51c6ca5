/*
 * Checks that the cast hands back the same object for a component and null for a game object, a
 * material or a null pointer.
 */
#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Player/Utilities/CastToComponent.h"

namespace
{
struct CastToComponentTests : ObjectFixture
{
};
} // namespace

TEST_F(CastToComponentTests, OnlyComponentsPass)
{
    Object* collider = Make(ClassID_BoxCollider);
    EXPECT_EQ(CastToComponent(collider), static_cast<Vantu::Component*>(collider));
    EXPECT_EQ(CastToComponent(Make(ClassID_GameObject)), nullptr);
    EXPECT_EQ(CastToComponent(Make(ClassID_Material)), nullptr);
    EXPECT_EQ(CastToComponent(nullptr), nullptr);
}
