// How the 2D joints and colliders describe their stored layout (versions and node flags), and
// that what they write reads back whole.
#include "Physics2D/Physics2DTestSupport.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Compares the stored layout of 2D joints and colliders with a table of expected versions and one
// flag bit, then checks that configured objects survive a write and a read. Layouts come from a
// type tree built out of a freshly reset object, in which single nodes are looked up by path. In
// the round trips each object is written to a shared byte buffer and read into a second object of
// the same class before the next one is written.
struct StoredLayout2DTests : Physics2DFixture
{
};

TEST_F(StoredLayout2DTests, VersionsAndNodeFlagsOfTheStoredFields)
{
    // The rows for an array, its size and its elements are separate because the flag is expected
    // on the elements and their members, but not on the array or its size.
    struct Case
    {
        int32_t classID;
        const char* path; // empty: the object's own node
        int32_t version;
        // A 0 here means that this one bit must be clear; other bits of the node's flags are not
        // compared.
        uint32_t flags; // of 0x200000
    } cases[] = {
        {ClassID_SliderJoint2D, "", 2, 0},
        {ClassID_HingeJoint2D, "", 1, 0},
        {ClassID_WheelJoint2D, "", 1, 0},
        {ClassID_WheelJoint2D, "m_Suspension", 2, 0},
        {ClassID_EdgeCollider2D, "m_Points", 1, 0},
        {ClassID_EdgeCollider2D, "m_Points.Array.size", 1, 0},
        {ClassID_EdgeCollider2D, "m_Points.Array.data", 1, 0x200000},
        {ClassID_EdgeCollider2D, "m_Points.Array.data.x", 1, 0x200000},
        {ClassID_PolygonCollider2D, "m_Poly.m_Paths.Array.data", 1, 0},
        {ClassID_PolygonCollider2D, "m_Poly.m_Paths.Array.data.Array.size", 1, 0},
        {ClassID_PolygonCollider2D, "m_Poly.m_Paths.Array.data.Array.data", 1, 0x200000},
        {ClassID_BoxCollider2D, "m_Size", 1, 0x200000},
    };
    for (const Case& c : cases)
    {
        Object* object = MakeReset<Object>(c.classID);
        TypeTree tree;
        BuildTypeTreeOfObject(*object, tree, 0);
        // The test looks at the first character, so a path may be empty but not null.
        const TypeTree* node = *c.path ? FindTypeTreeChildByPath(tree, c.path) : &tree;
        // A missing node ends the test here, before the null pointer would be read; class ID and
        // path tell which row it was.
        ASSERT_NE(node, nullptr) << c.classID << " " << c.path;
        EXPECT_EQ(node->m_Version, c.version) << c.classID << " " << c.path;
        EXPECT_EQ(node->m_MetaFlag & 0x200000, c.flags) << c.classID << " " << c.path;
    }
}

// The versions describe the layout; the bytes stay as they were, so stored data reads as before.
TEST_F(StoredLayout2DTests, StoredJointsAndPointListsReadBackWhole)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);

    SliderJoint2D* slider = MakeReset<SliderJoint2D>(ClassID_SliderJoint2D);
    slider->SetAngle(30);
    // The two limits differ, so a swap of lower and upper would show.
    slider->SetLimits(JointTranslationLimits2D{-1, 2});
    WriteObjectToBuffer(*slider, bytes, 0);
    SliderJoint2D* sliderRead = MakeReset<SliderJoint2D>(ClassID_SliderJoint2D);
    ReadObjectFromBuffer(*sliderRead, bytes, 0);
    EXPECT_EQ(sliderRead->GetLimits().m_LowerTranslation, -1);
    EXPECT_EQ(sliderRead->GetLimits().m_UpperTranslation, 2);

    WheelJoint2D* wheel = MakeReset<WheelJoint2D>(ClassID_WheelJoint2D);
    // Three different values reveal fields read in the wrong order, and all of them are exact in
    // binary, so plain equality works.
    wheel->SetSuspension(JointSuspension2D{0.25f, 4, 45});
    WriteObjectToBuffer(*wheel, bytes, 0);
    WheelJoint2D* wheelRead = MakeReset<WheelJoint2D>(ClassID_WheelJoint2D);
    ReadObjectFromBuffer(*wheelRead, bytes, 0);
    EXPECT_EQ(wheelRead->GetSuspension().m_DampingRatio, 0.25f);
    EXPECT_EQ(wheelRead->GetSuspension().m_Frequency, 4);
    EXPECT_EQ(wheelRead->GetSuspension().m_Angle, 45);

    EdgeCollider2D* edge = MakeReset<EdgeCollider2D>(ClassID_EdgeCollider2D);
    const Vector2f points[] = {{0, 0}, {1, 2}, {3, -1}};
    ASSERT_TRUE(edge->SetPoints(points, 3));
    WriteObjectToBuffer(*edge, bytes, 0);
    EdgeCollider2D* edgeRead = MakeReset<EdgeCollider2D>(ClassID_EdgeCollider2D);
    ReadObjectFromBuffer(*edgeRead, bytes, 0);
    // The size has to be right before element 2 is read below.
    ASSERT_EQ(edgeRead->GetPoints().size(), 3u);
    EXPECT_EQ(edgeRead->GetPoints()[2], Vector2f(3, -1));

    PolygonCollider2D* polygon = MakeReset<PolygonCollider2D>(ClassID_PolygonCollider2D);
    const Vector2f triangle[] = {{0, 0}, {2, 0}, {0, 2}};
    // The triangle goes into the second path, so the read has to get past the first path's points
    // correctly to find it.
    polygon->SetPathCount(2);
    ASSERT_TRUE(polygon->SetPath(1, triangle, 3));
    WriteObjectToBuffer(*polygon, bytes, 0);
    PolygonCollider2D* polygonRead = MakeReset<PolygonCollider2D>(ClassID_PolygonCollider2D);
    ReadObjectFromBuffer(*polygonRead, bytes, 0);
    ASSERT_EQ(polygonRead->GetPathCount(), 2);
    ASSERT_EQ(polygonRead->GetPaths()[1].points.size(), 3u);
    EXPECT_EQ(polygonRead->GetPaths()[1].points[2], Vector2f(0, 2));
}
} // namespace
