// The AnimatorController asset: a fresh controller's complete stream and names, bindings built
// once at awake and again after a reload, the users told of clip changes, reloads and the
// controller's destruction while the constant still lives, and broken constants refused (with
// a hostile size hint).
#include <cstring>
#include <functional>

#include "Animation/AnimatorTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace controller_test
{
// A user of a controller that reads the constant whenever it hears of a change.
class Flare : public NamedObject
{
    VANTU_OBJECT_CLASS(Flare, NamedObject)
  public:
    explicit Flare(MemoryLabel label) : NamedObject(label), link(this) {}
    MutualLinkNode link;
    RuntimeAnimatorController* controller = nullptr;
    int messages = 0;
    uint32_t layersSeen = 0;
};

void HearController(Object* receiver, int32_t, MessageData&)
{
    auto* user = static_cast<Flare*>(receiver);
    ++user->messages;
    const gaitrix::ControllerConstant* constant = user->controller->GetControllerConstant();
    if (constant && constant->m_LayerCount > 0)
        user->layersSeen = constant->m_LayerCount + 100 * constant->Layer(0).m_SkeletonMask->m_Count;
}

void RegisterUser()
{
    RegisterClassCallbacks(
        ClassID_Flare, [] { RegisterObjectClass<Flare>(); },
        [] { RegisterMessageCallback(ClassID_Flare, kOnDidModifyAnimatorController, &HearController, 0); },
        nullptr, nullptr);
}
} // namespace controller_test

namespace
{
const bool g_AnimatorControllerRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion) &&
    UseRealClassForTests(ClassID_RuntimeAnimatorController, &RegisterClass_RuntimeAnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorController, &RegisterClass_AnimatorController) &&
    UseRealClassForTests(ClassID_Flare, &controller_test::RegisterUser);

using namespace gaitrix;

struct AnimatorControllerTest : AnimatorFixture
{
    // A controller with two layers (the first with a mask of three elements) over the clips,
    // read from its stored form as content would be.
    AnimatorController* NewLoadedController(std::initializer_list<AnimationClip*> clips,
                                            const char* name = "ctl")
    {
        AnimatorController* source = NewController(clips, false);
        source->SetName(name);
        dynamic_array<uint8_t> bytes = StoredForm(*source);
        AnimatorController* read = NewController({}, false);
        ReadObjectFromBuffer(*read, bytes, 0);
        return read;
    }

    dynamic_array<uint8_t> StoredForm(AnimatorController& controller)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(controller, bytes, 0); // makes the default constant
        auto* constant = const_cast<ControllerConstant*>(controller.GetControllerConstant());
        memory::Allocator& allocator = controller.GetAllocator();
        *constant = *animator_test::MakeControllerConstant(allocator, {{{1, 1}, {2, 1}, {3, 0}}, {}});
        WriteObjectToBuffer(controller, bytes, 0);
        return bytes;
    }

    controller_test::Flare* NewUser(RuntimeAnimatorController* controller)
    {
        auto* user = static_cast<controller_test::Flare*>(Make(ClassID_Flare));
        user->controller = controller;
        controller->GetUsers().Attach(user->link);
        return user;
    }
};
} // namespace

TEST_F(AnimatorControllerTest, AFreshControllerWritesACompleteDefaultConstant)
{
    AnimatorController* written = NewController({}, false);
    EXPECT_EQ(written->GetControllerConstant(), nullptr);
    EXPECT_EQ(written->GetAnimationSetBindings(), nullptr);
    written->AwakeAfterLoad(0); // nothing to bind
    EXPECT_EQ(written->GetAnimationSetBindings(), nullptr);
    written->GetTOS()[5] = "Run";
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*written, bytes, 0);
    // Name, size, no layers, no state machines, no parameters, six empty value kinds, the
    // table of one name and no clips.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 4 + 6 * 4 + 4 + 4 + 4 + 4 + 4);
    AnimatorController* read = NewController({}, false);
    ReadObjectFromBuffer(*read, bytes, 0);
    const ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_LayerCount, 0u);
    EXPECT_EQ(constant->m_Values->m_Count, 0u);
    EXPECT_EQ(read->StringFromID(5), "Run");
    EXPECT_EQ(read->StringFromID(6), "");
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*read, again, 0);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()),
              std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(AnimatorControllerTest, TheFactoryPlacesControllersOn16ByteBoundaries)
{
    // With and without a constant: the object itself comes from the factory at 16 bytes.
    for (int i = 0; i < 5; ++i)
    {
        AnimatorController* controller = NewController({}, i % 2 == 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(controller) % 16, 0u) << i;
    }
}

TEST_F(AnimatorControllerTest, AwakeBuildsTheBindingsOnceAndAReloadBuildsThemAgain)
{
    AnimationClip* a =
        NewAnimatorClip("a", {Binding(ClassID_Transform, 1, AnimatorBindings::kBindPosition)}, 3, {});
    AnimationClip* b = NewClip("b");
    AnimatorController* controller = NewLoadedController({a, b, a});
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetControllerConstant()->m_LayerCount, 2u);
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    controller->AwakeAfterLoad(0);
    AnimatorBindings::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(bindings->setConstant->m_ClipCount, 3u);
    EXPECT_EQ(bindings->setConstant->m_LayerCount, 2u);
    // One link per listed clip, room reserved for exactly that many (growing would double to 4).
    EXPECT_EQ(controller->GetClipLinks().GetSize(), 3);
    EXPECT_EQ(controller->GetClipLinks().GetCapacity(), 3);
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(controller->GetAnimationSetBindings(), bindings);
    EXPECT_EQ(controller->GetClipLinks().GetSize(), 3);

    // Read again: the users hear of it first, the bindings go, and awake builds them anew.
    controller_test::Flare* user = NewUser(controller);
    dynamic_array<uint8_t> bytes = StoredForm(*controller);
    user->messages = 0;
    ReadObjectFromBuffer(*controller, bytes, 0);
    EXPECT_EQ(user->messages, 1);
    EXPECT_EQ(user->layersSeen, 302u); // the old constant, still readable in the handler
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    controller->AwakeAfterLoad(0);
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller->GetAnimationSetBindings()->setConstant->m_ClipCount, 3u);
}

TEST_F(AnimatorControllerTest, AClipChangeReachesTheUsersOfEveryControllerThatListsIt)
{
    AnimationClip* shared = NewClip("shared");
    AnimationClip* other = NewClip("other");
    AnimatorController* first = NewLoadedController({shared});
    AnimatorController* second = NewLoadedController({other, shared});
    AnimatorController* unrelated = NewLoadedController({other});
    for (AnimatorController* controller : {first, second, unrelated})
        controller->AwakeAfterLoad(0);
    controller_test::Flare* users[] = {NewUser(first), NewUser(second), NewUser(unrelated)};
    AnimatorBindings::AnimationSetBindings* bindings = unrelated->GetAnimationSetBindings();
    shared->ClipWasModified(false);
    EXPECT_EQ(users[0]->messages, 1);
    EXPECT_EQ(users[1]->messages, 1);
    EXPECT_EQ(users[2]->messages, 0);
    // The set of a controller that lists the clip may point into what the clip dropped: it goes
    // after the users heard, and the next request builds it again.
    EXPECT_EQ(unrelated->GetAnimationSetBindings(), bindings);
    ASSERT_NE(first->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(first->GetAnimationSetBindings()->setConstant->m_ClipCount, 1u);
    EXPECT_EQ(second->GetAnimationSetBindings()->setConstant->m_ClipCount, 2u);
}

TEST_F(AnimatorControllerTest, UsersHearOfDestructionWhileTheConstantLives)
{
    AnimatorController* controller = NewLoadedController({});
    controller->AwakeAfterLoad(0);
    controller_test::Flare* user = NewUser(controller);
    Object::Delete(controller);
    EXPECT_GE(user->messages, 1);
    EXPECT_EQ(user->layersSeen, 302u); // read in the handler, before the memory went
    EXPECT_FALSE(user->link.IsLinked());
}

TEST_F(AnimatorControllerTest, BrokenConstantsAreRefusedWithTheirField)
{
    struct Row
    {
        const char* field;
        std::function<void(ControllerConstant&)> breakIt;
    };
    const Row rows[] = {
        {"m_LayerArray[0].m_StateMachineIndex",
         [](ControllerConstant& c) { c.m_LayerArray.Get()[0]->m_StateMachineIndex = 0; }},
        {"m_Values.m_ValueArray[0].m_Index",
         [](ControllerConstant& c)
         {
             ValueConstant* entry = c.m_Values->m_ValueArray.Get();
             entry[0].m_Index = 4;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        AnimatorController* source = NewController({}, false);
        source->SetName("machine");
        StoredForm(*source);
        auto* constant = const_cast<ControllerConstant*>(source->GetControllerConstant());
        *constant = *animator_test::MakeControllerConstant(source->GetAllocator(), {{}}, {77});
        row.breakIt(*constant);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*source, bytes, 0);
        LogCapture log;
        AnimatorController* read = NewController({}, false);
        ReadObjectFromBuffer(*read, bytes, 0);
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        read->AwakeAfterLoad(0);
        EXPECT_EQ(read->GetAnimationSetBindings(), nullptr);
        EXPECT_TRUE(log.Saw(std::string("The animator controller 'machine' has a broken constant (") +
                            row.field + ")"));
    }
}

TEST_F(AnimatorControllerTest, AHostileSizeHintOrCountIsNotAllocated)
{
    AnimatorController* source = NewController({}, false);
    dynamic_array<uint8_t> bytes = StoredForm(*source);
    // m_ControllerSize follows the name (length 0): a size of 4 GB only hints.
    const uint32_t huge = 0xFFFFFFF0u;
    memcpy(bytes.data() + 4, &huge, 4);
    AnimatorController* read = NewController({}, false);
    ReadObjectFromBuffer(*read, bytes, 0);
    ASSERT_NE(read->GetControllerConstant(), nullptr);
    EXPECT_LT(read->GetAllocator().GetFirstBlock()->capacity, bytes.size() + 4096);

    // The layer count (right after the size) asks for more layers than the bytes hold.
    memcpy(bytes.data() + 8, &huge, 4);
    LogCapture log;
    AnimatorController* broken = NewController({}, false);
    ReadObjectFromBuffer(*broken, bytes, 0);
    EXPECT_EQ(broken->GetControllerConstant(), nullptr);
    EXPECT_TRUE(log.Saw("The animator controller '' has a broken constant (m_Controller)"));
}
