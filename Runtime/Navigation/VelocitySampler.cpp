/*
 * Picks a velocity for an agent among moving circles and wall segments by trying candidates and
 * keeping the cheapest. Obstacles are added first; sampleVelocity then prepares their directions
 * and touch flags, lays out a ring pattern and searches it in rounds that shrink around the best
 * point so far. scoreCandidate reads the prepared obstacles and the settings stored in members, so
 * it depends on that preparation. Distances and speeds are scored in the x-z plane.
 */
#include "Runtime/Navigation/VelocitySampler.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Navigation/NavGeometry.h"

namespace
{
float Dot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}
} // namespace

void VelocitySampler::addCircle(const float* position, float radius, float weight, const float* velocity,
                                const float* desiredVelocity)
{
    // Circles beyond the fixed capacity are dropped silently, so the ones added first are the ones
    // that count.
    if (m_CircleCount >= kMaxCircles)
        return;
    Circle& circle = m_Circles[m_CircleCount++];
    NavVecCopy(circle.position, position);
    NavVecCopy(circle.velocity, velocity);
    NavVecCopy(circle.desiredVelocity, desiredVelocity);
    circle.radius = radius;
    circle.weight = weight;
}

void VelocitySampler::addSegment(const float* start, const float* end)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    Segment& segment = m_Segments[m_SegmentCount++];
    // Start fills floats 0 to 2 and end 3 to 5. The order of the ends matters: it decides which
    // side a touching agent may leave on.
    NavVecCopy(segment.points, start);
    NavVecCopy(segment.points + 3, end);
    segment.touching = 0;
}

int32_t VelocitySampler::sampleVelocity(const float* position, float radius, float maxSpeed,
                                        const float* velocity, const float* desiredVelocity,
                                        float* outVelocity, const AvoidanceSettings& settings)
{
    // With no obstacles the desired velocity is returned as given, without a limit to maxSpeed,
    // and the count of scored candidates is 0.
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        NavVecCopy(outVelocity, desiredVelocity);
        return 0;
    }
    NavVecSet(outVelocity, 0, 0, 0);
    // Written as a negation so that NaN stops here too. It also protects the division by maxSpeed
    // below.
    if (!(maxSpeed >= 1e-5f))
        return 0;
    for (int32_t i = 0; i < m_CircleCount; ++i)
    {
        Circle& circle = m_Circles[i];
        float* dir = circle.direction;
        NavVecSub(dir, circle.position, position);
        // A circle at the agent's own position has no direction; x is set to 1 so that the length
        // divided by is not zero.
        if (NavVecDot(dir, dir) < 1e-5f)
            dir[0] = 1.0f;
        const float length = std::sqrt(NavVecDot(dir, dir));
        for (int a = 0; a < 3; ++a)
            dir[a] /= length;
        float dv[3];
        NavVecSub(dv, circle.desiredVelocity, desiredVelocity);
        // Chooses which perpendicular of the direction counts as the side to be penalised. For a
        // circle along +x with the same desired velocity the cross product is 0, so the normal is
        // +z; near ties fall to this same branch.
        if (dv[0] * dir[2] - dv[2] * dir[0] < 0.01f)
            NavVecSet(circle.sideNormal, -dir[2], 0, dir[0]);
        else
            NavVecSet(circle.sideNormal, dir[2], 0, -dir[0]);
    }
    for (int32_t i = 0; i < m_SegmentCount; ++i)
    {
        Segment& segment = m_Segments[i];
        float t;
        // The squared limit means within 0.01 units of the agent's centre; its radius plays no
        // part.
        segment.touching = distPointSegmentSqr2D(position, segment.points, segment.points + 3, t) < 1e-4f;
    }
    m_Settings = settings;
    m_InvHorizonTime = 1.0f / settings.horizonTime;
    m_InvMaxSpeed = 1.0f / maxSpeed;

    // These clamps match the pattern array, which holds the centre and at most 4 rings of 32
    // points.
    const int divisions = std::clamp(int(settings.adaptiveDivisions), 1, 32);
    const int rings = std::clamp(int(settings.adaptiveRings), 1, 4);
    const int depth = settings.adaptiveDepth;
    float pattern[(1 + 4 * 32) * 2];
    int points = 0;
    pattern[points * 2] = 0, pattern[points * 2 + 1] = 0, ++points;
    const float base = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    const float step = 6.2831855f / float(divisions);
    for (int k = 0; k < rings; ++k)
    {
        // Rings run from the outside in: 2 rings give radii 1 and 0.5. Odd rings are turned by
        // half a step, so with 8 divisions their points sit 22.5 degrees between those of the
        // neighbouring ring.
        const float ringRadius = float(rings - k) / float(rings);
        float angle = base + ((k & 1) ? 0.5f * step : 0.0f);
        for (int d = 0; d < divisions; ++d, angle += step)
        {
            pattern[points * 2] = std::cos(angle) * ringRadius;
            pattern[points * 2 + 1] = std::sin(angle) * ringRadius;
            ++points;
        }
    }

    float centre[3] = {desiredVelocity[0] * settings.velocityBias, 0,
                       desiredVelocity[2] * settings.velocityBias};
    // With bias 0.4, maxSpeed 3.5 and a desired speed of 3.5, the centre lies at 1.4 and the
    // spread is 2.1, so the outer ring just reaches full speed straight ahead.
    float spread = maxSpeed * (1.0f - settings.velocityBias);
    // The small margin keeps candidates at exactly full speed from being lost to rounding.
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int32_t scored = 0;
    for (int round = 0; round < depth; ++round)
    {
        // Remains zero if every candidate of the round is over the speed limit.
        float chosen[3] = {0, 0, 0};
        float lowest = 3.4028235e38f;
        for (int p = 0; p < points; ++p)
        {
            const float candidate[3] = {centre[0] + pattern[p * 2] * spread, 0,
                                        centre[2] + pattern[p * 2 + 1] * spread};
            if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limit)
                continue;
            const float penalty = scoreCandidate(candidate, position, radius, velocity, desiredVelocity);
            ++scored;
            // On equal penalties the earlier point wins, and the pattern starts with the centre.
            if (penalty < lowest)
            {
                lowest = penalty;
                NavVecCopy(chosen, candidate);
            }
        }
        NavVecCopy(centre, chosen);
        // Each round searches half the reach around the last winner: 2.1, then 1.05, then 0.525.
        spread *= 0.5f;
    }
    NavVecSet(outVelocity, centre[0], 0, centre[2]);
    return scored;
}

float VelocitySampler::scoreCandidate(const float* v, const float* position, float radius,
                                      const float* velocity, const float* desiredVelocity) const
{
    float side = 0;
    float tmin = m_Settings.horizonTime;
    for (int32_t i = 0; i < m_CircleCount; ++i)
    {
        const Circle& circle = m_Circles[i];
        // The weight sets whose velocity the candidate is measured against: 0 the agent's current
        // one, 1 the circle's, 0.5 the mean of both.
        const float vab[3] = {v[0] - (velocity[0] + circle.weight * (circle.velocity[0] - velocity[0])), 0,
                              v[2] - (velocity[2] + circle.weight * (circle.velocity[2] - velocity[2]))};
        side += std::clamp(
            std::min(0.5f * Dot2D(circle.direction, vab) + 0.5f, 2.0f * Dot2D(circle.sideNormal, vab)), 0.0f,
            1.0f);
        const float s[3] = {circle.position[0] - position[0], 0, circle.position[2] - position[2]};
        const float r = radius + circle.radius;
        // Solves for the times at which the centres are r apart. A gap of 5, r of 1 and closing
        // speed of 2 give a = 4, b = 10, c = 24 and d = 4, so contact starts at 2 and ends at 3.
        const float a = Dot2D(vab, vab);
        // Almost no relative motion would mean dividing by nearly zero. The side penalty has
        // already been added by then.
        if (a < 1e-4f)
            continue;
        const float b = Dot2D(vab, s);
        const float c = Dot2D(s, s) - r * r;
        const float d = b * b - a * c;
        if (d < 0.0f)
            continue;
        const float root = std::sqrt(d);
        const float tEnter = (b - root) / a, tExit = (b + root) / a;
        // When the circles already overlap, half the time since entry is used: -0.4 becomes 0.2.
        // Contacts wholly in the past stay negative and are ignored.
        const float hit = (tEnter < 0.0f && tExit > 0.0f) ? -0.5f * tEnter : tEnter;
        if (hit >= 0.0f && hit < tmin)
            tmin = hit;
    }
    if (m_CircleCount > 0)
        side /= float(m_CircleCount);
    float wallTime = m_Settings.horizonTime;
    for (int32_t i = 0; i < m_SegmentCount; ++i)
    {
        const Segment& segment = m_Segments[i];
        const float* start = segment.points;
        const float* end = segment.points + 3;
        const float e[2] = {end[0] - start[0], end[2] - start[2]};
        if (segment.touching)
        {
            // Against a touching wall only motion to one side is free. For a wall running along +x
            // that is towards -z; standing still or sliding along it counts as an immediate hit.
            if (e[1] * v[0] - e[0] * v[2] > 0.0f)
                continue;
            wallTime = 0;
            break;
        }
        const float w[2] = {position[0] - start[0], position[2] - start[2]};
        const float den = e[0] * v[2] - e[1] * v[0];
        if (std::fabs(den) < 1e-6f)
            continue;
        // Crosses the agent's path with the wall: t is the time of the hit, u the place along the
        // segment from 0 to 1. From the origin at velocity (1, 0), a wall from (2, -1) to (2, 1)
        // gives t = 2 and u = 0.5.
        const float t = (e[1] * w[0] - e[0] * w[1]) / den;
        if (t < 0.0f)
            continue;
        const float u = (w[0] * v[2] - w[1] * v[0]) / den;
        if (u < 0.0f || u > 1.0f)
            continue;
        wallTime = std::min(wallTime, t);
    }
    // A wall weighs as if it were twice as far off in time as a circle. With no wall hit, wallTime
    // is the full horizon and changes nothing.
    tmin = std::min(tmin, 2.0f * wallTime);
    const float toDesired = std::hypot(v[0] - desiredVelocity[0], v[2] - desiredVelocity[2]);
    const float toCurrent = std::hypot(v[0] - velocity[0], v[2] - velocity[2]);
    // The 0.1 keeps the last divisor above zero: an immediate hit costs 10 times the weight, a
    // path clear to the horizon about 0.91 times.
    return m_Settings.desiredVelocityWeight * toDesired * m_InvMaxSpeed +
           m_Settings.currentVelocityWeight * toCurrent * m_InvMaxSpeed + m_Settings.sideWeight * side +
           m_Settings.impactTimeWeight / (0.1f + tmin * m_InvHorizonTime);
}
