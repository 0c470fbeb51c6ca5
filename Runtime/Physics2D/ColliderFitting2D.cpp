/*
 * Holds one set of fitting callbacks for the whole program and answers both queries through it,
 * returning false when the callback is null.
 */
#include "Runtime/Physics2D/ColliderFitting2D.h"

namespace
{
ColliderFitting2D g_Fitting;
} // namespace

void SetColliderFitting2D(const ColliderFitting2D& fitting)
{
    g_Fitting = fitting;
}

const ColliderFitting2D& GetColliderFitting2D()
{
    return g_Fitting;
}

bool GetLocalBoundsForCollider2D(Vantu::GameObject& gameObject, Vector3f& center, Vector3f& extents)
{
    return g_Fitting.localBounds && g_Fitting.localBounds(gameObject, center, extents);
}

bool GetSpriteOutlineForCollider2D(Vantu::GameObject& gameObject, std::vector<std::vector<Vector2f>>& paths)
{
    // Cleared up front, so without a callback the caller's old paths are gone too.
    paths.clear();
    return g_Fitting.spriteOutline && g_Fitting.spriteOutline(gameObject, paths);
}
