#pragma once
// The conditions under which the world builds a valid convex polygon from points; points
// that fail them never reach it (it would assert or build a degenerate shape).
#include <box2d/b2_math.h>

// 3 to 8 points that stay at least three after welding, whose hull closes within as many
// steps as there are welded points and has three or more vertices, no vanishing edge and a
// positive finite area. `welded` (room for 8), when given, receives the welded points and
// `weldedCount` their number: the world's own walk over exactly those points is the one
// checked here, whereas over the unwelded points (which it welds more finely) it can fail to
// close.
bool ValidatePolygonPoints(const b2Vec2* points, int count, b2Vec2* welded = nullptr, int* weldedCount = nullptr);
