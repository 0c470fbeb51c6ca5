// The per-agent half of a crowd update: seven phases, four of them (A, C, D, G) run as job
// slices over the active list. Each slice writes only its own agents; what it reads of other
// agents' positions and velocities during C and D comes from values saved before the phase, so
// one slice and many give the same result.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Navigation/AgentCrowd.h"
#include "Runtime/Navigation/NavGeometry.h"

namespace
{
// The most grid ids one agent looks at. At most kMaxNeighbours (8) of them survive, so the surplus
// leaves room for those dropped by priority, height or contact time.
constexpr int kMaxNeighbourIds = 64;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Length2D(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

float Length3D(const float* v)
{
    return std::sqrt(NavVecDot(v, v));
}

// How much a neighbour's push counts for an agent: equal priorities share, a neighbour of a
// larger value gives way fully, one of a smaller value is ignored.
float PriorityFactor(int32_t self, int32_t other, float equal, float below)
{
    // With self 50, another 50 gives equal, an 80 gives below and a 20 gives 0. Separation passes
    // 1 and 2, avoidance and overlap removal pass 0.5 and 1, so two equals share the work and a
    // lower value does all of it.
    if (self == other)
        return equal;
    return self < other ? below : 0.0f;
}
} // namespace

// What one job needs to run a phase over part of the active list. begin (included) and end
// (excluded) are positions in m_ActiveAgents, not agent handles. The query and the sampler belong
// to this slice alone while the phase runs, as both are worked on without locks.
struct CrowdSlice
{
    AgentCrowd* crowd;
    int32_t begin;
    int32_t end;
    dtNavMeshQuery* query;
    VelocitySampler* sampler;
    float dt;
};

// The phases in the order runAgentPhases calls them: A gathers neighbours, walls and corners, B
// starts link crossings, C sets the desired velocity, D picks a velocity and moves, E pushes
// overlapping shapes apart, F moves agents along links, G ties positions back to the corridors. B,
// E and F run on the calling thread because they touch state shared between agents: the occupied
// links, the live positions of others and the ends of traversals.
struct CrowdPhases
{
    typedef void (*Phase)(CrowdSlice& slice);

    static int32_t RunSlice(void* userData);

    // Fills agent.neighbours with up to eight agents and obstacles that overlap this one or would
    // touch it within two seconds, sorted by contact time. active is the agent's position in the
    // active list, the same numbering the grid ids use. Other agents are read live, which is sound
    // only because phase A writes no position, velocity or setting.
    static void Neighbours(AgentCrowd& crowd, int32_t active, CrowdAgentRecord& agent)
    {
        const float* p = agent.position;
        const float* v = agent.velocity;
        const float r = agent.settings.radius;
        // Where the agent would be after two seconds at its current velocity. The searched box
        // spans both points and is widened by the radius, matching the two-second limit on contact
        // times below.
        const float ax = p[0] + 2.0f * v[0], az = p[2] + 2.0f * v[2];
        uint16_t ids[kMaxNeighbourIds];
        // The direction of travel as two sign bits: heading to -x gives 1, to -z gives 2, to both
        // 3.
        const int order = (v[0] < 0 ? 1 : 0) | (v[2] < 0 ? 2 : 0);
        const int32_t found = crowd.m_Grid
                                  ? crowd.m_Grid->queryItems(std::min(p[0], ax) - r, std::min(p[2], az) - r,
                                                             std::max(p[0], ax) + r, std::max(p[2], az) + r,
                                                             ids, kMaxNeighbourIds, order)
                                  : 0;
        agent.neighbourCount = 0;
        for (int32_t k = 0; k < found; ++k)
        {
            const int32_t id = ids[k];
            const float *op, *ov;
            float oRadius, oHeight;
            if (id < crowd.m_ActiveAgentCount)
            {
                if (id == active)
                    continue;
                const CrowdAgentRecord& other = crowd.m_Agents[crowd.m_ActiveAgents[id]];
                if (other.settings.priority < agent.settings.priority)
                    continue;
                op = other.position, ov = other.velocity;
                oRadius = other.settings.radius, oHeight = other.settings.height;
            }
            else
            {
                const int32_t j = id - crowd.m_ActiveAgentCount;
                if (j >= crowd.m_ActiveObstacleCount)
                    continue;
                const CrowdObstacleRecord& other = crowd.m_Obstacles[crowd.m_ActiveObstacles[j]];
                op = other.position, ov = other.velocity;
                oRadius = other.radius, oHeight = other.height;
            }
            // A position is the foot of its shape, so this drops whoever stands wholly above or
            // below. An agent of height 2 at y 0 skips a neighbour whose foot is at 2.5, such as
            // one on the floor above, but keeps one at exactly 2.
            if (op[1] > p[1] + agent.settings.height || op[1] + oHeight < p[1])
                continue;
            const float dx = op[0] - p[0], dz = op[2] - p[2];
            const float distance = std::sqrt(dx * dx + dz * dz);
            // The free space between the two circles. At zero or less they touch or overlap, time
            // stays 0 whatever the velocities are, and the neighbour sorts to the front, so
            // overlapping shapes are the last to be crowded out of the list.
            const float gap = distance - r - oRadius;
            float time = 0;
            if (gap > 1e-5f)
            {
                // Agents at rest or moving side by side never meet: not a neighbour to avoid.
                const float closing = dx * (v[0] - ov[0]) + dz * (v[2] - ov[2]);
                if (!(closing > 0.0f))
                    continue;
                // closing is the approach speed times distance, so this is gap over approach
                // speed. With distance 5, two radii of 0.5 and an approach speed of 2, gap is 4,
                // closing is 10 and time is 5 * 4 / 10 = 2, just kept. The negated tests here and
                // above also drop NaN.
                time = distance * gap / closing;
                if (!(time >= 0.0f && time <= 2.0f))
                    continue;
            }
            // Insertion from the back keeps the list in rising contact time; equal times stay in
            // the order found.
            int32_t at = agent.neighbourCount;
            while (at > 0 && agent.neighbours[at - 1].contactTime > time)
                --at;
            if (at >= CrowdAgentRecord::kMaxNeighbours)
                continue;
            // The number of entries to shift, with the last one falling off a full list. With 8
            // entries and at = 3, entries 3 to 6 move to 4 to 7 and the old entry 7 is lost; with
            // 5 entries, 3 and 4 move and nothing is lost.
            const int32_t moved = std::min(agent.neighbourCount, CrowdAgentRecord::kMaxNeighbours - 1) - at;
            if (moved > 0)
                std::memmove(&agent.neighbours[at + 1], &agent.neighbours[at],
                             sizeof(CrowdNeighbour) * size_t(moved));
            agent.neighbours[at] = {id, time};
            agent.neighbourCount =
                std::min(agent.neighbourCount + 1, int32_t(CrowdAgentRecord::kMaxNeighbours));
        }
    }

    // Keeps the wall segments that avoidance steers clear of. They are dropped when the path is
    // empty, begins and ends in one polygon, or has its end or a link as the first corner, so
    // walls cannot hold the agent off a point it has to reach. The corner flags read here are
    // those phase G left, since Corners runs later.
    static void Walls(CrowdAgentRecord& agent, dtNavMeshQuery& query, const dtQueryFilter& filter)
    {
        const AgentCorridor& corridor = agent.corridor;
        if (corridor.pathCount == 0 || corridor.firstPoly() == corridor.lastPoly() ||
            (agent.cornerCount > 0 && (agent.cornerFlags[0] & (kNavStraightEnd | kNavStraightOffMesh))))
        {
            agent.walls.resetWalls();
            return;
        }
        const float range = 2.0f * Length3D(agent.velocity) + agent.settings.radius;
        const float dx = agent.walls.center[0] - agent.position[0],
                    dz = agent.walls.center[2] - agent.position[2];
        // The walls are fetched again only after the agent has moved a quarter of the search range
        // from where they were last centred. At speed 3.5 and radius 0.5 the range is 7.5, so that
        // is every 1.875 units. Squaring in double keeps a very distant centre from overflowing to
        // infinity.
        if (std::sqrt(double(dx) * dx + double(dz) * dz) >= range / 4.0f)
            agent.walls.refreshWalls(corridor.firstPoly(), agent.position, range, query, filter);
    }

    // Refreshes the corners ahead and tries to straighten the corridor towards them. With two or
    // more corners, the straight way to the second replaces the way round the first if it is both
    // open and cheaper. With one, the corridor is simply pulled towards it.
    static void Corners(CrowdAgentRecord& agent, dtNavMeshQuery& query, const dtQueryFilter& filter)
    {
        AgentCorridor& corridor = agent.corridor;
        const NavStatus status = corridor.findCornerPoints(query, agent.cornerPoints, agent.cornerFlags,
                                                           agent.cornerRefs, &agent.cornerCount, 3);
        if (agent.cornerCount >= 2)
        {
            const float* first = agent.cornerPoints;
            const float* second = agent.cornerPoints + 3;
            // Within 0.01 units of the second corner there is no useful ray direction, so the
            // corridor stays as it is.
            if (NavVecDist2DSqr(second, corridor.position) < 1e-4f)
                return;
            float t, direct, toFirst, onward;
            uint32_t mask;
            query.castRayWithCost(corridor.firstPoly(), corridor.position, second, filter, &t, nullptr, &mask,
                                  &direct, nullptr);
            // Anything but exactly 1 means the ray did not get to the second corner, so there is
            // no straight way to compare.
            if (t != 1.0f)
                return;
            query.castRayWithCost(corridor.firstPoly(), corridor.position, first, filter, &t, nullptr, &mask,
                                  &toFirst, nullptr);
            query.castRayWithCost(agent.cornerRefs[0], first, second, filter, &t, nullptr, &mask, &onward,
                                  nullptr);
            // The costs come from the agent's own filter, so a shorter line can still lose. If the
            // direct ray costs 12 because it crosses an expensive area and the two legs cost 4 and
            // 5, the detour at 9 stays.
            if (direct < toFirst + onward)
                corridor.shortcutByRay(second, query, filter);
        }
        else if (agent.cornerCount == 1)
        {
            // One corner together with a partial result marks the corridor invalid. Validate,
            // which runs next, then leaves at once, as it only ever clears the flag.
            if (status & kNavPartialResult)
                corridor.corridorFlags &= uint8_t(~AgentCorridor::kValid);
            else if (NavVecDist2DSqr(agent.cornerPoints, corridor.position) >= 1e-4f)
                corridor.shortcutByRay(agent.cornerPoints, query, filter);
        }
    }

    // Checks that the polygons the agent is about to walk through still pass its filter, and
    // clears kValid if one does not. The walk stops after the polygon of the next corner, so
    // changes further along are noticed only when the agent gets nearer. A steering reference that
    // is not in the path makes the loop check the whole path.
    static void Validate(CrowdAgentRecord& agent, dtNavMeshQuery& query, const dtQueryFilter& filter)
    {
        AgentCorridor& corridor = agent.corridor;
        if (!corridor.isValid() || corridor.pathCount == 0)
            return;
        const NavPolyRef steering = agent.cornerCount > 0    ? agent.cornerRefs[0]
                                    : corridor.pathCount > 1 ? corridor.path[1]
                                                             : corridor.path[0];
        const dtNavMesh& mesh = *corridor.navMesh;
        bool valid = true;
        for (int32_t i = 0; i < corridor.pathCount && valid; ++i)
        {
            const NavPolyRef ref = corridor.path[i];
            valid = query.passesFilter(ref, filter);
            // A link added at run time can still pass the filter after its connection to the
            // polygon before it has gone, so that connection is tested as well. The first polygon
            // has no predecessor and skips this.
            if (valid && i > 0 && mesh.findRuntimeOffMeshLink(ref))
                valid = mesh.hasRuntimeLinkFrom(corridor.path[i - 1], ref);
            if (ref == steering)
                break;
        }
        if (!valid)
            corridor.corridorFlags &= uint8_t(~AgentCorridor::kValid);
    }

    static void PhaseA(CrowdSlice& slice)
    {
        AgentCrowd& crowd = *slice.crowd;
        for (int32_t i = slice.begin; i < slice.end; ++i)
        {
            const int32_t handle = crowd.m_ActiveAgents[i];
            CrowdAgentRecord& agent = crowd.m_Agents[handle];
            const dtQueryFilter& filter = crowd.m_Filters[handle];
            const bool crossing = agent.state == kCrowdAgentCrossingLink;
            // An agent on a link follows the link, not its surroundings. Its neighbour count is
            // zeroed so that no list from an earlier frame remains in use.
            if (!crossing && (agent.settings.updateFlags & CrowdAgentSettings::kAvoidance))
            {
                Neighbours(crowd, i, agent);
                Walls(agent, *slice.query, filter);
            }
            else
                agent.neighbourCount = 0;
            // Agents waiting at a link keep the corners phase G left them, and phase B looks for
            // the link in the last of those.
            if (agent.state == kCrowdAgentMoving)
                Corners(agent, *slice.query, filter);
            Validate(agent, *slice.query, filter);
        }
    }

    // Decides who may step onto an off-mesh link. It runs serially because the occupied list is
    // shared: if two agents reach one link in the same frame, the earlier one in the active list
    // takes it and the other finds it occupied and waits.
    static void PhaseB(AgentCrowd& crowd)
    {
        for (int32_t i = 0; i < crowd.m_ActiveAgentCount; ++i)
        {
            const int32_t handle = crowd.m_ActiveAgents[i];
            CrowdAgentRecord& agent = crowd.m_Agents[handle];
            if (agent.state == kCrowdAgentCrossingLink)
                continue;
            bool near = false;
            if (agent.cornerCount > 0)
            {
                const float* last = &agent.cornerPoints[(agent.cornerCount - 1) * 3];
                // How close to the link's start an agent must be to ask for it: 1.125 units at
                // radius 0.5.
                const float trigger = 2.25f * agent.settings.radius;
                near = (agent.cornerFlags[agent.cornerCount - 1] & kNavStraightOffMesh) &&
                       NavVecDist2DSqr(last, agent.position) < trigger * trigger;
            }
            if (!near)
            {
                // An agent pushed out of reach, or whose last corner is no longer a link, goes
                // back to walking instead of waiting for good.
                if (agent.state == kCrowdAgentWaitingAtLink)
                    agent.state = kCrowdAgentMoving;
                continue;
            }
            agent.state = kCrowdAgentWaitingAtLink;
            const NavPolyRef link = agent.cornerRefs[agent.cornerCount - 1];
            if (crowd.isLinkOccupied(link))
                continue;
            OffMeshTraversal& traversal = crowd.m_Traversals[handle];
            float start[3], end[3];
            // The corridor is advanced past the link before the link is occupied, so a failure
            // here leaves the link free for others. The corridor is then marked invalid.
            if (!agent.corridor.passOffMeshLink(link, start, end, *crowd.m_NavMesh))
            {
                agent.corridor.corridorFlags &= uint8_t(~AgentCorridor::kValid);
                continue;
            }
            crowd.occupyLink(link);
            // Phase F first leads the agent from initialPos to the link's start and then across,
            // so the place it was standing has to be kept.
            NavVecCopy(traversal.initialPos, agent.position);
            NavVecCopy(traversal.startPos, start);
            NavVecCopy(traversal.endPos, end);
            traversal.linkRef = link;
            traversal.progress = 0;
            traversal.length = std::sqrt(NavVecDist2DSqr(start, end));
            agent.state = kCrowdAgentCrossingLink;
            // The old corners lead up to the link that is now being crossed, and later phases must
            // not steer by them or push against the old neighbours.
            agent.cornerCount = 0;
            agent.neighbourCount = 0;
        }
    }

    // Slows the agent down over the last two radii before its end point, or sets it onto the
    // target when the next step would get there. It may lower desiredSpeed, so it runs before the
    // desired velocity is made from it. Setting agent.braking makes phase D follow the desired
    // velocity instead of the sampled one.
    static void Braking(CrowdAgentRecord& agent, float dt)
    {
        const float speed = Length3D(agent.velocity);
        const float step = speed * dt;
        const float r2 = 2.0f * agent.settings.radius;
        // If the corners in hand do not include the end, endPoint stays null, toEnd is infinite
        // and neither case below applies.
        const float* endPoint = nullptr;
        if (agent.cornerCount == 0)
            endPoint = agent.corridor.target;
        else if (agent.cornerFlags[agent.cornerCount - 1] & kNavStraightEnd)
            endPoint = &agent.cornerPoints[(agent.cornerCount - 1) * 3];
        const float toEnd = endPoint ? std::sqrt(NavVecDist2DSqr(agent.position, endPoint)) : kInfinity;
        const float d = endPoint ? std::min(r2, toEnd) : r2;
        // The first test catches an agent whose step covers what is left inside the braking
        // distance; the second catches one so fast that a single step exceeds the whole braking
        // distance and would jump past the end. The 1e-4 margin also takes a distance of zero,
        // which the division below could not.
        if ((d < step + 1e-4f && d < r2) || (step > r2 && toEnd < step))
        {
            agent.desiredSpeed = 0;
            agent.corridor.snapToTarget();
            NavVecCopy(agent.position, agent.corridor.position);
            NavVecSet(agent.velocity, 0, 0, 0);
            agent.walls.resetWalls();
            agent.braking = 1;
        }
        else if (d < r2 && d * agent.settings.maxSpeed < r2 * speed)
        {
            // Brakes at v² / (2d), the steady rate that stops within d, once the agent is faster
            // than a speed falling evenly to zero at the end. With radius 0.5, maxSpeed 4, d 0.5,
            // speed 3 and dt 0.1, the even speed would be 2, so it brakes to 3 - 9 * 0.1 / 1 =
            // 2.1.
            agent.desiredSpeed = std::max(0.0f, speed - speed * speed * dt / (2.0f * d));
            agent.walls.resetWalls();
            agent.braking = 1;
        }
    }

    // Builds the desired velocity: the direction to the next corner, or to the target when there
    // is none, times a speed that braking may reduce, plus the push from near neighbours. Idle and
    // crossing agents get zero.
    static void PhaseC(CrowdSlice& slice)
    {
        AgentCrowd& crowd = *slice.crowd;
        for (int32_t i = slice.begin; i < slice.end; ++i)
        {
            CrowdAgentRecord& agent = crowd.m_Agents[crowd.m_ActiveAgents[i]];
            agent.braking = 0;
            if (agent.state == kCrowdAgentIdle || agent.state == kCrowdAgentCrossingLink)
            {
                agent.desiredSpeed = 0;
                NavVecSet(agent.desiredVelocity, 0, 0, 0);
                continue;
            }
            float direction[3] = {0, 0, 0};
            if (agent.state == kCrowdAgentMoving && agent.corridor.pathCount > 0)
            {
                const float* aim = agent.cornerCount > 0 ? agent.cornerPoints : agent.corridor.target;
                NavVecSet(direction, aim[0] - agent.position[0], 0, aim[2] - agent.position[2]);
                const float length = Length2D(direction);
                if (length > 1e-6f)
                    NavVecSet(direction, direction[0] / length, 0, direction[2] / length);
                else
                    NavVecSet(direction, 0, 0, 0);
            }
            agent.desiredSpeed =
                agent.stopped || agent.state == kCrowdAgentWaitingAtLink ? 0.0f : agent.settings.maxSpeed;
            if (agent.settings.updateFlags & CrowdAgentSettings::kAutoBraking)
                Braking(agent, slice.dt);
            NavVecSet(agent.desiredVelocity, direction[0] * agent.desiredSpeed, 0,
                      direction[2] * agent.desiredSpeed);
            // Comes last because it caps the pushed velocity by the final desiredSpeed.
            Separate(crowd, i, agent);
        }
    }

    // Adds the average push away from neighbouring agents within 2.5 radii; obstacles are left to
    // avoidance. Others' positions come from the saved copy, since braking in another slice may be
    // moving the live ones at the same time.
    static void Separate(AgentCrowd& crowd, int32_t active, CrowdAgentRecord& agent)
    {
        const float* self = &crowd.m_SavedPositions[active * 3];
        const float reach = 2.5f * agent.settings.radius;
        float sum[3] = {0, 0, 0};
        float count = 0;
        for (int32_t n = 0; n < agent.neighbourCount; ++n)
        {
            const int32_t index = agent.neighbours[n].index;
            if (index >= crowd.m_ActiveAgentCount)
                continue;
            const float* other = &crowd.m_SavedPositions[index * 3];
            const float dSqr = NavVecDist2DSqr(self, other);
            // On nearly the same spot there is no direction to push in, and the division by d
            // would blow up; phase E parts such pairs.
            if (dSqr < 1e-5f || dSqr > reach * reach)
                continue;
            const float d = std::sqrt(dSqr);
            const float factor = PriorityFactor(
                agent.settings.priority, crowd.m_Agents[crowd.m_ActiveAgents[index]].settings.priority, 1, 2);
            const float q = d / reach;
            // The push falls from 0.7 at contact to 0 at the edge of reach. For radius 0.5 reach
            // is 1.25, so at distance 0.625 q is 0.5 and an equal neighbour pushes with 0.7 * 0.75
            // = 0.525, one of a larger priority value with 1.05. The / d turns the offset below
            // into a unit direction.
            const float w = 0.7f * (1.0f - q * q) * factor / d;
            sum[0] += (self[0] - other[0]) * w;
            sum[2] += (self[2] - other[2]) * w;
            count += 1;
        }
        if (count > 1e-4f)
        {
            agent.desiredVelocity[0] += sum[0] / count;
            agent.desiredVelocity[2] += sum[2] / count;
            const float lengthSqr = NavVecDot(agent.desiredVelocity, agent.desiredVelocity);
            // With a desired speed of 0 the limit is 0 as well, so neighbours cannot set a halted
            // agent moving through its desired velocity.
            const float limit = agent.desiredSpeed * agent.desiredSpeed;
            if (lengthSqr > limit && lengthSqr > 0.0f)
            {
                // Squared lengths on both sides: the result is desiredSpeed² / |v| long, which
                // holds a pushed agent below its desired speed.
                const float s = limit / lengthSqr;
                for (float& c : agent.desiredVelocity)
                    c *= s;
            }
        }
    }

    // Moves velocity towards goal by at most limit, and lands on it exactly when it is within
    // reach. From rest towards speed 3 with limit 0.8, the result is 0.8 in the goal's direction.
    static void Accelerate(float* velocity, const float* goal, float limit)
    {
        float change[3];
        NavVecSub(change, goal, velocity);
        const float length = Length3D(change);
        if (length > limit && length > 0.0f)
            for (float& c : change)
                c *= limit / length;
        NavVecAdd(velocity, velocity, change);
    }

    // Hands the neighbours and walls to the slice's sampler, which writes agent.newVelocity. The
    // sampler still holds the previous agent's shapes, so it is cleared first. Neighbour data
    // comes from the copy saved after phase C, because other slices are already moving their
    // agents.
    static void Avoid(AgentCrowd& crowd, int32_t active, CrowdAgentRecord& agent, VelocitySampler& sampler)
    {
        sampler.resetSampler();
        const float* self = &crowd.m_SavedPositions[active * 3];
        for (int32_t n = 0; n < agent.neighbourCount; ++n)
        {
            const int32_t index = agent.neighbours[n].index;
            if (index < crowd.m_ActiveAgentCount)
            {
                const CrowdAgentRecord& other = crowd.m_Agents[crowd.m_ActiveAgents[index]];
                const float weight =
                    PriorityFactor(agent.settings.priority, other.settings.priority, 0.5f, 1.0f);
                sampler.addCircle(&crowd.m_SavedPositions[index * 3], other.settings.radius, weight,
                                  &crowd.m_SavedVelocities[index * 3],
                                  &crowd.m_SavedDesiredVelocities[index * 3]);
            }
            else if (index - crowd.m_ActiveAgentCount < crowd.m_ActiveObstacleCount)
            {
                const CrowdObstacleRecord& obstacle =
                    crowd.m_Obstacles[crowd.m_ActiveObstacles[index - crowd.m_ActiveAgentCount]];
                // An obstacle never gives way, so the agent takes the full weight of 1, and the
                // obstacle's velocity stands for its desired one too.
                sampler.addCircle(obstacle.position, obstacle.radius, 1.0f, obstacle.velocity,
                                  obstacle.velocity);
            }
        }
        for (int32_t w = 0; w < agent.walls.segmentCount; ++w)
        {
            const float* segment = agent.walls.segments[w].points;
            // Walls count from one side only: a segment that has the agent on its negative side is
            // left out.
            if (NavTriArea2D(self, segment, segment + 3) >= 0.0f)
                sampler.addSegment(segment, segment + 3);
        }
        // The setting is a free byte while only five quality levels exist, so 9 is read as 4.
        const int32_t quality = std::min(int32_t(agent.settings.avoidanceQuality),
                                         int32_t(AgentCrowd::kAvoidanceQualityCount - 1));
        sampler.sampleVelocity(agent.position, agent.settings.radius, agent.desiredSpeed, agent.velocity,
                               agent.desiredVelocity, agent.newVelocity, crowd.m_AvoidanceSettings[quality]);
    }

    static void PhaseD(CrowdSlice& slice)
    {
        AgentCrowd& crowd = *slice.crowd;
        const float dt = slice.dt;
        for (int32_t i = slice.begin; i < slice.end; ++i)
        {
            CrowdAgentRecord& agent = crowd.m_Agents[crowd.m_ActiveAgents[i]];
            const bool crossing = agent.state == kCrowdAgentCrossingLink;
            if (!crossing && (agent.settings.updateFlags & CrowdAgentSettings::kAvoidance))
                Avoid(crowd, i, agent, *slice.sampler);
            else if (!crossing)
                NavVecCopy(agent.newVelocity, agent.desiredVelocity);
            // Keeps the position before the move for phase G, which turns it into the measured
            // velocity. It must come before the position changes, and applies to crossing agents
            // too, as phase F moves them.
            NavVecCopy(agent.measuredVelocity, agent.position);
            if (crossing)
                continue;
            // The step uses the velocity of the last update; the one worked out below takes effect
            // in the next.
            NavVecMad(agent.position, agent.position, agent.velocity, dt);
            const float limit = dt * agent.settings.maxAcceleration;
            // Normal steering changes velocity within the acceleration limit. A braking agent is
            // limited only when speeding up; slowing down takes the desired velocity at once,
            // since an acceleration limit could carry it past its end point.
            if (!agent.braking)
                Accelerate(agent.velocity, agent.newVelocity, limit);
            else if (Length3D(agent.desiredVelocity) > Length3D(agent.velocity))
            {
                Accelerate(agent.velocity, agent.desiredVelocity, limit);
                NavVecCopy(agent.desiredVelocity, agent.velocity);
                NavVecCopy(agent.newVelocity, agent.velocity);
            }
            else
                NavVecCopy(agent.velocity, agent.desiredVelocity);
        }
    }

    // Pushes overlapping shapes apart in four rounds. Each round works out every displacement from
    // the same positions and applies them afterwards, so the order of the agents does not favour
    // the first. It reads live positions of others, which is why it is not cut into slices.
    static void PhaseE(AgentCrowd& crowd)
    {
        const int32_t count = crowd.m_ActiveAgentCount;
        for (int round = 0; round < 4; ++round)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                CrowdAgentRecord& agent = crowd.m_Agents[crowd.m_ActiveAgents[i]];
                NavVecSet(agent.displacement, 0, 0, 0);
                if (agent.state == kCrowdAgentCrossingLink)
                    continue;
                float overlapping = 0;
                for (int32_t n = 0; n < agent.neighbourCount; ++n)
                {
                    const int32_t index = agent.neighbours[n].index;
                    const float* other;
                    float otherRadius;
                    int32_t otherPriority;
                    if (index < count)
                    {
                        const CrowdAgentRecord& o = crowd.m_Agents[crowd.m_ActiveAgents[index]];
                        other = o.position, otherRadius = o.settings.radius,
                        otherPriority = o.settings.priority;
                    }
                    else
                    {
                        const int32_t j = index - count;
                        if (j >= crowd.m_ActiveObstacleCount)
                            continue;
                        const CrowdObstacleRecord& o = crowd.m_Obstacles[crowd.m_ActiveObstacles[j]];
                        // 255 stands above the usual agent priorities, so an agent with a smaller
                        // value gives way to the obstacle fully.
                        other = o.position, otherRadius = o.radius, otherPriority = 255;
                    }
                    const float sumRadii = agent.settings.radius + otherRadius;
                    float diff[3] = {agent.position[0] - other[0], 0, agent.position[2] - other[2]};
                    const float dSqr = diff[0] * diff[0] + diff[2] * diff[2];
                    if (dSqr > sumRadii * sumRadii)
                        continue;
                    const float factor = PriorityFactor(agent.settings.priority, otherPriority, 0.5f, 1.0f);
                    const float d = std::sqrt(dSqr);
                    float w;
                    if (d < 1e-4f)
                    {
                        // Agents on one spot part sideways of where they want to go, each its own way.
                        const float* dv = agent.desiredVelocity;
                        // All obstacles count as coming after the agent. Of two agents with the
                        // same desired velocity, the earlier goes to one side and the later to the
                        // other.
                        const int32_t otherIndex = std::min(index, count);
                        if (otherIndex < i)
                            NavVecSet(diff, -dv[2], 0, dv[0]);
                        else
                            NavVecSet(diff, dv[2], 0, -dv[0]);
                        w = 0.01f;
                    }
                    else
                        w = (sumRadii - d) * factor * 0.7f / d;
                    NavVecMad(agent.displacement, agent.displacement, diff, w);
                    overlapping += 1;
                }
                if (overlapping > 0)
                    for (float& c : agent.displacement)
                        c /= overlapping;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                CrowdAgentRecord& agent = crowd.m_Agents[crowd.m_ActiveAgents[i]];
                if (agent.state != kCrowdAgentCrossingLink)
                    NavVecAdd(agent.position, agent.position, agent.displacement);
            }
        }
    }

    // Moves agents along the link they are crossing, first from where they stood to its start,
    // then to its end. Stopped agents and those without automatic traversal keep their place on
    // the link.
    static void PhaseF(AgentCrowd& crowd, float dt)
    {
        for (int32_t i = 0; i < crowd.m_ActiveAgentCount; ++i)
        {
            const int32_t handle = crowd.m_ActiveAgents[i];
            CrowdAgentRecord& agent = crowd.m_Agents[handle];
            OffMeshTraversal& traversal = crowd.m_Traversals[handle];
            if (agent.stopped || !traversal.linkRef ||
                !(agent.settings.updateFlags & CrowdAgentSettings::kAutoTraverseLinks))
                continue;
            traversal.progress += 2.0f * agent.settings.maxSpeed * dt;
            // The lines below still read the progress, length and end points from this record, so
            // finishTraversal has to leave them in place.
            if (traversal.progress > traversal.length)
                crowd.finishTraversal(handle);
            // The share of progress spent on reaching the link's start. With length 4 and radius
            // 0.5 it is min(1.125, 0.6) = 0.6: progress 0.3 is halfway to the start, and 2.3 is
            // (2.3 - 0.6) / 3.4 = halfway across.
            const float head = std::min(2.25f * agent.settings.radius, 0.15f * traversal.length);
            const float *from, *to;
            float fraction;
            if (traversal.progress < head)
                from = traversal.initialPos, to = traversal.startPos, fraction = traversal.progress / head;
            else
            {
                from = traversal.startPos, to = traversal.endPos;
                const float span = traversal.length - head;
                // A link whose ends coincide is crossed at once.
                fraction = span > 0.0f ? (traversal.progress - head) / span : 1.0f;
            }
            // On the frame the crossing ends the point runs on past the link's end at full speed;
            // the corridor update brings it back onto the mesh.
            NavVecLerp(agent.position, from, to, fraction);
            float leg[3] = {to[0] - from[0], 0, to[2] - from[2]};
            const float length = Length2D(leg);
            if (length > 0.0f)
                NavVecSet(agent.velocity, leg[0] / length * agent.settings.maxSpeed, 0,
                          leg[2] / length * agent.settings.maxSpeed);
            else
                NavVecSet(agent.velocity, 0, 0, 0);
        }
    }

    // Closes the update: measures the real velocity, puts the agent back onto its corridor and
    // renews the corners and the remaining distance. The corners found here serve the next frame's
    // wall check and the agents waiting at links.
    static void PhaseG(CrowdSlice& slice)
    {
        AgentCrowd& crowd = *slice.crowd;
        const float dt = slice.dt;
        for (int32_t i = slice.begin; i < slice.end; ++i)
        {
            const int32_t handle = crowd.m_ActiveAgents[i];
            CrowdAgentRecord& agent = crowd.m_Agents[handle];
            // measuredVelocity still holds the start position from phase D. The difference is
            // taken before the corridor corrects the position, and a zero dt gives zero instead of
            // a division.
            for (int a = 0; a < 3; ++a)
                agent.measuredVelocity[a] =
                    dt > 0 ? (agent.position[a] - agent.measuredVelocity[a]) / dt : 0.0f;
            if (crowd.m_Traversals[handle].linkRef)
            {
                agent.remainingDistance = kInfinity;
                continue;
            }
            AgentCorridor& corridor = agent.corridor;
            // Steering and pushes moved the agent freely in the plane; the corridor follows that
            // move over the mesh and its own position is then taken as the agent's.
            corridor.moveCorridorPosition(agent.position, *slice.query, crowd.m_Filters[handle]);
            NavVecCopy(agent.position, corridor.position);
            corridor.findCornerPoints(*slice.query, agent.cornerPoints, agent.cornerFlags, agent.cornerRefs,
                                      &agent.cornerCount, CrowdAgentRecord::kMaxCorners);
            if (agent.cornerCount == 0)
                agent.remainingDistance =
                    corridor.pathCount == 1 ? NavVecDist(agent.position, corridor.target) : kInfinity;
            else if (!(agent.cornerFlags[agent.cornerCount - 1] & kNavStraightEnd))
                agent.remainingDistance = kInfinity;
            else
            {
                // The length of the polyline through the corners: 3 to the first and 4 from there
                // to the end give 7. It is known only when the last corner is the path's end.
                float distance = NavVecDist(agent.position, agent.cornerPoints);
                for (int32_t c = 1; c < agent.cornerCount; ++c)
                    distance += NavVecDist(&agent.cornerPoints[(c - 1) * 3], &agent.cornerPoints[c * 3]);
                agent.remainingDistance = distance;
            }
        }
    }

    // Copies positions and both velocities in active-list order, so entry i belongs to
    // m_ActiveAgents[i] and neighbour indices fit without a lookup.
    static void SavePositions(AgentCrowd& crowd)
    {
        for (int32_t i = 0; i < crowd.m_ActiveAgentCount; ++i)
        {
            const CrowdAgentRecord& agent = crowd.m_Agents[crowd.m_ActiveAgents[i]];
            NavVecCopy(&crowd.m_SavedPositions[i * 3], agent.position);
            NavVecCopy(&crowd.m_SavedVelocities[i * 3], agent.velocity);
            NavVecCopy(&crowd.m_SavedDesiredVelocities[i * 3], agent.desiredVelocity);
        }
    }

    struct SliceJob
    {
        CrowdSlice slice;
        Phase phase;
    };
};

int32_t CrowdPhases::RunSlice(void* userData)
{
    SliceJob& job = *static_cast<SliceJob*>(userData);
    job.phase(job.slice);
    return 0;
}

// Runs the phases over all active agents and returns when the last one is done. The order is
// fixed, as each phase uses what the earlier ones left in the agent records. Without agents or a
// query nothing changes, not even the last slice count.
void AgentCrowd::runAgentPhases(float dt)
{
    const int32_t agents = m_ActiveAgentCount;
    if (agents <= 0 || !m_NavQuery)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    const int32_t workers = scheduler ? scheduler->GetWorkerCount() : 0;
    const int32_t sliceCount = sliceCountFor(agents, workers);
    m_LastSliceCount = sliceCount;
    CrowdPhases::SliceJob jobs[kJobQueryCount];
    int32_t begin = 0;
    for (int32_t k = 0; k < sliceCount; ++k)
    {
        // Dividing what is left by the slices left spreads the remainder: 10 agents in 4 slices
        // become 2, 2, 3 and 3. The slice count must not exceed kJobQueryCount, the size of the
        // jobs, queries and samplers.
        const int32_t take = (agents - begin) / (sliceCount - k);
        jobs[k].slice = {this, begin, begin + take, m_JobQueries[k], &m_Samplers[k], dt};
        begin += take;
    }
    auto run = [&](CrowdPhases::Phase phase)
    {
        // A single slice needs no group and runs directly on this thread, which also covers
        // working without a scheduler.
        int group = sliceCount > 1 ? scheduler->CreateJobGroup(sliceCount) : -1;
        for (int32_t k = 0; k < sliceCount; ++k)
        {
            jobs[k].phase = phase;
            // A slice that gets no group or is not accepted runs here at once. The order does not
            // matter, because slices of one phase do not depend on each other.
            if (group < 0 || !scheduler->SubmitJob(group, CrowdPhases::RunSlice, &jobs[k], nullptr))
                phase(jobs[k].slice);
        }
        // The jobs live on this function's stack and are reused for the next phase, so all must
        // have finished before going on.
        if (group >= 0)
            scheduler->WaitForJobGroup(group);
    };
    run(CrowdPhases::PhaseA);
    CrowdPhases::PhaseB(*this);
    CrowdPhases::SavePositions(*this);
    run(CrowdPhases::PhaseC);
    // Saved a second time because phase C may have snapped braking agents to their targets and has
    // set new desired velocities, which avoidance has to see.
    CrowdPhases::SavePositions(*this);
    run(CrowdPhases::PhaseD);
    CrowdPhases::PhaseE(*this);
    CrowdPhases::PhaseF(*this, dt);
    run(CrowdPhases::PhaseG);
}
