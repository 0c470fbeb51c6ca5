#include "ObjectTestSupport.h"

#include <utility>

#include "LogCapture.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
// (handler, receiver instance ID) per delivery.
std::vector<std::pair<char, int32_t>> g_Deliveries;
// Receivers whose script "has" the method asked about.
std::vector<int32_t> g_ScriptsWithMethods;

template <char Tag> void RecordingHandler(Object* receiver, int32_t, MessageData&)
{
    g_Deliveries.push_back(std::make_pair(Tag, receiver->GetInstanceID()));
}

bool ScriptHasMethod(Object* receiver, int32_t, MessageData& data)
{
    EXPECT_EQ(data.type, kNoArgument);
    for (int32_t id : g_ScriptsWithMethods)
        if (id == receiver->GetInstanceID())
            return true;
    return false;
}

// The registry rebuilt with the test's handlers; rebuilt plain afterwards.
struct MessageHandlerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        g_Deliveries.clear();
        g_ScriptsWithMethods.clear();
        CreateMessageHandler();
        RegisterMessageCallback(ClassID_Renderer, kOnLayersChanged, &RecordingHandler<'R'>, kNoArgument);
        RegisterMessageCallback(ClassID_MeshRenderer, kOnLayersChanged, &RecordingHandler<'M'>, kNoArgument);
        RegisterAllMessagesCallback(ClassID_MonoBehaviour, &RecordingHandler<'S'>, &ScriptHasMethod);
        BuildMessageTables();
    }
    void TearDown() override
    {
        CreateMessageHandler();
        BuildMessageTables();
        ObjectFixture::TearDown();
    }

    GameObject* MakeGameObjectWith(std::initializer_list<int32_t> classIDs)
    {
        GameObject* gameObject = static_cast<GameObject*>(Make(ClassID_GameObject));
        for (int32_t classID : classIDs)
            gameObject->AddComponentInternal(static_cast<Vantu::Component*>(Make(classID)));
        g_Deliveries.clear();
        return gameObject;
    }
};
} // namespace

TEST(MessageIdentifiers, IDsFollowTheNameOrder)
{
    EnsureObjectModelForTests();
    const std::pair<const MessageIdentifier*, int32_t> expected[] = {
        {&kOnTriggerEnter, 45},
        {&kOnTriggerExit, 47},
        {&kOnTriggerStay, 49},
        {&kOnCollisionEnter, 9},
        {&kOnCollisionExit, 11},
        {&kOnCollisionStay, 13},
        {&kOnCollisionEnter2D, 10},
        {&kOnCollisionExit2D, 12},
        {&kOnCollisionStay2D, 14},
        {&kOnTriggerEnter2D, 46},
        {&kOnTriggerExit2D, 48},
        {&kOnTriggerStay2D, 50},
        {&kOnJointBreak, 30},
        {&kOnTransformChanged, 44},
        {&kOnParticleCollision, 34},
        {&kOnDidModifyMeshValidity, 23},
        {&kOnDidModifyMeshDelete, 22},
        {&kOnDidModifyMeshBounds, 21},
        {&kOnDidModifyMesh, 20},
        {&kOnLayersChanged, 31},
        {&kOnDestroyedComponent, -1},
        {&kOnDidAddComponent, 17},
        {&kOnBecameVisible, 8},
        {&kOnBecameInvisible, 7},
        {&kOnWillRenderObject, 51},
        {&kOnPreCull, 38},
        {&kOnPostRender, 37},
        {&kOnPreRender, 39},
        {&kOnControllerColliderHit, 16},
        {&kOnAnimatorMove, 2},
        {&kOnAnimatorMoveBuiltin, 3},
        {&kOnAnimatorIK, 1},
        {&kForceRecreateCollider, 0},
        {&kRecreateRigidBodyDependencies2D, 52},
        {&kOnServerInitialized, 42},
        {&kOnPlayerConnected, 35},
        {&kOnConnectedToServer, 15},
        {&kOnPlayerDisconnected, 36},
        {&kOnDisconnectedFromServer, 27},
        {&kOnFailedToConnect, 28},
        {&kOnFailedToConnectToMasterServer, 29},
        {&kOnDisconnectedFromMasterServer, 26},
        {&kOnMasterServerEvent, 33},
        {&kOnLevelWasLoaded, 32},
        {&kOnApplicationPause, 5},
        {&kOnApplicationFocus, 4},
        {&kOnApplicationQuit, 6},
        {&kOnTerrainChanged, 43},
        {&kSetLightmapIndex, 53},
        {&kShiftLightmapIndex, 54},
        {&kOnDidModifyAnimatorController, 18},
        {&kOnDidModifyMotion, 24},
        {&kOnDidVelocityChange, 25},
        {&kOnDidModifyAvatar, 19},
        {&kOnRectTransformRemoved, 41},
        {&kOnRectTransformDimensionsChange, 40},
    };
    static_assert(std::size(expected) == kEngineMessageCount);
    for (const auto& [message, id] : expected)
        EXPECT_EQ(message->messageID, id) << message->messageName;

    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 55);
    EXPECT_STREQ(handler.MessageIDToName(54), "ShiftLightmapIndex");
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
    EXPECT_EQ(handler.MessageIDToParameterType(44), kIntArgument);
    EXPECT_STREQ(handler.GetMessageForID(42)->scriptParameterTypeName, "NetworkPlayer");
    EXPECT_EQ(handler.GetMessageForID(55), nullptr);
    EXPECT_EQ(handler.GetMessageForID(-1), nullptr);
}

TEST_F(MessageHandlerTests, DerivedHandlerShadowsTheBaseAndUnhandledClassesGetNothing)
{
    Object* meshRenderer = Make(ClassID_MeshRenderer);
    Object* skinned = Make(ClassID_SkinnedMeshRenderer); // inherits Renderer's handler
    Object* filter = Make(ClassID_MeshFilter);
    for (Object* object : {meshRenderer, skinned, filter})
    {
        MessageData empty;
        object->SendMessage(kOnLayersChanged, empty);
    }
    const std::vector<std::pair<char, int32_t>> expected = {{'M', meshRenderer->GetInstanceID()},
                                                            {'R', skinned->GetInstanceID()}};
    EXPECT_EQ(g_Deliveries, expected);
}

TEST_F(MessageHandlerTests, CatchAllReceivesOnlyScriptMessages)
{
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_TRUE(handler.HasMessageCallback(ClassID_MonoBehaviour, kOnBecameVisible.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(ClassID_MonoBehaviour, kOnLayersChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(ClassID_MonoBehaviour, kOnTransformChanged.messageID));

    Object* script = Make(ClassID_MonoBehaviour);
    MessageData empty;
    script->SendMessage(kOnLayersChanged, empty);
    script->SendMessage(kOnBecameVisible, empty);
    EXPECT_EQ(g_Deliveries, (std::vector<std::pair<char, int32_t>>{{'S', script->GetInstanceID()}}));
}

TEST_F(MessageHandlerTests, HandlerWithTheWrongParameterTypeIsReportedAndReceivesNothing)
{
    LogCapture log;
    CreateMessageHandler();
    RegisterMessageCallback(ClassID_MeshFilter, kOnTransformChanged, &RecordingHandler<'F'>, kFloatArgument);
    BuildMessageTables();
    EXPECT_TRUE(
        log.Saw("The message: OnTransformChanged in the class with classID: 33 uses a parameter type that "
                "is different from the message's parameter type: 100002 != 100000."));
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(ClassID_MeshFilter, kOnTransformChanged.messageID));
}

TEST_F(MessageHandlerTests, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    LogCapture log;
    {
        MessageIdentifier otherOptions("OnLevelWasLoaded", kNoMessageOptions, kIntArgument);
        MessageIdentifier otherType("OnApplicationQuit", kSendToScripts, kFloatArgument);
        CreateMessageHandler();
        EXPECT_EQ(otherOptions.messageID, 32);
        EXPECT_EQ(GetMessageHandler().GetMessageForID(32)->options, uint32_t(kSendToScripts));
        EXPECT_EQ(GetMessageHandler().MessageIDToParameterType(kOnApplicationQuit.messageID), kNoArgument);
    }
    EXPECT_TRUE(log.Saw("There are conflicting options of the message: OnLevelWasLoaded"));
    EXPECT_TRUE(
        log.Saw("There are conflicting definitions of the message: OnApplicationQuit. The parameter of one "
                "message has to be the same across all definitions of that message."));
    EXPECT_EQ(GetMessageHandler().GetMessageCount(), 55);
}

TEST_F(MessageHandlerTests, RegistrationsThatCannotBeTakenAreRefused)
{
    LogCapture log;
    CreateMessageHandler();
    RegisterMessageCallback(-4, kOnLayersChanged, &RecordingHandler<'X'>, kNoArgument);
    RegisterMessageCallback(kClassIDCount, kOnLayersChanged, &RecordingHandler<'X'>, kNoArgument);
    RegisterAllMessagesCallback(100000, &RecordingHandler<'X'>, nullptr);
    RegisterMessageCallback(ClassID_MeshFilter, kOnDestroyedComponent, &RecordingHandler<'X'>, kNoArgument);
    BuildMessageTables();
    EXPECT_EQ(log.Take().size(), 4u);
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(-4, kOnLayersChanged.messageID));
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(ClassID_MeshFilter, -1));
}

TEST_F(MessageHandlerTests, ComponentsReceiveInListOrderAndARemovalSkipsTheNext)
{
    GameObject* gameObject = MakeGameObjectWith(
        {ClassID_MeshRenderer, ClassID_MeshFilter, ClassID_SkinnedMeshRenderer, ClassID_Light});
    const int32_t skinned = gameObject->GetComponentAtIndex(2)->GetInstanceID();
    MessageData empty;
    gameObject->SendMessageToComponents(kOnLayersChanged, empty);
    EXPECT_EQ(g_Deliveries, (std::vector<std::pair<char, int32_t>>{
                                {'M', gameObject->GetComponentAtIndex(0)->GetInstanceID()}, {'R', skinned}}));

    // A receiver that removes itself shifts the later ones down: the next one is skipped.
    g_Deliveries.clear();
    CreateMessageHandler();
    RegisterMessageCallback(
        ClassID_MeshRenderer, kOnLayersChanged,
        [](Object* receiver, int32_t, MessageData&)
        {
            Vantu::Component* self = static_cast<Vantu::Component*>(receiver);
            GameObject* owner = self->GetGameObject();
            owner->RemoveComponentAtIndex(owner->GetComponentIndex(self));
        },
        kNoArgument);
    RegisterMessageCallback(ClassID_MeshFilter, kOnLayersChanged, &RecordingHandler<'F'>, kNoArgument);
    RegisterMessageCallback(ClassID_SkinnedMeshRenderer, kOnLayersChanged, &RecordingHandler<'K'>,
                            kNoArgument);
    BuildMessageTables();
    gameObject->SendMessageToComponents(kOnLayersChanged, empty);
    EXPECT_EQ(g_Deliveries, (std::vector<std::pair<char, int32_t>>{{'K', skinned}}));
}

TEST_F(MessageHandlerTests, WillHandleMessageAsksTheScriptOnlyForScriptMessages)
{
    GameObject* scripted = MakeGameObjectWith({ClassID_MonoBehaviour, ClassID_MonoBehaviour});
    EXPECT_FALSE(scripted->WillHandleMessage(kOnTransformChanged));
    EXPECT_FALSE(scripted->WillHandleMessage(kOnBecameVisible));
    g_ScriptsWithMethods.push_back(scripted->GetComponentAtIndex(1)->GetInstanceID());
    EXPECT_TRUE(scripted->WillHandleMessage(kOnBecameVisible));

    GameObject* native = MakeGameObjectWith({ClassID_Light, ClassID_SkinnedMeshRenderer});
    EXPECT_TRUE(native->WillHandleMessage(kOnLayersChanged));
    EXPECT_FALSE(native->WillHandleMessage(kOnBecameVisible));
    EXPECT_FALSE(native->WillHandleMessage(kOnDestroyedComponent));
}
