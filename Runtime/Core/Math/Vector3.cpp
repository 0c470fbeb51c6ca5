#include "Runtime/Core/Math/Vector3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) < kSmallLength ? 0.0f : v[i];

    // Largest magnitude; ties go to the earlier component.
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(c[i]) > std::fabs(c[largest]))
            largest = i;

    const float magnitude = std::fabs(c[largest]);
    if (!(magnitude > 0.0f))
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int a = (largest + 1) % 3;
    const int b = (largest + 2) % 3;
    const float ra = c[a] / magnitude;
    const float rb = c[b] / magnitude;
    const float k = 1.0f / std::sqrt(1.0f + ra * ra + rb * rb);

    Vector3f result;
    result[largest] = c[largest] > 0.0f ? k : -k;
    result[a] = ra * k;
    result[b] = rb * k;
    invLength = k / magnitude;
    return result;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    constexpr float kHalfSqrt2 = 0.70710677f;
    if (std::fabs(n.z) > kHalfSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent)
{
    const float normalLength = Magnitude(*normal);
    if (normalLength > kSmallLength)
        *normal /= normalLength;
    else
        *normal = Vector3f(1.0f, 0.0f, 0.0f);

    *tangent -= *normal * Dot(*normal, *tangent);
    const float tangentLength = Magnitude(*tangent);
    if (tangentLength < kSmallLength)
        *tangent = OrthoNormalVectorFast(*normal);
    else
        *tangent /= tangentLength;
}
