#pragma once
// The conditions under which the world builds a valid convex polygon from points; points
// that fail them never reach it (it would assert or build a degenerate shape).
#include <box2d/b2_math.h>

// 3 to 8 points that stay at least three after welding, whose hull has three or more
// vertices, no vanishing edge and a positive finite area.
bool ValidatePolygonPoints(const b2Vec2* points, int count);
