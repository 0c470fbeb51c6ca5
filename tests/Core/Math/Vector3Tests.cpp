/*
 * Checks normalising and building perpendicular unit vectors, above all for zero, tiny, huge and
 * parallel input. Such input must still yield unit vectors, so the tests pin which substitute
 * direction comes back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/Vector3.h"
#include "MathTestHelpers.h"

TEST(Vector3, NormalizeRobustCases)
{
    struct Case
    {
        Vector3f in;
        Vector3f expected;
        float invLength;
    };
    // A vector without usable length gives the y axis together with an inverse length of 0, which
    // lets the caller tell it from a real y axis.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{1e-6f, 0, 0}, {0, 1, 0}, 0.0f}, // below the threshold counts as zero
        {{3, 4, 0}, {0.6f, 0.8f, 0}, 0.2f},
        {{-5, 0, 1e-6f}, {-1, 0, 0}, 0.2f}, // sign of the largest component kept
        {{2, 2, 0}, {0.70710677f, 0.70710677f, 0}, 0.35355339f},
        {{0, 0, -1e30f}, {0, 0, -1}, 1e-30f},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        ExpectNear(NormalizeRobust(c.in, invLength), c.expected);
        // The relative part follows the size of the expected value; the small constant leaves some
        // room where that value is 0.
        EXPECT_NEAR(invLength, c.invLength, c.invLength * 1e-5f + 1e-12f);
    }
}

TEST(Vector3, NormalizeRobustDoesNotOverflowOnHugeVectors)
{
    float invLength;
    // The squared length of this vector overflows a float.
    const Vector3f n = NormalizeRobust(Vector3f(3e30f, 4e30f, 0), invLength);
    ExpectNear(n, Vector3f(0.6f, 0.8f, 0));
    // The length is 5e30 and its inverse 2e-31; multiplying them brings the comparison back to
    // around 1.
    EXPECT_NEAR(invLength * 5e30f, 1.0f, 1e-5f);
}

TEST(Vector3, OrthoNormalVectorFastIsPerpendicularUnit)
{
    for (const Vector3f& n : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Normalize(Vector3f(1, 2, 3)),
                              Normalize(Vector3f(0.1f, 0.2f, -0.9f))})
    {
        const Vector3f v = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(v, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(v), 1.0f, 1e-6f);
    }
}

TEST(Vector3, OrthoNormalize)
{
    // A zero normal is replaced by the x axis, not by the y axis as in NormalizeRobust.
    Vector3f normal(0, 0, 0), tangent(0, 1, 0);
    OrthoNormalize(&normal, &tangent);
    ExpectNear(normal, Vector3f(1, 0, 0));
    ExpectNear(tangent, Vector3f(0, 1, 0));

    // Tangent parallel to the normal: any perpendicular, the fast one.
    normal = Vector3f(0, 0, 2);
    tangent = Vector3f(0, 0, 5);
    OrthoNormalize(&normal, &tangent);
    ExpectNear(normal, Vector3f(0, 0, 1));
    ExpectNear(tangent, OrthoNormalVectorFast(Vector3f(0, 0, 1)));

    normal = Vector3f(0, 3, 0);
    // Removing the part along the normal, (0, 1, 0), leaves (2, 0, 0), which is then normalised.
    tangent = Vector3f(2, 1, 0);
    OrthoNormalize(&normal, &tangent);
    ExpectNear(normal, Vector3f(0, 1, 0));
    ExpectNear(tangent, Vector3f(1, 0, 0));
}
