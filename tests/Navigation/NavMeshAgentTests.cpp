/*
 * Runs agents, obstacles and off-mesh links through the navigation manager on small hand-made
 * meshes. The fixture gives a mesh asset its tile bytes, hands it to the settings object and
 * awakes that, after which the manager has a crowd that components join when their objects are
 * activated. A test then sets a destination or moves a transform, calls the manager's Step, and
 * reads the result back from the transform, the component or the crowd's own record. A step of
 * zero time stands for a paused frame: it still carves tiles and remakes links but moves no agent.
 * The last tests feed setters with values that are not finite, huge or negative and check what
 * reaches the crowd.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "NavigationTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
// Set up at namespace scope, so the real classes are in place before a fixture makes objects of
// them. The && chain stops at the first class that fails and leaves the later ones unregistered;
// SetUp asserts the result so that this shows up at once.
const bool g_RealAgentClasses =
    UseRealClassForTests(ClassID_NavMesh, &RegisterClass_NavMesh) &&
    UseRealClassForTests(ClassID_NavMeshSettings, &RegisterClass_NavMeshSettings) &&
    UseRealClassForTests(ClassID_NavMeshAgent, &RegisterClass_NavMeshAgent) &&
    UseRealClassForTests(ClassID_NavMeshObstacle, &RegisterClass_NavMeshObstacle) &&
    UseRealClassForTests(ClassID_OffMeshLink, &RegisterClass_OffMeshLink);

// Thirty steps add up to one unit of time, so a loop of 300 frames gives an agent 10 units to
// arrive.
constexpr float kNavMeshAgentDt = 1.0f / 30.0f;

// A 10 x 10 floor of 2 x 2 squares.
NavSourceSet Floor()
{
    // The loops leave 5 x 5 = 25 polygons in one tile. The carving tests rely on that number: a
    // polygon count above 25 means that squares were cut into pieces.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    NavSourceTile tile;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            tile.polygons.push_back(Square(float(x * 2), float(z * 2), float(x * 2 + 2), float(z * 2 + 2)));
    set.tiles.push_back(tile);
    return set;
}

// Two floors 2 apart with no link between them.
NavSourceSet Gap()
{
    // The ground covers x 0..4 and 6..10, both for z 0..2, and the rest of the 10 x 10 tile is
    // empty. An agent can get from one side to the other only over an off-mesh link.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    NavSourceTile tile;
    tile.polygons.push_back(Square(0, 0, 4, 2));
    tile.polygons.push_back(Square(6, 0, 10, 2));
    set.tiles.push_back(tile);
    return set;
}

// Two 10 x 10 tiles of 2 x 2 squares side by side along x.
NavSourceSet TwoFloors()
{
    // The tile's x index has to agree with its squares: tile 0 covers x 0..10 and tile 1 covers x
    // 10..20. The tests also use t as the slot in the runtime mesh and as the entry in the set.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    for (int t = 0; t < 2; ++t)
    {
        NavSourceTile tile;
        tile.x = t;
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 5; ++x)
                tile.polygons.push_back(
                    Square(float(t * 10 + x * 2), float(z * 2), float(t * 10 + x * 2 + 2), float(z * 2 + 2)));
        set.tiles.push_back(tile);
    }
    return set;
}

// The stored bytes of a loaded tile against its entry in the set: everything but the links,
// which the mesh writes at run time (the link area and each polygon's first link).
::testing::AssertionResult MatchesSetEntry(const dtMeshTile& tile, const std::vector<uint8_t>& set, int entry)
{
    size_t offset = sizeof(NavMeshSetHeader);
    uint32_t ref = 0;
    int32_t size = 0;
    // Entries differ in size, so the walk has to start at the first one. Each successful call
    // moves the offset past an entry, so after the loop the wanted bytes are the size bytes that
    // end at the offset, not those that start there.
    for (int i = 0; i <= entry; ++i)
        if (!NavLocateTileSetEntry(set.data(), set.size(), offset, ref, size))
            return ::testing::AssertionFailure() << "no entry " << entry;
    std::vector<uint8_t> baked(set.begin() + std::ptrdiff_t(offset) - size,
                               set.begin() + std::ptrdiff_t(offset));
    // Both sides are copied because the bytes that may differ are blanked below, and the live tile
    // must not be written to.
    std::vector<uint8_t> loaded(tile.data, tile.data + tile.dataSize);
    if (baked.size() != loaded.size())
        return ::testing::AssertionFailure() << "sizes " << loaded.size() << " and " << baked.size();
    // The counts come from the loaded tile's header but place the blanked ranges in both copies,
    // which is why the sizes are compared first. The layout is the header, 12 bytes a vertex, 36
    // bytes a polygon, then 12 bytes a link; with 10 vertices the polygons start 120 bytes after
    // the header.
    const NavTileHeader& h = *tile.tileHeader;
    const size_t polygons = sizeof(NavTileHeader) + size_t(h.vertexCount) * 12;
    // The first four bytes of a polygon hold its first link, which is set when the tile joins the
    // mesh, so they are blanked in both copies.
    for (int32_t i = 0; i < h.polygonCount; ++i)
        std::memset(&loaded[polygons + size_t(i) * 36], 0, 4),
            std::memset(&baked[polygons + size_t(i) * 36], 0, 4);
    const size_t links = polygons + size_t(h.polygonCount) * 36;
    std::memset(&loaded[links], 0, size_t(h.linkCapacity) * 12);
    std::memset(&baked[links], 0, size_t(h.linkCapacity) * 12);
    for (size_t i = 0; i < baked.size(); ++i)
        if (baked[i] != loaded[i])
            return ::testing::AssertionFailure() << "byte " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Counts lines, not occurrences: a line that holds the text twice adds 1. Callers compare with
// exactly 1, so a message logged on two lines fails as well as one that is missing.
int CountLines(const std::vector<std::string>& lines, const char* text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// Gives a test a loaded 10 x 10 floor, the manager bound to it, and helpers that make components
// on objects of their own. The manager is fetched, not made, here, so whatever a test leaves in it
// has to be undone in TearDown.
struct NavMeshAgentTest : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        ASSERT_TRUE(g_RealAgentClasses);
        manager = GetNavMeshManager();
        ASSERT_NE(manager, nullptr) << "the settings class makes the manager";
        mesh = MakeReset<NavMesh>(ClassID_NavMesh);
        // The bytes have to be in the asset, the asset in the settings and the settings in their
        // global slot before the settings awake, because that call is what the crowd checked below
        // comes from.
        mesh->SetMeshData(TileSetBytes(Floor()));
        settings = MakeReset<NavMeshSettings>(ClassID_NavMeshSettings);
        settings->SetNavMesh(mesh);
        GlobalManagerTable::SetSlot(kNavMeshSettingsSlot, settings);
        settings->AwakeAfterLoad(0);
        ASSERT_NE(manager->GetCrowd(), nullptr);
    }

    // Unloading the mesh and emptying the slot keep the next test from starting with this one's
    // crowd or settings. The code does not touch the settings pointer, since one test deletes that
    // object and sets the pointer to null.
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        manager->UnloadNavMesh();
        GlobalManagerTable::SetSlot(kNavMeshSettingsSlot, nullptr);
    }

    // Replaces the fixture's floor. Tests call it before they make components or take tile
    // references, as those would belong to the mesh it replaces. A failed ASSERT here ends this
    // helper alone, and the calling test carries on.
    void LoadMesh(const NavSourceSet& set)
    {
        mesh->SetMeshData(TileSetBytes(set));
        settings->AwakeAfterLoad(0);
        ASSERT_NE(manager->GetCrowd(), nullptr);
    }

    // The link sits on an inactive object until its ends are set, because activation is when the
    // runtime link is made. Passing false for activate leaves time to set the layer, the cost or
    // the activated flag first. The ends are objects of their own, so a test can move one without
    // moving the link.
    OffMeshLink* NewLink(const Vector3f& from, const Vector3f& to, bool activate = true)
    {
        GameObject* start = NewGameObject("start");
        start->GetTransform()->SetPosition(from);
        GameObject* end = NewGameObject("end");
        end->GetTransform()->SetPosition(to);
        GameObject* gameObject = NewGameObject("link", nullptr, {}, false);
        auto* link = MakeReset<OffMeshLink>(ClassID_OffMeshLink);
        link->SetStart(start->GetTransform());
        link->SetEnd(end->GetTransform());
        lastStart = start->GetTransform();
        gameObject->AddComponentInternal(link);
        if (activate)
            gameObject->Activate();
        return link;
    }

    // Carving is chosen before activation, since that decides where the obstacle registers: a
    // carving one gets a shape index, another one gets a crowd record. The scale is set early too,
    // so the first record or shape already has its full size.
    NavMeshObstacle* NewObstacle(const Vector3f& position, bool carve,
                                 const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = NewGameObject("obstacle", nullptr, {}, false);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(scale);
        auto* obstacle = MakeReset<NavMeshObstacle>(ClassID_NavMeshObstacle);
        obstacle->SetCarve(carve);
        gameObject->AddComponentInternal(obstacle);
        gameObject->Activate();
        return obstacle;
    }

    // Looks the slot up on each call, so a test sees the tile as it is after the latest step. The
    // slot must hold a tile, as the result is dereferenced unchecked.
    const dtMeshTile& Tile(int slot) const { return *settings->GetRuntimeNavMesh()->slotAtIndex(slot); }

    // The position has to be set before activation, because activation looks for the mesh near the
    // object: an agent made at (50, 0, 50) stays out of the crowd.
    NavMeshAgent* NewAgent(const Vector3f& position, bool activate = true)
    {
        GameObject* gameObject = NewGameObject("agent", nullptr, {}, false);
        gameObject->GetTransform()->SetPosition(position);
        auto* agent = MakeReset<NavMeshAgent>(ClassID_NavMeshAgent);
        gameObject->AddComponentInternal(agent);
        if (activate)
            gameObject->Activate();
        return agent;
    }

    static Transform* TransformOf(NavMeshAgent* agent) { return agent->GetGameObject()->GetTransform(); }

    // The agent must be in the crowd. Use the result at once instead of keeping it: loading a mesh
    // or awaking the asset makes a new crowd, and the old record goes with the old one.
    const CrowdAgentRecord& Record(NavMeshAgent* agent) const
    {
        return *manager->GetCrowd()->agentOf(agent->GetCrowdHandle());
    }

    NavMeshManager* manager = nullptr;
    // The start end of the last link made.
    Transform* lastStart = nullptr;
    NavMesh* mesh = nullptr;
    NavMeshSettings* settings = nullptr;
};
} // namespace

// Follows a full walk of 7 units along x. The agent is made at height 1 with a base offset of 1
// over a floor at 0, so its transform has to stay exactly that offset above the crowd's position.
TEST_F(NavMeshAgentTest, WalksToItsDestinationAndItsTransformFollows)
{
    NavMeshAgent* agent = NewAgent(Vector3f(1, 1, 1));
    agent->SetBaseOffset(1.0f);
    agent->SetStoppingDistance(0.05f);
    ASSERT_TRUE(agent->IsInCrowd());
    EXPECT_EQ(manager->GetAgents().size(), 1u);
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    // Starts at infinity so that the first sample passes. The distance is sampled on frames 29, 59
    // and so on, not on each one, so small wobbles between two steps do not count.
    float last = std::numeric_limits<float>::infinity();
    int frame = 0;
    for (; frame < 300 && !agent->HasArrived(); ++frame)
    {
        manager->Step(kNavMeshAgentDt);
        const Vector3f at = TransformOf(agent)->GetPosition();
        EXPECT_NEAR(at.y - Record(agent).position[1], 1.0f, 1e-4f) << "the base offset keeps it above";
        if (frame % 30 == 29)
        {
            const float remaining = agent->GetRemainingDistance();
            EXPECT_LT(remaining, last) << frame;
            last = remaining;
        }
    }
    // The loop ends on arrival or after 300 frames, and this tells the two apart.
    EXPECT_LT(frame, 300);
    EXPECT_NEAR(TransformOf(agent)->GetPosition().x, 8.0f, 0.1f);
    // It walked along +x, so it turned to face it (a yaw of a quarter turn).
    EXPECT_NEAR(QuaternionToEuler(TransformOf(agent)->GetRotation()).y, 3.14159265f / 2, 0.05f);

    // A paused frame moves nothing.
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 8)));
    // One real step first puts the agent on its way to the new target; otherwise the paused steps
    // would prove nothing. The comparison after them is exact, with no tolerance.
    manager->Step(kNavMeshAgentDt);
    const Vector3f before = TransformOf(agent)->GetPosition();
    for (int i = 0; i < 5; ++i)
        manager->Step(0.0f);
    EXPECT_EQ(TransformOf(agent)->GetPosition().x, before.x);
    EXPECT_EQ(TransformOf(agent)->GetPosition().z, before.z);
}

TEST_F(NavMeshAgentTest, ErrorsAndRefusedDestinations)
{
    // This agent's object is not activated, so both calls below are refused: one returns false,
    // the other infinity, and each logs its message once.
    NavMeshAgent* idle = NewAgent(Vector3f(1, 0, 1), false);
    {
        LogCapture log;
        EXPECT_FALSE(idle->SetDestination(Vector3f(5, 0, 5)));
        EXPECT_EQ(idle->GetRemainingDistance(), std::numeric_limits<float>::infinity());
        const std::vector<std::string> lines = log.Take();
        EXPECT_EQ(CountLines(lines, "\"SetDestination\" can only be called on an active agent that has been "
                                    "placed on a NavMesh."),
                  1);
        EXPECT_EQ(CountLines(lines, "\"GetRemainingDistance\" can only be called on an active agent that has "
                                    "been placed on a NavMesh."),
                  1);
    }
    {
        LogCapture log;
        // The floor ends at 10, so this place is 40 away from it on both axes. The component still
        // exists afterwards, just without a place in the crowd.
        NavMeshAgent* far = NewAgent(Vector3f(50, 0, 50));
        EXPECT_FALSE(far->IsInCrowd());
        EXPECT_EQ(
            CountLines(log.Take(), "Failed to create agent because it is not close enough to the NavMesh"),
            1);
    }

    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent->SetDestination(Vector3f(5, 0, 5)));
    manager->Step(kNavMeshAgentDt);
    // The last polygon of the corridor is the one the agent is heading for. It is kept here to
    // show, after two refused requests and another step, that neither of them changed the path.
    const NavPolyRef target = Record(agent).corridor.lastPoly();
    // Beyond the query extents: refused, kept as the requested point; the old target holds.
    EXPECT_FALSE(agent->SetDestination(Vector3f(40, 0, 40)));
    EXPECT_EQ(agent->GetRequestedDestination().x, 40.0f);
    EXPECT_EQ(agent->GetDestination().x, 5.0f);
    // Not a place at all: nothing is searched or kept.
    EXPECT_FALSE(agent->SetDestination(Vector3f(std::nanf(""), 0, 5)));
    EXPECT_EQ(agent->GetRequestedDestination().x, 40.0f);
    manager->Step(kNavMeshAgentDt);
    EXPECT_EQ(Record(agent).corridor.lastPoly(), target);

    // A second destination in the same polygon only adjusts the target.
    ASSERT_TRUE(agent->SetDestination(Vector3f(5.5f, 0, 5.5f)));
    const MoveTargetRequest* request = manager->GetCrowd()->moveRequestOf(agent->GetCrowdHandle());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->requestState, MoveTargetRequest::kAdjustOnly);
}

TEST_F(NavMeshAgentTest, SettingsFollowScaleAndLimits)
{
    NavMeshAgent* agent = NewAgent(Vector3f(5, 0, 5));
    // The radius takes the x scale, 0.5 x 2 = 1, and the smaller z scale of 0.5 does not shrink
    // it; the height takes the y scale, 2 x 3 = 6. The record changes at once, without a step.
    TransformOf(agent)->SetLocalScale(Vector3f(2, 3, 0.5f));
    EXPECT_FLOAT_EQ(Record(agent).settings.radius, 0.5f * 2);
    EXPECT_FLOAT_EQ(Record(agent).settings.height, 2.0f * 3);
    // The component holds the value to 99, and the crowd's record shows 0 for it: the two number
    // priorities differently, so they must not be compared directly.
    agent->SetAvoidancePriority(120);
    EXPECT_EQ(agent->GetAvoidancePriority(), 99);
    EXPECT_EQ(Record(agent).settings.priority, 0);
    agent->SetObstacleAvoidanceType(0);
    EXPECT_EQ(Record(agent).settings.updateFlags & CrowdAgentSettings::kAvoidance, 0);

    // With no angular speed it walks but never turns.
    agent->SetAngularSpeed(0);
    const Quaternionf start = TransformOf(agent)->GetRotation();
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 5)));
    for (int i = 0; i < 30; ++i)
        manager->Step(kNavMeshAgentDt);
    EXPECT_GT(TransformOf(agent)->GetPosition().x, 6.0f);
    EXPECT_NEAR(TransformOf(agent)->GetRotation().y, start.y, 1e-6f);
    EXPECT_NEAR(TransformOf(agent)->GetRotation().w, start.w, 1e-6f);

    // Moving the transform moves the agent in the crowd.
    TransformOf(agent)->SetPosition(Vector3f(2, 0, 2));
    EXPECT_NEAR(Record(agent).position[0], 2.0f, 1e-4f);
}

TEST_F(NavMeshAgentTest, ManagerListsAndMeshChanges)
{
    NavMeshAgent* a = NewAgent(Vector3f(1, 0, 1));
    NavMeshAgent* b = NewAgent(Vector3f(3, 0, 3));
    NavMeshAgent* c = NewAgent(Vector3f(5, 0, 5));
    ASSERT_EQ(manager->GetAgents().size(), 3u);
    // The middle one leaves: the last takes its place.
    b->GetGameObject()->Deactivate(0);
    ASSERT_EQ(manager->GetAgents().size(), 2u);
    EXPECT_EQ(manager->GetAgents()[1], c);
    EXPECT_FALSE(b->IsInCrowd());

    // Without a mesh the agents leave the crowd but stay listed; a mesh brings them back.
    settings->SetNavMesh(nullptr);
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(manager->GetCrowd(), nullptr);
    EXPECT_FALSE(a->IsInCrowd());
    EXPECT_EQ(manager->GetAgents().size(), 2u);
    settings->SetNavMesh(mesh);
    settings->AwakeAfterLoad(0);
    EXPECT_TRUE(a->IsInCrowd());
    EXPECT_TRUE(c->IsInCrowd());
    EXPECT_NEAR(Record(c).position[0], 5.0f, 1e-4f);

    // The settings go while their mesh lives on: the crowd goes with them.
    GlobalManagerTable::SetSlot(kNavMeshSettingsSlot, nullptr);
    Object::Delete(settings);
    settings = nullptr;
    EXPECT_EQ(manager->GetCrowd(), nullptr);
    EXPECT_EQ(manager->GetBoundNavMesh(), nullptr);
    EXPECT_NE(mesh->GetRuntimeNavMesh(), nullptr);
    EXPECT_FALSE(a->IsInCrowd());
}

// Checks an obstacle that does not carve: it is a record in the crowd that agents steer round, and
// the mesh stays whole.
TEST_F(NavMeshAgentTest, ObstaclesKeepTheirCrowdRecord)
{
    GameObject* gameObject = NewGameObject("obstacle", nullptr, {}, false);
    gameObject->GetTransform()->SetPosition(Vector3f(5, 0, 5));
    gameObject->GetTransform()->SetLocalScale(Vector3f(2, 1, 3));
    auto* obstacle = MakeReset<NavMeshObstacle>(ClassID_NavMeshObstacle);
    gameObject->AddComponentInternal(obstacle);
    gameObject->Activate();
    ASSERT_TRUE(obstacle->IsInCrowd());
    // The object has to announce the velocity message because one of its components handles it;
    // the message is sent for real further down.
    EXPECT_EQ(gameObject->GetSupportedMessages() & kSupportsVelocityChanged,
              uint32_t(kSupportsVelocityChanged));
    AgentCrowd& crowd = *manager->GetCrowd();
    EXPECT_EQ(crowd.obstacleCount(), 1);

    // The record follows the transform and the velocity reports, nothing else.
    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 5));
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 5)));
    manager->Step(kNavMeshAgentDt);
    gameObject->GetTransform()->SetPosition(Vector3f(6, 0, 5));
    // The message carries a pointer to this local, so the variable has to outlive the send at
    // frame 60.
    Vector3f velocity(0, 0, 0.5f);
    MessageData data = MessageData::Pointer(&velocity, kVelocityArgument);
    // Holds the least horizontal distance to (6, 5), where the obstacle stands throughout the
    // loop. The velocity reported halfway changes the record's speed but does not move the
    // transform.
    float closest = 1e9f;
    for (int frame = 0; frame < 120; ++frame)
    {
        if (frame == 60)
            gameObject->SendMessageToComponents(kOnDidVelocityChange, data);
        manager->Step(kNavMeshAgentDt);
        const float* p = Record(agent).position;
        closest = std::min(closest, std::hypot(p[0] - 6.0f, p[2] - 5.0f));
    }
    EXPECT_EQ(obstacle->GetVelocity().z, 0.5f);
    // Radius 3 x 0.5 from the larger horizontal scale: the agent went round it.
    EXPECT_GT(closest, 1.5f + 0.5f - 0.25f);
    EXPECT_GT(Record(agent).position[0], 8.0f);

    obstacle->SetEnabled(false);
    EXPECT_FALSE(obstacle->IsInCrowd());
    EXPECT_EQ(crowd.obstacleCount(), 0);
    obstacle->SetEnabled(true);
    EXPECT_TRUE(obstacle->IsInCrowd());
}

TEST_F(NavMeshAgentTest, RuntimeLinksCarryAgentsAcrossAGap)
{
    LoadMesh(Gap());
    // The ends lie 0.2 inside the two floors, which stop at x = 4 and x = 6, so both of them find
    // ground to attach to.
    OffMeshLink* link = NewLink(Vector3f(3.8f, 0, 1), Vector3f(6.2f, 0, 1));
    ASSERT_NE(link->GetRuntimeLink(), 0u);
    EXPECT_TRUE(link->IsListed());

    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 1));
    agent->SetStoppingDistance(0.05f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 1)));
    bool crossed = false, rebuilt = false;
    for (int frame = 0; frame < 300 && !agent->HasArrived(); ++frame)
    {
        manager->Step(kNavMeshAgentDt);
        // This reference is nonzero only while the agent is on a link, so the block runs in the
        // middle of a crossing.
        if (agent->GetCurrentOffMeshLink())
        {
            crossed = true;
            // The links are made again under the crossing agent: it follows the new link.
            if (!rebuilt)
            {
                // Marking changes nothing yet; the step below does the remaking. The agent's
                // reference and the component's are compared after that step, because remaking may
                // give the link another reference.
                for (OffMeshLink* each : manager->GetOffMeshLinks())
                    each->MarkDirty();
                rebuilt = true;
                manager->Step(kNavMeshAgentDt);
                EXPECT_EQ(agent->GetCurrentOffMeshLink(), link->GetRuntimeLink());
                EXPECT_NE(link->GetRuntimeLink(), 0u);
            }
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_NEAR(Record(agent).position[0], 9.0f, 0.1f);
}

TEST_F(NavMeshAgentTest, RuntimeLinksFollowTheirEnds)
{
    // The table shows when activating a component makes a runtime link: the plain case does, while
    // layer 1 or a cleared activated flag gives the reference 0.
    LoadMesh(Gap());
    struct Case
    {
        const char* name;
        uint32_t layer;
        bool activated;
        bool hasLink;
    };
    for (const Case& c : {Case{"plain", 0, true, true}, Case{"not walkable layer", 1, true, false},
                          Case{"deactivated", 0, false, false}})
    {
        // Made without activation, because the layer and the flag have to be set before the link
        // is made.
        OffMeshLink* link = NewLink(Vector3f(3.8f, 0, 1), Vector3f(6.2f, 0, 1), false);
        link->SetNavMeshLayer(c.layer);
        link->SetActivated(c.activated);
        link->GetGameObject()->Activate();
        EXPECT_EQ(link->GetRuntimeLink() != 0, c.hasLink) << c.name;
    }

    // An auto-updating link is made again only when an end moved by its radius (0.5 here).
    OffMeshLink* link = NewLink(Vector3f(3.8f, 0, 0.5f), Vector3f(6.2f, 0, 0.5f));
    link->SetAutoUpdatePositions(true);
    ASSERT_NE(link->GetRuntimeLink(), 0u);
    Transform* start = lastStart;
    // Finds the record through the link's present reference on each call, as a remade link may
    // have a new one. With no record it gives -1, which matches none of the expected z values, so
    // a lost link fails the checks.
    auto startZ = [&]
    {
        const RuntimeOffMeshLink* record =
            manager->GetBoundNavMesh()->findRuntimeOffMeshLink(link->GetRuntimeLink());
        return record ? record->startPos[2] : -1.0f;
    };
    manager->Step(kNavMeshAgentDt); // a loaded link is made again at the first step
    // The distance counts from where the link was last made, z = 0.5, not from the previous step.
    // Moving to 0.8 is 0.3 and keeps the link; moving on to 1.0 is 0.2 more but 0.5 in total,
    // which is exactly the radius and is enough.
    start->SetPosition(Vector3f(3.8f, 0, 0.8f));
    manager->Step(kNavMeshAgentDt);
    EXPECT_EQ(startZ(), 0.5f) << "moved less than the radius";
    start->SetPosition(Vector3f(3.8f, 0, 1.0f));
    manager->Step(kNavMeshAgentDt);
    EXPECT_EQ(startZ(), 1.0f) << "moved by the radius";

    // A dirty link whose object is inactive stays dirty until it is active again.
    link->GetGameObject()->Deactivate(0);
    link->MarkDirty();
    manager->Step(kNavMeshAgentDt);
    EXPECT_TRUE(link->IsDirty());
}

// A baked link is already part of the tile, so the component makes no link but writes its settings
// into the one it refers to.
TEST_F(NavMeshAgentTest, BakedLinksTakeTheirComponentsSettings)
{
    LoadMesh(Islands());
    dtNavMesh* runtime = settings->GetRuntimeNavMesh();
    const NavPolyRef baked = runtime->polyRefOfStaticOffMesh(0, 0);
    GameObject* gameObject = NewGameObject("baked", nullptr, {}, false);
    auto* link = MakeReset<OffMeshLink>(ClassID_OffMeshLink);
    link->SetBakedReference(baked);
    link->SetActivated(false);
    gameObject->AddComponentInternal(link);
    // The object stays inactive and the load call is made directly, with the reference and the
    // flag already set. It has to store the component's instance id as the link's user value and,
    // since the link is not activated, clear the polygon's flags to 0 so that it is closed.
    link->AwakeAfterLoad(0);
    uint32_t value = 0;
    runtime->getOffMeshUserValue(baked, value);
    EXPECT_EQ(value, uint32_t(link->GetInstanceID()));
    EXPECT_EQ(runtime->slotOfRef(baked)->polygons[runtime->polyIndexOfRef(baked)].polyFlags, 0u);
    EXPECT_FALSE(link->IsListed()) << "a baked link that does not follow its ends is not listed";
}

// Follows one obstacle through registering, the movement threshold and switching carving off and
// on. Carving steps use zero time, so nothing else in the crowd moves in between.
TEST_F(NavMeshAgentTest, CarvingRegistrationAndItsThreshold)
{
    NavMeshCarving* carving = manager->GetCarving();
    ASSERT_NE(carving, nullptr) << "made by the first load";
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(5, 0, 5), true);
    EXPECT_FALSE(obstacle->IsInCrowd()) << "a carving obstacle leaves the crowd";
    ASSERT_EQ(obstacle->GetCarveShapeIndex(), 0);
    ASSERT_EQ(carving->GetShapeCount(), 1u);
    EXPECT_TRUE(obstacle->NeedsCarveUpdate()) << "a new obstacle is forced";
    manager->Step(0.0f);
    EXPECT_FALSE(obstacle->NeedsCarveUpdate());
    // The box reaches one radius to each side in x, 5 - 0.5 = 4.5, and its y half extent is the
    // whole height of 2, so it ends at 0 + 2 = 2.
    const CarveShape& shape = carving->GetShape(0);
    EXPECT_EQ(shape.halfExtents.x, 0.5f);
    EXPECT_EQ(shape.halfExtents.y, 2.0f);
    EXPECT_EQ(shape.bounds.min[0], 4.5f);
    EXPECT_EQ(shape.bounds.max[1], 2.0f);

    // Threshold 0: any movement carves again.
    Transform* transform = obstacle->GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(5.001f, 0, 5));
    EXPECT_TRUE(obstacle->NeedsCarveUpdate());
    manager->Step(0.0f);
    EXPECT_FALSE(obstacle->NeedsCarveUpdate());

    // Threshold 1: movements below it add up; a turn counts by the box's size.
    obstacle->SetMoveThreshold(1.0f);
    // The last carve was at x = 5.001. At 5.6 the obstacle has moved 0.599, below 1; at 6.2 it has
    // moved 1.199 from that same place, although this second move alone was only 0.6.
    transform->SetPosition(Vector3f(5.6f, 0, 5));
    EXPECT_FALSE(obstacle->NeedsCarveUpdate());
    transform->SetPosition(Vector3f(6.2f, 0, 5));
    EXPECT_TRUE(obstacle->NeedsCarveUpdate());
    // Carving here makes the present position the new reference; without it the move above would
    // still count and hide the effect of the turn.
    manager->Step(0.0f);
    // 0.2 rad x |(0.5, 2, 0.5)| x |(1, 1, 1)| is below 1, 0.6 rad above.
    transform->SetRotation(EulerToQuaternion(Vector3f(0, 0.2f, 0)));
    EXPECT_FALSE(obstacle->NeedsCarveUpdate());
    transform->SetRotation(EulerToQuaternion(Vector3f(0, 0.6f, 0)));
    EXPECT_TRUE(obstacle->NeedsCarveUpdate());
    manager->Step(0.0f);
    // Growth is measured from the last carve as well: going from scale 1 to 1.2 stays below the
    // threshold, and 1.5 passes it with no step in between.
    transform->SetLocalScale(Vector3f(1.2f, 1.2f, 1.2f));
    EXPECT_FALSE(obstacle->NeedsCarveUpdate());
    transform->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(obstacle->NeedsCarveUpdate());

    // Carving switched off and on with the component reloaded.
    obstacle->SetCarve(false);
    obstacle->AwakeAfterLoad(0);
    EXPECT_TRUE(obstacle->IsInCrowd());
    EXPECT_EQ(obstacle->GetCarveShapeIndex(), -1);
    EXPECT_EQ(carving->GetShapeCount(), 0u);
    EXPECT_EQ(carving->GetDirtyBounds().size(), 1u) << "the place it covered is restored";
    obstacle->SetCarve(true);
    obstacle->AwakeAfterLoad(0);
    EXPECT_FALSE(obstacle->IsInCrowd());
    EXPECT_EQ(obstacle->GetCarveShapeIndex(), 0);

    // Removing the first of two shapes moves the second into its index.
    NavMeshObstacle* second = NewObstacle(Vector3f(2, 0, 2), true);
    EXPECT_EQ(second->GetCarveShapeIndex(), 1);
    obstacle->SetEnabled(false);
    EXPECT_EQ(second->GetCarveShapeIndex(), 0);
    EXPECT_EQ(carving->GetShape(0).owner, second);
}

// Checks that carving leaves no trace: once a shape has gone, its tile must equal the baked bytes
// again, apart from the links.
TEST_F(NavMeshAgentTest, TilesComeBackAsBakedWhenTheShapeLeaves)
{
    LoadMesh(TwoFloors());
    // A copy of the bytes to compare with, taken before carving begins.
    const std::vector<uint8_t> set = mesh->GetMeshData();
    const NavPolyRef firstRef = settings->GetRuntimeNavMesh()->tileRefOf(&Tile(0));
    // The box reaches x 4.7..5.7 and stays well short of x = 10 even when grown by the agent
    // radius, so just tile 0 is cut.
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(5.2f, 0, 4.9f), true);
    manager->Step(0.0f);
    EXPECT_GT(Tile(0).tileHeader->polygonCount, 25) << "carved";
    EXPECT_TRUE(MatchesSetEntry(Tile(1), set, 1)) << "out of reach";
    // Carving gives the tile a new reference although it stays in the same slot. References taken
    // before a carve must not be used after it.
    EXPECT_NE(settings->GetRuntimeNavMesh()->tileRefOf(&Tile(0)), firstRef)
        << "restored, then carved in place";

    // One step has two jobs here: it restores the tile the shape has left and cuts the tile it has
    // entered.
    obstacle->GetGameObject()->GetTransform()->SetPosition(Vector3f(15.2f, 0, 4.9f));
    manager->Step(0.0f);
    EXPECT_TRUE(MatchesSetEntry(Tile(0), set, 0));
    EXPECT_GT(Tile(1).tileHeader->polygonCount, 25);

    obstacle->SetEnabled(false);
    manager->Step(0.0f);
    EXPECT_TRUE(MatchesSetEntry(Tile(0), set, 0));
    EXPECT_TRUE(MatchesSetEntry(Tile(1), set, 1));
}

// The straight way along z = 5 runs through the middle of the box. The agent already has that path
// when the box appears, so it has to find another one over the polygons left by the cut.
TEST_F(NavMeshAgentTest, AgentsWalkRoundACarvedBoxAndAPausedFrameOnlyCarves)
{
    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 5));
    agent->SetStoppingDistance(0.1f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 5)));
    manager->Step(kNavMeshAgentDt);
    const Vector3f before = TransformOf(agent)->GetPosition();

    // A paused frame carves and makes the links again, but moves nothing.
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(5, 0, 5), true, Vector3f(2, 1, 6));
    OffMeshLink* link = NewLink(Vector3f(1, 0, 1), Vector3f(9, 0, 1));
    const NavPolyRef oldLink = link->GetRuntimeLink();
    ASSERT_NE(oldLink, 0u);
    // With a zero step the tile is cut and the link, whose ground has just been rebuilt, is valid
    // and no longer dirty, while the agent stays at exactly the same x and z.
    manager->Step(0.0f);
    EXPECT_GT(Tile(0).tileHeader->polygonCount, 25);
    EXPECT_NE(link->GetRuntimeLink(), 0u);
    EXPECT_FALSE(link->IsDirty());
    EXPECT_EQ(TransformOf(agent)->GetPosition().x, before.x);
    EXPECT_EQ(TransformOf(agent)->GetPosition().z, before.z);

    // The box covers x 3.5..6.5, z 1.5..8.5 once grown by the agent radius: the agent goes round.
    (void)obstacle;
    for (int frame = 0; frame < 600 && !agent->HasArrived(); ++frame)
    {
        manager->Step(kNavMeshAgentDt);
        const Vector3f at = TransformOf(agent)->GetPosition();
        // The forbidden box is 0.1 smaller on each side than the grown one, so an agent sliding
        // along the edge of the cut does not fail the test.
        EXPECT_FALSE(at.x > 3.6f && at.x < 6.4f && at.z > 1.6f && at.z < 8.4f)
            << frame << ": " << at.x << ", " << at.z;
    }
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_NEAR(TransformOf(agent)->GetPosition().x, 9.0f, 0.2f);
}

TEST_F(NavMeshAgentTest, AnAgentOnARuntimeLinkKeepsCrossingWhenCarvingRemakesTheLinks)
{
    LoadMesh(Gap());
    OffMeshLink* link = NewLink(Vector3f(3.8f, 0, 1), Vector3f(6.2f, 0, 1));
    // At z = 9 there is no ground, as the floors end at z = 2. The obstacle still lies within the
    // tile, so moving it has the tile carved again without changing where agents can walk.
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(1, 0, 9), true);
    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 1));
    agent->SetStoppingDistance(0.05f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 1)));
    bool carvedUnder = false;
    for (int frame = 0; frame < 300 && !agent->HasArrived(); ++frame)
    {
        manager->Step(kNavMeshAgentDt);
        if (agent->GetCurrentOffMeshLink() && !carvedUnder)
        {
            // The old reference is kept so that the check below can tell a remade link from an
            // untouched one. The agent then has to hold the new reference, or it would be left on
            // a link that no longer exists.
            const NavPolyRef before = link->GetRuntimeLink();
            obstacle->GetGameObject()->GetTransform()->SetPosition(Vector3f(1.5f, 0, 9));
            manager->Step(kNavMeshAgentDt);
            carvedUnder = true;
            EXPECT_NE(link->GetRuntimeLink(), 0u);
            EXPECT_NE(link->GetRuntimeLink(), before) << "the tables were made again";
            EXPECT_EQ(agent->GetCurrentOffMeshLink(), link->GetRuntimeLink());
        }
    }
    EXPECT_TRUE(carvedUnder);
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_NEAR(Record(agent).position[0], 9.0f, 0.1f);
}

// The asset may awake after the settings that use it, which builds its runtime mesh anew. The
// manager has to be bound to that new mesh, not to the one it replaced, and the agent has to be in
// the crowd again without being activated a second time.
TEST_F(NavMeshAgentTest, AnAssetAwakingAfterItsSettingsKeepsTheCrowd)
{
    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent->IsInCrowd());
    mesh->AwakeAfterLoad(0);
    ASSERT_NE(manager->GetCrowd(), nullptr);
    EXPECT_EQ(manager->GetBoundNavMesh(), mesh->GetRuntimeNavMesh());
    EXPECT_NE(mesh->GetRuntimeNavMesh(), nullptr);
    EXPECT_TRUE(agent->IsInCrowd()) << "it joined the rebuilt mesh";
    EXPECT_TRUE(agent->SetDestination(Vector3f(5, 0, 5)));
}

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Covers both ways a number can go wrong: values that are not finite, and finite ones beyond
// sensible bounds. The plain -1 is there because some fields may take it, such as the base offset.
const float kHostileValues[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, -1.0f};

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// Every setter of an agent, given values that are not numbers, infinite, huge or negative,
// leaves a number in its bounds (a speed not a number becomes 0 like a negative one), hands the
// crowd settings it takes, and the agent and its transform stay finite while it walks. The
// setters run the consistency check that a load runs on the stored fields.
TEST_F(NavMeshAgentTest, AgentSettersHoldHostileValuesToTheirBounds)
{
    // One row per setter, with its getter and the bounds the stored value must keep. The sizes
    // have a low end of 1e-5, so they do not reach 0, while the base offset may lie on either side
    // of it. The lambdas capture nothing, which is what lets them be plain function pointers.
    struct Field
    {
        const char* name;
        void (*set)(NavMeshAgent&, float);
        float (*get)(const NavMeshAgent&);
        float low, high;
    } fields[] = {
        {"speed", [](NavMeshAgent& a, float v) { a.SetSpeed(v); },
         [](const NavMeshAgent& a) { return a.GetSpeed(); }, 0.0f, AgentCrowd::kMaxSpeed},
        {"acceleration", [](NavMeshAgent& a, float v) { a.SetAcceleration(v); },
         [](const NavMeshAgent& a) { return a.GetAcceleration(); }, 0.0f, AgentCrowd::kMaxSpeed},
        {"angular speed", [](NavMeshAgent& a, float v) { a.SetAngularSpeed(v); },
         [](const NavMeshAgent& a) { return a.GetAngularSpeed(); }, 0.0f, AgentCrowd::kMaxSpeed},
        {"stopping distance", [](NavMeshAgent& a, float v) { a.SetStoppingDistance(v); },
         [](const NavMeshAgent& a) { return a.GetStoppingDistance(); }, 0.0f,
         std::numeric_limits<float>::max()},
        {"radius", [](NavMeshAgent& a, float v) { a.SetRadius(v); },
         [](const NavMeshAgent& a) { return a.GetRadius(); }, 1e-5f, AgentCrowd::kMaxSize},
        {"height", [](NavMeshAgent& a, float v) { a.SetHeight(v); },
         [](const NavMeshAgent& a) { return a.GetHeight(); }, 1e-5f, AgentCrowd::kMaxSize},
        {"base offset", [](NavMeshAgent& a, float v) { a.SetBaseOffset(v); },
         [](const NavMeshAgent& a) { return a.GetBaseOffset(); }, -AgentCrowd::kMaxSize,
         AgentCrowd::kMaxSize},
    };
    for (const Field& field : fields)
        for (const float value : kHostileValues)
        {
            SCOPED_TRACE(::testing::Message() << field.name << " " << value);
            // A new agent for each value, so that one bad value cannot hide the effect of the
            // next. It is deactivated at the end and leaves the crowd before the next one is made.
            NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 5));
            ASSERT_TRUE(agent->IsInCrowd());
            ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 5)));
            field.set(*agent, value);
            const float stored = field.get(*agent);
            // Comparisons with a value that is not a number are false, so this also fails if one
            // was stored.
            EXPECT_TRUE(stored >= field.low && stored <= field.high) << stored;
            // For example, a radius of -1 becomes 1e-5 and a speed that is not a number becomes 0.
            // A base offset that is not a number becomes 0 too, not its negative low end; its
            // negative values are just checked against the bounds.
            if (std::isnan(value) || (value < 0 && field.low >= 0))
                EXPECT_EQ(stored, field.low > 0 ? field.low : 0.0f) << "falls to the low end";
            EXPECT_TRUE(AgentCrowd::usableSettings(Record(agent).settings));
            for (int frame = 0; frame < 20; ++frame)
                manager->Step(kNavMeshAgentDt);
            const float* p = Record(agent).position;
            EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
            EXPECT_TRUE(IsFiniteVector(TransformOf(agent)->GetPosition()));
            agent->GetGameObject()->Deactivate(0);
        }

    // A scale that is not a number reaches the crowd as the smallest size, a huge one as the
    // largest.
    NavMeshAgent* scaled = NewAgent(Vector3f(5, 0, 5));
    TransformOf(scaled)->SetLocalScale(Vector3f(1e30f, 1e30f, 1e30f));
    EXPECT_EQ(Record(scaled).settings.radius, AgentCrowd::kMaxSize);
    EXPECT_EQ(Record(scaled).settings.height, AgentCrowd::kMaxSize);
}

// The crowd itself refuses an agent, or a change of its settings, whose speed, acceleration,
// radius or height is not finite or is negative: the agent keeps the settings it had.
TEST_F(NavMeshAgentTest, TheCrowdRefusesSettingsThatAreNotFinite)
{
    AgentCrowd& crowd = *manager->GetCrowd();
    struct Field
    {
        const char* name;
        float CrowdAgentSettings::*member;
    } fields[] = {{"speed", &CrowdAgentSettings::maxSpeed},
                  {"acceleration", &CrowdAgentSettings::maxAcceleration},
                  {"radius", &CrowdAgentSettings::radius},
                  {"height", &CrowdAgentSettings::height}};
    const float at[3] = {5, 0, 5};
    for (const Field& field : fields)
        for (const float value : {kNaN, kInf, -kInf, -1.0f})
        {
            SCOPED_TRACE(::testing::Message() << field.name << " " << value);
            // Starts from default settings and spoils one member, so a refusal can have no other
            // cause. A refused add leaves the handle at -1, and a refused update leaves the record
            // with the defaults it was added with.
            CrowdAgentSettings bad;
            bad.*field.member = value;
            int32_t handle = -1;
            EXPECT_FALSE(crowd.addAgent(handle, at, bad));
            EXPECT_EQ(handle, -1);
            ASSERT_TRUE(crowd.addAgent(handle, at, CrowdAgentSettings()));
            crowd.updateAgentSettings(handle, bad);
            EXPECT_EQ(crowd.agentOf(handle)->settings.*field.member, CrowdAgentSettings().*field.member);
            crowd.removeAgent(handle);
        }
    // A place that is not finite is no place: the agent is refused or stays.
    int32_t handle = -1;
    const float nowhere[3] = {kNaN, 0, 5};
    EXPECT_FALSE(crowd.addAgent(handle, nowhere, CrowdAgentSettings()));
    ASSERT_TRUE(crowd.addAgent(handle, at, CrowdAgentSettings()));
    crowd.setAgentPosition(handle, nowhere);
    EXPECT_EQ(crowd.agentOf(handle)->position[0], 5.0f);
    crowd.removeAgent(handle);
}

// Every setter and reported value of an obstacle, not a number, infinite, huge or negative,
// reaches the crowd's record finite and within the crowd's bounds; a velocity that is not finite
// or beyond the speed bound counts as still.
TEST_F(NavMeshAgentTest, ObstacleSettersAndReportsHoldHostileValuesToTheirBounds)
{
    // The velocity row allows the whole range from -infinity to infinity, so the general check
    // there rules out just a value that is not a number; a closer check follows below. The scale
    // row reads back the radius, which the scale does not alter, so its effect shows in the
    // record's sizes.
    struct Field
    {
        const char* name;
        void (*set)(NavMeshObstacle&, float);
        float (*get)(const NavMeshObstacle&);
        float low, high;
    } fields[] = {
        {"radius", [](NavMeshObstacle& o, float v) { o.SetRadius(v); },
         [](const NavMeshObstacle& o) { return o.GetRadius(); }, 1e-5f, AgentCrowd::kMaxSize},
        {"height", [](NavMeshObstacle& o, float v) { o.SetHeight(v); },
         [](const NavMeshObstacle& o) { return o.GetHeight(); }, 1e-5f, AgentCrowd::kMaxSize},
        {"move threshold", [](NavMeshObstacle& o, float v) { o.SetMoveThreshold(v); },
         [](const NavMeshObstacle& o) { return o.GetMoveThreshold(); }, 0.0f, AgentCrowd::kMaxSize},
        {"velocity",
         [](NavMeshObstacle& o, float v)
         {
             Vector3f velocity(v, 0, v);
             MessageData data = MessageData::Pointer(&velocity, kVelocityArgument);
             o.GetGameObject()->SendMessageToComponents(kOnDidVelocityChange, data);
         },
         [](const NavMeshObstacle& o) { return o.GetVelocity().x; }, -kInf, kInf},
        {"scale",
         [](NavMeshObstacle& o, float v)
         { o.GetGameObject()->GetTransform()->SetLocalScale(Vector3f(v, v, v)); },
         [](const NavMeshObstacle& o) { return o.GetRadius(); }, 1e-5f, AgentCrowd::kMaxSize},
    };
    for (const Field& field : fields)
        for (const float value : kHostileValues)
        {
            SCOPED_TRACE(::testing::Message() << field.name << " " << value);
            NavMeshObstacle* obstacle = NewObstacle(Vector3f(5, 0, 5), false);
            ASSERT_TRUE(obstacle->IsInCrowd());
            field.set(*obstacle, value);
            const float stored = field.get(*obstacle);
            EXPECT_TRUE(stored >= field.low && stored <= field.high) << stored;
            const CrowdObstacleRecord& record = *manager->GetCrowd()->obstacleOf(obstacle->GetCrowdIndex());
            for (const float v :
                 {record.position[0], record.position[2], record.velocity[0], record.velocity[2]})
                EXPECT_TRUE(std::isfinite(v)) << v;
            EXPECT_TRUE(record.radius >= 0 && record.radius <= AgentCrowd::kMaxSize) << record.radius;
            EXPECT_TRUE(record.height >= 0 && record.height <= AgentCrowd::kMaxSize) << record.height;
            const float speed = std::hypot(record.velocity[0], record.velocity[2]);
            // Recognises the velocity row by its function, which ties this to index 3: a row put
            // in before it has to move the index too.
            if (field.set == fields[3].set)
            {
                // -1 is a speed an obstacle may have; the others count as still.
                EXPECT_EQ(speed, value == -1.0f ? std::sqrt(2.0f) : 0.0f);
                EXPECT_EQ(obstacle->GetVelocity().x, value == -1.0f ? -1.0f : 0.0f);
            }
            obstacle->GetGameObject()->Deactivate(0);
        }
    // Carving takes the held sizes too: a shape larger than the mesh cuts it all away, and what
    // stands on it leaves the crowd rather than its numbers.
    NavMeshAgent* agent = NewAgent(Vector3f(1, 0, 5));
    NavMeshObstacle* carver = NewObstacle(Vector3f(5, 0, 5), true);
    carver->SetRadius(1e30f);
    carver->SetHeight(kInf);
    for (int frame = 0; frame < 3; ++frame)
        manager->Step(kNavMeshAgentDt);
    EXPECT_TRUE(IsFiniteVector(TransformOf(agent)->GetPosition()));
}

// The cost override of a link, not a number or negative, is no override; infinite or huge, it
// is held to the largest cost whose crossing still sums to a finite path cost. A link whose end
// is not a finite point is not made.
TEST_F(NavMeshAgentTest, OffMeshLinkCostsAndEndsHoldHostileValues)
{
    LoadMesh(Gap());
    // A stored -1 means no override. The cost must be set before activation, since the record
    // takes it when the link is made; a bad cost changes the stored value but does not stop the
    // link from being made.
    struct Case
    {
        float cost, stored;
    } cases[] = {{kNaN, -1.0f}, {-kInf, -1.0f}, {-1e30f, -1.0f}, {-1.0f, -1.0f},
                 {kInf, 1e30f}, {1e38f, 1e30f}, {1e30f, 1e30f},  {2.5f, 2.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cost);
        OffMeshLink* link = NewLink(Vector3f(3.8f, 0, 1), Vector3f(6.2f, 0, 1), false);
        link->SetCostOverride(c.cost);
        link->GetGameObject()->Activate();
        ASSERT_NE(link->GetRuntimeLink(), 0u);
        const RuntimeOffMeshLink* record =
            manager->GetBoundNavMesh()->findRuntimeOffMeshLink(link->GetRuntimeLink());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->costOverride, c.stored);
        // Leaves one link at a time in play, so the next case does not find this one between the
        // same points.
        link->GetGameObject()->Deactivate(0);
    }
    for (const float value : kHostileValues)
    {
        SCOPED_TRACE(value);
        // The value goes into the height of the start point. Even -1, which is finite, gives no
        // link, because the floor at height 0 is too far above it.
        OffMeshLink* link = NewLink(Vector3f(3.8f, value, 1), Vector3f(6.2f, 0, 1));
        EXPECT_EQ(link->GetRuntimeLink(), 0u) << "no link from a point that is not on the mesh";
        link->GetGameObject()->Deactivate(0);
    }
}
