#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "NavigationTestSupport.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Navigation/AgentCrowd.h"
#include "Runtime/Navigation/VelocitySampler.h"

namespace
{
constexpr float kDt = 1.0f / 30.0f;

// A square floor of cells x cells squares, each side units wide.
NavSourceSet Floor(int cells, int side = 2)
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = float(cells * side);
    NavSourceTile tile;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
            tile.polygons.push_back(
                Square(float(x * side), float(z * side), float((x + 1) * side), float((z + 1) * side)));
    set.tiles.push_back(tile);
    return set;
}

// A corridor 3 wide and 20 long.
NavSourceSet Hall()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 20.0f;
    NavSourceTile tile;
    for (int x = 0; x < 10; ++x)
        tile.polygons.push_back(Square(float(x * 2), 0, float(x * 2 + 2), 3));
    set.tiles.push_back(tile);
    return set;
}

struct Crowd
{
    explicit Crowd(const NavSourceSet& set, int32_t maxAgents = 100) : loaded(set)
    {
        EXPECT_TRUE(NavStatusSucceeded(loaded.status));
        EXPECT_TRUE(crowd.initCrowd(4, maxAgents));
        EXPECT_TRUE(crowd.bindNavMesh(loaded.mesh, 5.0f));
    }

    int32_t Add(float x, float z, CrowdAgentSettings settings = CrowdAgentSettings())
    {
        int32_t handle = -1;
        const float at[3] = {x, 0, z};
        EXPECT_TRUE(crowd.addAgent(handle, at, settings));
        return handle;
    }

    bool Send(int32_t handle, float x, float z)
    {
        const float at[3] = {x, 0, z};
        const NavPolyRef ref = loaded.PolyAt(x, 0, z);
        return ref && crowd.requestMoveTarget(handle, ref, at);
    }

    const CrowdAgentRecord& Agent(int32_t handle) const { return *crowd.agentOf(handle); }

    float Distance2D(int32_t a, int32_t b) const
    {
        const float* p = Agent(a).position;
        const float* q = Agent(b).position;
        return std::hypot(p[0] - q[0], p[2] - q[2]);
    }

    LoadedMesh loaded;
    AgentCrowd crowd;
};

// The scheduler the crowd cuts its phases for; restored afterwards.
struct SchedulerForTest
{
    SchedulerForTest() : created(!GetJobScheduler())
    {
        if (created)
            CreateJobScheduler();
    }
    ~SchedulerForTest()
    {
        if (created)
            DestroyJobScheduler();
    }
    bool created;
};
} // namespace

TEST(AgentCrowd, AgentsJoinOnTheMeshOnly)
{
    Crowd c(Floor(4));
    int32_t handle = -1;
    const float off[3] = {100, 0, 100};
    EXPECT_FALSE(c.crowd.addAgent(handle, off, CrowdAgentSettings()));
    EXPECT_EQ(handle, -1);
    const int32_t first = c.Add(1, 1);
    EXPECT_EQ(first, 0) << "the refused slot is used again";
    const CrowdAgentRecord& agent = c.Agent(first);
    EXPECT_EQ(agent.state, kCrowdAgentIdle);
    EXPECT_EQ(agent.remainingDistance, -1.0f);

    // Slots grow past the first capacity; removal frees the slot for the next agent.
    std::vector<int32_t> handles;
    for (int i = 0; i < 6; ++i)
        handles.push_back(c.Add(2.0f + i, 3));
    EXPECT_EQ(c.crowd.agentCapacity(), 8);
    int32_t removed = handles[2];
    const int32_t slot = removed;
    c.crowd.removeAgent(removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(c.Add(5, 5), slot);
}

// Separation that carries the desired velocity past the desired speed scales it by
// desiredSpeed² / |v|²: its length becomes desiredSpeed² / |v|, below the desired speed.
TEST(AgentCrowd, SeparationBeyondTheDesiredSpeedScalesBySquaredLengths)
{
    Crowd c(Floor(10));
    CrowdAgentSettings walker;
    walker.maxSpeed = 1.0f;
    walker.updateFlags = CrowdAgentSettings::kAvoidance;
    const int32_t agent = c.Add(5, 5, walker);
    c.Add(5, 5.6f); // idle, within 2.5 radii beside the walker's line
    ASSERT_TRUE(c.Send(agent, 15, 5));
    for (int frame = 0; frame < 5; ++frame)
    {
        c.crowd.update(kDt);
        const CrowdAgentRecord& a = c.Agent(agent);
        if (a.desiredSpeed == 0 || a.neighbourCount == 0)
            continue;
        // Heading +x at speed 1, pushed -z by the neighbour: |v| > 1 before the scaling.
        const float length = std::hypot(a.desiredVelocity[0], a.desiredVelocity[2]);
        EXPECT_LT(length, 0.95f * a.desiredSpeed);
        EXPECT_LT(a.desiredVelocity[2], 0.0f);
        return;
    }
    FAIL() << "the walker never steered beside its neighbour";
}

TEST(AgentCrowd, WalksToItsTargetAndBrakes)
{
    Crowd c(Floor(5));
    const int32_t agent = c.Add(1, 1);
    ASSERT_TRUE(c.Send(agent, 8.5f, 7.5f));
    float last = 1e9f;
    int frames = 0;
    for (; frames < 300; ++frames)
    {
        c.crowd.update(kDt);
        const float remaining = c.crowd.remainingDistance(agent);
        if (frames > 2 && frames % 30 == 0)
        {
            EXPECT_LT(remaining, last) << "frame " << frames;
            last = remaining;
        }
        if (remaining < 1e-3f && c.Agent(agent).braking)
            break;
    }
    ASSERT_LT(frames, 300);
    EXPECT_NEAR(c.Agent(agent).position[0], 8.5f, 1e-3f);
    EXPECT_NEAR(c.Agent(agent).position[2], 7.5f, 1e-3f);
    // Once there, it stays.
    for (int i = 0; i < 10; ++i)
        c.crowd.update(kDt);
    EXPECT_NEAR(c.Agent(agent).position[0], 8.5f, 1e-3f);
    EXPECT_LT(std::fabs(c.Agent(agent).velocity[0]) + std::fabs(c.Agent(agent).velocity[2]), 1e-4f);
}

TEST(AgentCrowd, MoveRequestsAdjustStopAndResume)
{
    Crowd c(Floor(5));
    const int32_t agent = c.Add(1, 1);
    ASSERT_TRUE(c.Send(agent, 8.5f, 1));
    // An adjustment before the path arrives ends up in the delivered path.
    const float adjusted[3] = {8.5f, 0, 5};
    ASSERT_TRUE(c.crowd.adjustMoveTarget(agent, c.loaded.PolyAt(8.5f, 0, 5), adjusted));
    c.crowd.update(kDt);
    EXPECT_EQ(c.crowd.moveRequestCount(), 0);
    const AgentCorridor& corridor = c.Agent(agent).corridor;
    EXPECT_EQ(corridor.lastPoly(), c.loaded.PolyAt(8.5f, 0, 5));
    EXPECT_NEAR(corridor.target[2], 5.0f, 1e-4f);

    // A stopped agent keeps its corridor and slows down; resumed, it goes on.
    for (int i = 0; i < 10; ++i)
        c.crowd.update(kDt);
    c.crowd.stopAgent(agent);
    const NavPolyRef target = corridor.lastPoly();
    for (int i = 0; i < 30; ++i)
        c.crowd.update(kDt);
    EXPECT_EQ(corridor.lastPoly(), target);
    EXPECT_LT(std::hypot(c.Agent(agent).velocity[0], c.Agent(agent).velocity[2]), 1e-3f);
    const float stoppedAt = c.Agent(agent).position[0];
    c.crowd.resumeAgent(agent);
    for (int i = 0; i < 30; ++i)
        c.crowd.update(kDt);
    EXPECT_GT(c.Agent(agent).position[0], stoppedAt + 0.5f);

    // A reset makes it idle where it stands.
    c.crowd.resetMoveTarget(agent);
    EXPECT_EQ(c.Agent(agent).state, kCrowdAgentIdle);
    EXPECT_EQ(corridor.pathCount, 1);
}

TEST(AgentCrowd, AgentsMeetingHeadOnDoNotOverlap)
{
    Crowd c(Hall());
    const int32_t a = c.Add(1, 1.5f), b = c.Add(19, 1.5f);
    ASSERT_TRUE(c.Send(a, 19, 1.5f));
    ASSERT_TRUE(c.Send(b, 1, 1.5f));
    float closest = 1e9f;
    for (int frame = 0; frame < 600; ++frame)
    {
        c.crowd.update(kDt);
        closest = std::min(closest, c.Distance2D(a, b));
    }
    EXPECT_GT(closest, 1.0f - 0.1f);
    EXPECT_GT(c.Agent(a).position[0], 17.0f);
    EXPECT_LT(c.Agent(b).position[0], 3.0f);
}

TEST(AgentCrowd, OneAgentAtATimeCrossesALink)
{
    Crowd c(Islands());
    const int32_t first = c.Add(1.0f, 0.6f), second = c.Add(1.0f, 1.4f);
    ASSERT_TRUE(c.Send(first, 7.5f, 1.0f));
    ASSERT_TRUE(c.Send(second, 7.5f, 1.0f));
    bool sawWaiting = false, sawCrossing = false, sawLanding = false;
    uint8_t previous = c.Agent(first).state;
    int frame = 0;
    for (; frame < 600; ++frame)
    {
        c.crowd.update(kDt);
        const uint8_t s1 = c.Agent(first).state, s2 = c.Agent(second).state;
        if (previous == kCrowdAgentCrossingLink && s1 != kCrowdAgentCrossingLink && !sawLanding)
        {
            // The frame the crossing ends keeps the crossing's full speed along the link.
            sawLanding = true;
            EXPECT_FLOAT_EQ(c.Agent(first).velocity[0], CrowdAgentSettings().maxSpeed);
        }
        previous = s1;
        EXPECT_FALSE(s1 == kCrowdAgentCrossingLink && s2 == kCrowdAgentCrossingLink) << frame;
        if (s1 == kCrowdAgentCrossingLink)
        {
            sawCrossing = true;
            sawWaiting |= s2 == kCrowdAgentWaitingAtLink;
            EXPECT_FALSE(std::isnan(c.Agent(first).position[0]));
        }
        if (c.Agent(first).position[0] > 7 && c.Agent(second).position[0] > 7)
            break;
    }
    EXPECT_TRUE(sawCrossing);
    EXPECT_TRUE(sawLanding);
    EXPECT_TRUE(sawWaiting) << "the second agent waits while the first crosses";
    EXPECT_LT(frame, 600) << "both reach the far island";
}

TEST(AgentCrowd, ObstaclesGrowAndPushAgents)
{
    Crowd c(Hall());
    int32_t handles[6];
    for (int32_t& h : handles)
        ASSERT_TRUE(c.crowd.addObstacle(h));
    EXPECT_EQ(c.crowd.obstacleCapacity(), 8);
    int32_t freed = handles[1];
    c.crowd.removeObstacle(freed);
    int32_t again = -1;
    ASSERT_TRUE(c.crowd.addObstacle(again));
    EXPECT_EQ(again, 1);
    for (int32_t h : handles)
    {
        const float far[3] = {100, 0, 100};
        c.crowd.setObstaclePosition(h, far);
    }
    // An obstacle standing on the agent's line pushes it aside as it passes.
    const float at[3] = {10, 0, 1.5f};
    c.crowd.setObstaclePosition(handles[0], at);
    c.crowd.setObstacleSize(handles[0], 0.6f, 2.0f);
    const int32_t agent = c.Add(1, 1.5f);
    ASSERT_TRUE(c.Send(agent, 19, 1.5f));
    float closest = 1e9f;
    for (int frame = 0; frame < 300; ++frame)
    {
        c.crowd.update(kDt);
        const float* p = c.Agent(agent).position;
        closest = std::min(closest, std::hypot(p[0] - at[0], p[2] - at[2]));
    }
    EXPECT_GT(closest, 0.6f + 0.5f - 0.2f);
}

TEST(AgentCrowd, SliceCounts)
{
    struct Case
    {
        int32_t agents, workers, slices;
    };
    for (const Case& c :
         {Case{49, 4, 1}, Case{100, 4, 2}, Case{1000, 4, 16}, Case{1000, 0, 1}, Case{1000, 1, 8}})
        EXPECT_EQ(AgentCrowd::sliceCountFor(c.agents, c.workers), c.slices) << c.agents << " " << c.workers;
}

// Many agents walking side by side across a floor on the job scheduler reach their targets, at
// the same places as with one slice.
// Rows of agents walk 18 units along x; cut into slices on the worker threads
// they must end exactly where one slice leaves them. Run under the thread
// sanitizer tree this is also the crowd's race check.
TEST(AgentCrowd, SlicedUpdateMatchesOneSlice)
{
    auto run = [](bool withWorkers, int count, std::vector<float>& out)
    {
        const int columns = count > 100 ? 40 : 10;
        Crowd c(count > 100 ? Floor(25, 4) : Floor(20), count);
        auto startX = [&](int i) { return 1.0f + float(i % columns) * 2.0f; };
        for (int i = 0; i < count; ++i)
        {
            const float x = startX(i), z = 1.0f + float(i / columns) * 2.0f;
            const int32_t h = c.Add(x, z);
            c.Send(h, x + 18.0f, z);
        }
        // Paths are searched a few agents a frame, so the last rows set off late.
        const int frames = count > 100 ? 400 : 250;
        for (int frame = 0; frame < frames; ++frame)
            c.crowd.update(kDt);
        if (withWorkers)
            EXPECT_GT(c.crowd.lastSliceCount(), 1);
        int arrived = 0;
        for (int i = 0; i < count; ++i)
        {
            const float* p = c.Agent(i).position;
            out.push_back(p[0]);
            out.push_back(p[2]);
            arrived += std::fabs(p[0] - (startX(i) + 18.0f)) < 0.1f;
        }
        EXPECT_EQ(arrived, count);
    };
    for (const int count : {100, 1000})
    {
        SCOPED_TRACE(count);
        std::vector<float> one, many;
        ASSERT_TRUE(GetJobScheduler() == nullptr) << "the test owns the scheduler";
        run(false, count, one);
        {
            SchedulerForTest scheduler;
            if (GetJobScheduler()->GetWorkerCount() == 0)
                GTEST_SKIP() << "no worker threads on this machine";
            run(true, count, many);
        }
        EXPECT_EQ(one, many);
    }
}

TEST(VelocitySampler, CandidatesAndObstacles)
{
    VelocitySampler sampler;
    const AvoidanceSettings settings;
    const float at[3] = {0, 0, 0}, velocity[3] = {1, 0, 0}, desired[3] = {2, 0, 0};
    float out[3];
    sampler.resetSampler();
    EXPECT_EQ(sampler.sampleVelocity(at, 0.5f, 2.0f, velocity, desired, out, settings), 0);
    EXPECT_EQ(out[0], 2.0f);

    // A circle right on the agent: scored without dividing by zero.
    sampler.addCircle(at, 0.5f, 0.5f, velocity, desired);
    EXPECT_EQ(sampler.sampleVelocity(at, 0.5f, 0.0f, velocity, desired, out, settings), 0);
    EXPECT_EQ(out[0], 0.0f);
    const int32_t scored = sampler.sampleVelocity(at, 0.5f, 2.0f, velocity, desired, out, settings);
    EXPECT_GT(scored, 0);
    EXPECT_LE(scored, 3 * 22);
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[2]));

    // A circle straight ahead is passed on one side, slower or sideways.
    sampler.resetSampler();
    const float ahead[3] = {1.5f, 0, 0}, still[3] = {0, 0, 0};
    sampler.addCircle(ahead, 0.5f, 1.0f, still, still);
    sampler.sampleVelocity(at, 0.5f, 2.0f, velocity, desired, out, settings);
    EXPECT_GT(std::fabs(out[2]), 0.1f);

    // Touching a wall whose open side is -z: moving away from it goes at full speed.
    sampler.resetSampler();
    const float start[3] = {-5, 0, 0}, end[3] = {5, 0, 0};
    sampler.addSegment(start, end);
    const float away[3] = {0, 0, -1};
    sampler.sampleVelocity(at, 0.5f, 1.0f, still, away, out, settings);
    EXPECT_NEAR(out[2], -1.0f, 0.05f);
    EXPECT_NEAR(out[0], 0.0f, 0.05f);
}

TEST(AgentCrowd, TimersAroundThePathWorkAndTheGridBuild)
{
    struct Recorder : dtContext
    {
        void startTimer(int32_t label) override { calls.push_back(label); }
        void stopTimer(int32_t label) override { calls.push_back(-label); }
        std::vector<int32_t> calls;
    };
    const CrowdProfiler profiler;
    EXPECT_TRUE(profiler.logEnabled);
    EXPECT_TRUE(profiler.timerEnabled);
    EXPECT_EQ(profiler.accumulatedTime(6), -1);

    Crowd c(Floor(4));
    Recorder recorder;
    c.crowd.update(kDt, &recorder);
    EXPECT_TRUE(recorder.calls.empty()) << "timers off";
    recorder.timerEnabled = true;
    c.crowd.update(kDt, &recorder);
    EXPECT_TRUE(recorder.calls.empty()) << "no agent, no work";
    c.Add(1, 1);
    c.crowd.update(kDt, &recorder);
    EXPECT_EQ(recorder.calls, (std::vector<int32_t>{6, -6, 4, -4}));
}

TEST(AgentCrowd, SnapshotsOnePerAgentWhenCapturing)
{
    Crowd c(Floor(5));
    const int32_t first = c.Add(1, 1);
    const int32_t second = c.Add(1, 3);
    ASSERT_TRUE(c.Send(first, 8.5f, 7.5f));
    c.crowd.update(kDt);
    c.crowd.update(kDt);
    EXPECT_EQ(c.crowd.snapshotCount(), 0) << "capture off";

    c.crowd.setCaptureSnapshots(true);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(c.Send(first, 8.5f, 7.5f - round));
        ASSERT_TRUE(c.Send(second, 7.5f, 8.5f));
        for (int i = 0; i < 4; ++i)
            c.crowd.update(kDt);
        ASSERT_EQ(c.crowd.snapshotCount(), 2) << "a new search replaces the agent's snapshot";
        for (int32_t i = 0; i < 2; ++i)
        {
            const PathSearchSnapshot* snapshot = c.crowd.snapshotAt(i);
            ASSERT_NE(snapshot, nullptr);
            EXPECT_TRUE(snapshot->agentIndex == first || snapshot->agentIndex == second);
            EXPECT_GT(snapshot->nodeCount, 0);
        }
        EXPECT_NE(c.crowd.snapshotAt(0)->agentIndex, c.crowd.snapshotAt(1)->agentIndex);
    }
}

namespace
{
bool Finite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Agents crossing a 20-unit floor diagonally (the first alone from (2, 2) to (18, 18), the others
// on the other diagonal and back), round an obstacle of radius 1 in the middle that reports the
// given velocity (it stands still whatever it reports). Returns the steps until every agent
// stands at its target, or -1; every position must stay finite after every step.
int StepsToArriveRound(const float* obstacleVelocity, float obstacleRadius, int maxSteps, size_t walkers = 4)
{
    Crowd c(Floor(10));
    int32_t obstacle = -1;
    EXPECT_TRUE(c.crowd.addObstacle(obstacle));
    const float middle[3] = {10, 0, 10};
    c.crowd.setObstaclePosition(obstacle, middle);
    c.crowd.setObstacleSize(obstacle, obstacleRadius, 2.0f);
    c.crowd.setObstacleVelocity(obstacle, obstacleVelocity);
    struct Walk
    {
        float from[2], to[2];
    } walks[] = {{{2, 2}, {18, 18}}, {{18, 18}, {2, 2}}, {{2, 18}, {18, 2}}, {{18, 2}, {2, 18}}};
    std::vector<int32_t> agents;
    for (size_t i = 0; i < walkers; ++i)
    {
        const Walk& w = walks[i];
        agents.push_back(c.Add(w.from[0], w.from[1]));
        EXPECT_TRUE(c.Send(agents.back(), w.to[0], w.to[1]));
    }
    for (int step = 1; step <= maxSteps; ++step)
    {
        c.crowd.update(kDt);
        int arrived = 0;
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const CrowdAgentRecord& agent = c.Agent(agents[i]);
            if (!Finite3(agent.position) || !Finite3(agent.velocity))
            {
                ADD_FAILURE() << "agent " << i << " left the numbers at step " << step;
                return -1;
            }
            const float* p = agent.position;
            arrived += std::hypot(p[0] - walks[i].to[0], p[2] - walks[i].to[1]) < 0.1f;
        }
        if (arrived == int(agents.size()))
            return step;
    }
    return -1;
}
} // namespace

// An obstacle's reported velocity is only a hint for avoidance: one that is not finite or beyond
// the crowd's speed bound counts as still, and agents walk round it either way, alone (where a
// lone agent used to stop against it) or four crossing.
// A radius far beyond any world is held to the crowd's size bound before it reaches the
// neighbour and separation sums.
TEST(AgentCrowd, AgentsArriveRoundObstaclesOfAnyReportedVelocity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float velocity[3];
    } cases[] = {
        {"still", {0, 0, 0}},        {"not a number", {nan, 0, nan}},     {"infinite", {inf, 0, -inf}},
        {"huge", {1e30f, 0, 1e30f}}, {"huge across", {-1e30f, 0, 1e30f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const size_t walkers : {size_t(1), size_t(4)})
        {
            const int steps = StepsToArriveRound(c.velocity, 1.0f, 900, walkers);
            EXPECT_GT(steps, 0) << walkers << " agents walk round the obstacle";
        }
    }
    for (const float radius : {1e30f, inf, nan})
    {
        SCOPED_TRACE(radius);
        const float still[3] = {0, 0, 0};
        StepsToArriveRound(still, radius, 200);
    }
}
