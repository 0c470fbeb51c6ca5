// The clip as an asset: its range and length, SetCurve's routing and errors, events in time
// order, and its stored form (plain and compressed rotations, bindings, the muscle constant).
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "Animation/AnimationTestSupport.h"
#include "Animation/Gaitrix/ClipTestSupport.h"
#include "LogCapture.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// The constant exists for its initialiser: the registrations run while this file's static objects
// are set up, before a test body can create a clip. The calls are chained with &&, so the first
// one that returns false keeps the later classes from being registered.
const bool g_AnimationClipRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);

struct AnimationClipTest : AnimationFixture
{
    // Writes the clip to bytes and reads it back into a second, unnamed clip, which is returned
    // already awake. The caller keeps the written bytes, so a test can check the stored layout and
    // the loaded object from one call. Messages logged on either half of the trip reach a
    // LogCapture made before the call.
    AnimationClip* RoundTrip(AnimationClip& clip, dynamic_array<uint8_t>& bytes)
    {
        WriteObjectToBuffer(clip, bytes, 0);
        AnimationClip* copy = NewClip("");
        // The reader gets its own copy of the data, so whatever it does to its buffer, the
        // caller's bytes stay as they were written.
        dynamic_array<uint8_t> reading(kMemTempAlloc);
        reading.assign(bytes.begin(), bytes.end());
        ReadObjectFromBuffer(*copy, reading, 0);
        // Reading only fills the fields. This call completes the load, so the tests look at a clip
        // in the state it has after a real load.
        copy->AwakeAfterLoad(0);
        return copy;
    }

    // Copies four bytes out instead of casting the pointer, so the offset needs no alignment.
    // There is no bounds check: offset + 4 must lie within the buffer.
    static int32_t Int32At(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        int32_t value;
        memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
};
} // namespace

// Pins down where the range comes from: (0, 1) for a clip with nothing in it, otherwise the keys,
// the held last object frame, or the events alone.
TEST_F(AnimationClipTest, RangeAndLength)
{
    AnimationClip* empty = NewClip("empty");
    EXPECT_EQ(empty->GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(empty->GetLength(), 1.0f);

    AnimationClip* late = NewMoveClip("late", MakeCurve({{2, 0, 0, 0}, {5, 1, 0, 0}}));
    EXPECT_EQ(late->GetRange(), std::make_pair(2.0f, 5.0f));
    // The length is the stop time, not the distance between the ends: keys from 2 to 5 give 5, not
    // 3.
    EXPECT_EQ(late->GetLength(), 5.0f);

    AnimationClip* sprites = NewClip("sprites");
    sprites->m_SampleRate = 30;
    PPtrCurve frames;
    frames.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
    frames.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
    sprites->GetPPtrCurves().push_back(frames);
    // The curve was pushed straight into the array, past SetCurve, so the clip has to be told that
    // its contents changed. The last object is shown for one frame, which puts the stop at 1 +
    // 1/30, about 1.0333.
    sprites->ClipWasModified(false);
    EXPECT_NEAR(sprites->GetRange().second, 1.0f + 1.0f / 30, 1e-6f);
    // The cached range survives a frame-rate change.
    sprites->SetSampleRate(10);
    // Worked out afresh at 10 frames per second the stop would be 1.1. It is still 1.0333, because
    // only ClipWasModified makes the clip calculate the range again.
    EXPECT_NEAR(sprites->GetRange().second, 1.0f + 1.0f / 30, 1e-6f);
    // A negative rate holds the last object a frame backwards; rates whose frame would be
    // infinite or no number hold it for none.
    const std::pair<float, float> rates[] = {
        {-30.0f, 1.0f - 1.0f / 30}, {0.0f, 1.0f}, {1e-39f, 1.0f}, {NAN, 1.0f}};
    // At -30 the stop is 1 - 1/30, about 0.9667. The reciprocal of 1e-39 is 1e39, beyond the
    // largest float (about 3.4e38), so that rate counts like 0 although it is positive.
    for (const auto& [rate, stop] : rates)
    {
        sprites->SetSampleRate(rate);
        // Without this call each row would be handed the range cached for the row before it.
        sprites->ClipWasModified(false);
        EXPECT_EQ(sprites->GetRange(), std::make_pair(0.0f, stop)) << rate;
    }

    AnimationEvent event;
    event.time = 2;
    late->AddEvent(event);
    late->ClearCurves();
    // ClearCurves leaves the events alone. With the keys at 2 and 5 gone, the single event at 2 is
    // both ends of the range, so the clip does not fall back to the (0, 1) of an empty one.
    EXPECT_EQ(late->GetRange(), std::make_pair(2.0f, 2.0f));
}

// Walks one clip through SetCurve's cases in sequence. The steps build on each other: later counts
// include curves that earlier steps added, so moving a step changes what the following ones should
// find.
TEST_F(AnimationClipTest, SetCurveRoutesTransformPropertiesAndReportsMistakes)
{
    AnimationClip* clip = NewClip("curves");
    AnimationCurve curve = MakeCurve({{0, 0.5f, 0, 0}, {1, 1, 0, 0}});
    LogCapture log;
    // The property is spelled without the m_ prefix here and still lands in the rotation curves,
    // as m_LocalRotation.w would.
    clip->SetCurve("arm", ClassID_Transform, 0, "localRotation.w", &curve);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(0).value.w, 0.5f);
    // A rotation key holds all four components. Those that were not assigned start at 0, so a
    // curve given only w is not a unit quaternion until the others follow.
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(0).value.x, 0.0f);

    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalRotation.q", &curve);
    EXPECT_TRUE(log.Saw("Can't assign curve because m_LocalRotation.q is not a valid Transform property."));
    // The path's curve is found or added before the letter is read: a new path keeps an empty one.
    clip->SetCurve("leg", ClassID_Transform, 0, "m_LocalScale.q", &curve);
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves()[0].path, "leg");
    // An empty curve is a valid state of the clip: code that walks the scale curves can meet a
    // path with no keys.
    EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetKeyCount(), 0);

    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalPosition.x", &curve);
    // A null curve asks for removal. One component cannot be taken out, since x, y and z share the
    // keys of a single vector curve; the call logs an error and leaves that curve in place.
    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalPosition.x", nullptr);
    EXPECT_TRUE(log.Saw("Can't remove individual position animation curve m_LocalPosition.x you must remove the "
                        "entire animation curve with m_LocalPosition."));
    EXPECT_EQ(clip->GetPositionCurves().size(), 1u);
    // The property name without a component letter addresses the whole vector curve, and this form
    // does remove it.
    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalPosition", nullptr);
    EXPECT_TRUE(clip->GetPositionCurves().empty());

    // Float curves that differ only in script are two records; removing a missing one is nothing.
    clip->SetCurve("", ClassID_MonoBehaviour, 7, "speed", &curve);
    // Path, class and attribute equal those of the previous call, so the script number alone keeps
    // this from overwriting the first curve.
    clip->SetCurve("", ClassID_MonoBehaviour, 8, "speed", &curve);
    EXPECT_EQ(clip->GetFloatCurves().size(), 2u);
    clip->SetCurve("", ClassID_MonoBehaviour, 9, "speed", nullptr);
    EXPECT_EQ(clip->GetFloatCurves().size(), 2u);

    // No component class has the ID -1, so the call is refused before a curve is stored.
    clip->SetCurve("", -1, 0, "speed", &curve);
    EXPECT_TRUE(log.Saw("Can't assign curve because the type does not inherit from Component."));
    // The type is set directly to reach the refusal for clips that are not Legacy. It comes last
    // because SetCurve accepts no more curves on this clip from here on.
    clip->m_AnimationType = AnimationClip::kGeneric;
    clip->SetCurve("", ClassID_Light, 0, "m_Intensity", &curve);
    EXPECT_TRUE(log.Saw("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    // Still the two script curves: neither the call with the bad type nor the one on the generic
    // clip left a record behind.
    EXPECT_EQ(clip->GetFloatCurves().size(), 2u);
}

namespace
{
// The hook is a plain function pointer that carries no data of its own, so the count has to live
// in a global.
int g_ClipHooks = 0;
void CountClipHook(AnimationClip*, AnimationClip::StateList&) { ++g_ClipHooks; }

// Counts the clip-modified hook; the module's own hook is back afterwards when the module runs.
struct ClipHookCounter
{
    // Does not remember the callback it replaces; the destructor works out from the manager what
    // belongs there. Two of these counters must therefore not be nested, as the inner one would
    // end the counting of the outer one.
    ClipHookCounter()
    {
        g_ClipHooks = 0;
        AnimationClip::SetDidModifyClipCallback(&CountClipHook);
    }
    ~ClipHookCounter()
    {
        // With an animation manager alive, its states need their notification back. Without one,
        // the callback is cleared so that later clip changes do not go on raising the counter.
        AnimationClip::SetDidModifyClipCallback(GetAnimationManager() ? &AnimationStateClipChanged : nullptr);
    }
};
} // namespace

// Which calls of SetCurve mark the clip modified: every assignment, also one whose component
// letter is wrong, but no refused call and no removal of a curve that is not there.
TEST_F(AnimationClipTest, SetCurveMarksTheClipModifiedUnlessItChangesNothing)
{
    AnimationClip* clip = NewClip("hooks");
    const AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // Gives "arm" a rotation and a position curve before the hook is counted. The rows need both:
    // the first assigns to a curve that already exists, and the fifth is refused although there is
    // something to remove.
    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalRotation.x", &curve);
    clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalPosition.x", &curve);
    struct Case
    {
        const char* path;
        int32_t classID;
        const char* property;
        bool withCurve;
        int hooks;
    };
    // The second row uses a path without a rotation curve, so there the wrong letter still adds an
    // empty curve. The rows share one clip, and what a row adds stays for the rows after it.
    const Case cases[] = {
        {"arm", ClassID_Transform, "m_LocalRotation.q", true, 1},
        {"leg", ClassID_Transform, "m_LocalRotation.q", true, 1},
        {"arm", ClassID_Transform, "m_LocalPosition.w", true, 1},
        {"arm", ClassID_Transform, "m_LocalRotation.y", true, 1},
        {"arm", ClassID_Transform, "m_LocalPosition.x", false, 0},
        {"nowhere", ClassID_Transform, "m_LocalScale", false, 0},
        {"", ClassID_Light, "m_Intensity", false, 0},
        {"", -1, "m_Intensity", true, 0},
    };
    LogCapture log;
    ClipHookCounter counter;
    for (const Case& c : cases)
    {
        g_ClipHooks = 0;
        // A marker no recalculation can produce, because the clip's keys run from 0 to 1. If the 7
        // is still there after the call, the cached range was not touched.
        clip->m_CachedRange = {7, 8};
        clip->SetCurve(c.path, c.classID, 0, c.property, c.withCurve ? &curve : nullptr);
        EXPECT_EQ(g_ClipHooks, c.hooks) << c.path << " " << c.property;
        // Ties the two effects together: the range is renewed exactly when the hook is called. A
        // change that did only one of them would leave either the cache or the playing states out
        // of date.
        EXPECT_EQ(clip->m_CachedRange.first == 7, c.hooks == 0) << c.path << " " << c.property;
    }
}

// A copied range with a loop frame ends one source frame after the cut with the first key's
// value; a frame that is not a positive finite number adds no key past the cut's end.
TEST_F(AnimationClipTest, CopyCurveRangeAddsTheLoopKeyOneFrameAfterTheCut)
{
    // Value equals time on this curve, so the values in the copy tell which moment of the source
    // they were taken from.
    AnimationClip* source = NewMoveClip("source", MakeCurve({{0, 0, 1, 1}, {4, 4, 1, 1}}));
    const std::pair<float, float> cases[] = {{10.0f, 2.1f}, {-10.0f, 2.0f}, {0.0f, 2.0f}, {1e-39f, 2.0f}};
    for (const auto& [rate, lastTime] : cases)
    {
        source->SetSampleRate(rate);
        AnimationClip* copy = NewClip("copy");
        // The bounds are passed as 3 and then 1, yet the cut runs forward from 1 to 3: the copy
        // starts at time 0 with the value 1 and reaches 3 at time 2.
        AnimationClip::CopyCurveRange(*source, *copy, 3.0f, 1.0f, true);
        ASSERT_EQ(copy->GetPositionCurves().size(), 1u);
        const AnimationCurveVector3& curve = copy->GetPositionCurves()[0].curve;
        ASSERT_GE(curve.GetKeyCount(), 2) << rate;
        EXPECT_EQ(curve.GetKey(0).time, 0.0f) << rate;
        EXPECT_EQ(curve.GetKey(0).value.x, 1.0f) << rate;
        // At 10 frames per second the keys lie at 0, 2 and 2.1. With the other rates only 0 and 2
        // remain, so the loop flag alone does not guarantee an extra key.
        EXPECT_EQ(curve.GetKeyCount(), lastTime > 2.0f ? 3 : 2) << rate;
        const auto& last = curve.GetKey(curve.GetKeyCount() - 1);
        EXPECT_FLOAT_EQ(last.time, lastTime) << rate;
        // The loop key repeats the first value, 1, so that the end joins the start. Without it the
        // last key is the cut's own end, 3.
        EXPECT_EQ(last.value.x, lastTime > 2.0f ? 1.0f : 3.0f) << rate;
    }
}

// The order decides which of two events with the same time comes first in the list, so a change to
// the insertion search would show here.
TEST_F(AnimationClipTest, AddEventKeepsTimeOrderNewBeforeEqual)
{
    AnimationClip* clip = NewClip("events");
    // "a" goes to the front at 0.5 and "b" follows it at 1. "c" has the same time as "b" and is
    // placed before it, not after.
    for (auto [time, name] : {std::pair{0.5f, "a"}, std::pair{1.0f, "b"}, std::pair{1.0f, "c"}})
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clip->AddEvent(event);
    }
    ASSERT_EQ(clip->GetEvents().size(), 3u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "a");
    EXPECT_EQ(clip->GetEvents()[1].functionName, "c");
    EXPECT_EQ(clip->GetEvents()[2].functionName, "b");
}

// A damaged file's keys, events and frame rate that are not finite cannot be sampled: they are
// dropped when the clip is read, with one warning for the clip, and the rest plays.
TEST_F(AnimationClipTest, NonFiniteKeysEventsAndFrameRateAreSkippedWithOneWarning)
{
    AnimationClip* clip = NewClip("damaged");
    // Two of the four keys are unusable, one for its time and one for its value. Either defect
    // costs the whole key, which gives the two skipped keys in the warning.
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(NAN, 2.0f), Keyframe(0.5f, INFINITY),
                             Keyframe(1.0f, 3.0f)};
    AnimationCurve curve;
    curve.Assign(std::begin(keys), std::end(keys));
    clip->SetCurve("", ClassID_Light, 0, "m_Intensity", &curve);
    AnimationEvent good, bad;
    good.time = 0.25f;
    good.functionName = "Tick";
    bad.time = NAN;
    bad.functionName = "Never";
    clip->AddEvent(good);
    clip->AddEvent(bad);
    // The setter takes the NaN as it is; the repair happens on reading, where the rate becomes 60.
    clip->SetSampleRate(NAN);
    // Created after the clip was damaged, so the single expected line can only come from the write
    // and the read.
    LogCapture log;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    AnimationClip* copy = RoundTrip(*clip, bytes);
    ASSERT_EQ(copy->GetFloatCurves().size(), 1u);
    const auto& kept = copy->GetFloatCurves()[0].curve.GetKeys();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].value, 1.0f);
    EXPECT_EQ(kept[1].value, 3.0f);
    ASSERT_EQ(copy->GetEvents().size(), 1u);
    EXPECT_EQ(copy->GetEvents()[0].functionName, "Tick");
    EXPECT_EQ(copy->GetSampleRate(), 60.0f);
    // The NaN key and the NaN event leave no trace in the range: the last good key, at 1, sets the
    // length.
    EXPECT_FLOAT_EQ(copy->GetLength(), 1.0f);
    const std::vector<std::string> lines = log.Messages();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests only the beginning of the line, so the logger may add text after
    // the message.
    EXPECT_EQ(
        lines[0].rfind("Animation clip 'damaged' holds numbers that are not finite: 2 key(s) skipped, 1 "
                       "event(s) skipped, the frame rate is 60",
                       0),
        0u)
        << lines[0];
}

// A muscle clip the animator could not play (it would stand at rest, silent) is dropped at load
// with one error naming the clip and the field.
TEST_F(AnimationClipTest, ABrokenMuscleClipIsDroppedWithOneErrorPerClip)
{
    // One kind of damage: breakIt spoils a well-formed constant, and field is the name the loader
    // should report for it. An empty name marks the row that stays intact.
    struct Row
    {
        const char* field;
        std::function<void(ClipMuscleConstant&)> breakIt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The field reported is where the check fails, which need not be the one that was changed. A
    // frame count of 1000000000 is reported against m_SampleArray, which holds six samples, while
    // a count of 0 is reported against m_FrameCount itself.
    const Row rows[] = {
        {"", [](ClipMuscleConstant&) {}},
        {"m_Clip.m_DenseClip.m_SampleArray",
         [](ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_FrameCount = 1000000000; }},
        {"m_Clip.m_DenseClip.m_CurveCount",
         [](ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_CurveCount = 1000000000; }},
        {"m_Clip.m_StreamedClip.curveCount",
         [](ClipMuscleConstant& m) { m.m_Clip->m_StreamedClip.curveCount = 1000000000; }},
        {"m_Clip.m_ConstantClip.data", [](ClipMuscleConstant& m)
         {
             // Fills the constant part alone up to kMaxClipCurveCount while the dense part still
             // has curves of its own. The array really is that long, so its count and its data
             // agree.
             gaitrix::ConstantClip& constants = m.m_Clip->m_ConstantClip;
             clip_test::SetArray(constants.dataSize, constants.data,
                                 std::vector<float>(size_t(gaitrix::kMaxClipCurveCount)));
         }},
        {"m_Clip.m_DenseClip.m_FrameCount",
         [](ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_FrameCount = 0; }},
        {"m_Clip.m_DenseClip.m_SampleRate",
         [=](ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_SampleRate = nan; }},
        {"m_Clip.m_DenseClip.m_BeginTime",
         [](ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_BeginTime = -INFINITY; }},
        {"m_StartTime", [=](ClipMuscleConstant& m) { m.m_StartTime = nan; }},
        {"m_StopTime", [](ClipMuscleConstant& m) { m.m_StopTime = INFINITY; }},
        {"m_CycleOffset", [=](ClipMuscleConstant& m) { m.m_CycleOffset = nan; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        AnimationClip* clip = NewClip("damaged");
        clip->m_AnimationType = AnimationClip::kGeneric;
        // A stored size of 0 makes GetRuntimeAsset answer null, even when a constant is there. The
        // test needs the constant to edit it, and 1 is enough for that.
        clip->m_MuscleClipSize = 1;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*clip, bytes, 0); // makes the default constant
        // GetRuntimeAsset hands out a const pointer. The cast lets the test change the clip's own
        // constant in place, so the next write stores the damage.
        auto* muscle = const_cast<ClipMuscleConstant*>(clip->GetRuntimeAsset());
        // Sound samples go in before the row does its damage, so that there is one thing wrong at
        // a time. The first row shows that this data loads without complaint.
        clip_test::SetDense(clip_test::EditClip(*muscle), 30, 0, {{0, 1, 2}, {3, 4, 5}});
        row.breakIt(*muscle);
        LogCapture log;
        AnimationClip* copy = RoundTrip(*clip, bytes);
        const std::vector<std::string> lines = log.Messages();
        EXPECT_EQ(copy->GetBrokenMuscleClipField(), row.field);
        // The intact row proves that the checks do not reject a good clip: its constant is kept
        // and the log stays empty.
        if (!*row.field)
        {
            EXPECT_NE(copy->GetRuntimeAsset(), nullptr);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_EQ(copy->GetRuntimeAsset(), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(std::string("The animation clip 'damaged' has a broken muscle clip (") +
                                     row.field + "): it is not used",
                                 0),
                  0u)
            << lines[0];
    }
}

// Runs the same clip through both stored forms. The plain one must give the numbers back exactly,
// the packed one within 0.005.
TEST_F(AnimationClipTest, StoredFormRoundTripsPlainAndCompressedRotations)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        AnimationClip* clip = NewClip("turn");
        // Unit quaternions: the packed form rebuilds the largest component from the others.
        const float s = std::sqrt(0.5f);
        // At each key the squares of w and y add up to 1: 1 + 0, then 0.5 + 0.5, then 0 + 1. The
        // components x and z are never assigned and stay 0.
        AnimationCurve w = MakeCurve({{0, 1, 0, 0}, {0.5f, s, 0, 0}, {1, 0, 0, 0}});
        AnimationCurve y = MakeCurve({{0, 0, 0, 0}, {0.5f, s, 0, 0}, {1, 1, 0, 0}});
        clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalRotation.w", &w);
        clip->SetCurve("arm", ClassID_Transform, 0, "m_LocalRotation.y", &y);
        // A float curve with an empty attribute and path still stores both strings.
        AnimationCurve intensity = MakeCurve({{0, 1, 0, 0}, {1, 2, 0, 0}});
        clip->SetCurve("", ClassID_Light, 0, "", &intensity);
        clip->m_Compressed = compressed;
        GenericBinding binding;
        binding.path = 7;
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        AnimationClip* copy = RoundTrip(*clip, bytes);
        // Name "turn" (4 + 4), type, two flags and padding: the plain curve count is at 16.
        EXPECT_EQ(Int32At(bytes, 16), compressed ? 0 : 1);
        ASSERT_EQ(copy->GetRotationCurves().size(), 1u);
        const auto& keys = copy->GetRotationCurves()[0].curve.GetKeys();
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_NEAR(keys[1].time, 0.5f, 1e-6f);
        // A tolerance of 0 demands the exact float in the plain form. Packing rounds the
        // components, hence the allowance there.
        EXPECT_NEAR(keys[1].value.y, s, compressed ? 0.005f : 0.0f);
        EXPECT_NEAR(keys[2].value.y, 1.0f, compressed ? 0.005f : 0.0f);
        EXPECT_EQ(copy->GetRotationCurves()[0].path, "arm");
        ASSERT_EQ(copy->GetFloatCurves().size(), 1u);
        EXPECT_EQ(copy->GetFloatCurves()[0].attribute, "");
        ASSERT_EQ(copy->m_ClipBindingConstant.genericBindings.size(), 1u);
        EXPECT_EQ(copy->m_ClipBindingConstant.genericBindings[0].path, 7u);
        // The read binding table is animation memory.
        EXPECT_EQ(copy->m_ClipBindingConstant.genericBindings.label(), kMemAnimation);
        EXPECT_EQ(copy->m_ClipBindingConstant.pptrCurveMapping.label(), kMemAnimation);
    }
}

TEST_F(AnimationClipTest, LegacyClipCarriesADefaultMuscleConstantAndBindingsTakeTwentyBytes)
{
    AnimationClip* clip = NewClip("");
    dynamic_array<uint8_t> without(kMemTempAlloc), with(kMemTempAlloc);
    WriteObjectToBuffer(*clip, without, 0);
    clip->m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
    WriteObjectToBuffer(*clip, with, 0);
    // The two writes differ by a single default binding and nothing else, so the difference in
    // length is the size of one stored entry.
    EXPECT_EQ(with.size() - without.size(), 20u);

    AnimationClip* copy = RoundTrip(*clip, with);
    EXPECT_EQ(copy->GetRuntimeAsset(), nullptr); // no stored size
    // The getter looks at the stored size first. Any value other than 0 makes it return the
    // constant, so 1 serves as well as the true size.
    copy->m_MuscleClipSize = 1;
    const ClipMuscleConstant* constant = copy->GetRuntimeAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    // The unset index is -1, because 0 would be a valid position. A constant whose indices were
    // merely zeroed would point every entry at the first value.
    for (int i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
        ASSERT_EQ(constant->m_IndexArray[i], -1);
    // An all-zero Clip with an empty binding table.
    ASSERT_FALSE(constant->m_Clip.IsNull());
    const gaitrix::Clip& all = *constant->m_Clip;
    // The sizes are unsigned counts, so one sum of 0 shows that the streamed, dense and constant
    // parts are all empty.
    EXPECT_EQ(all.m_StreamedClip.dataSize + all.m_DenseClip.m_SampleArraySize + all.m_ConstantClip.dataSize, 0u);
    EXPECT_TRUE(all.m_StreamedClip.data.IsNull());
    ASSERT_FALSE(all.m_Binding.IsNull());
    // An empty table differs from a missing one: m_Binding itself must be set, with a count of 0
    // and a null array behind it.
    EXPECT_EQ(all.m_Binding->m_Count, 0u);
    EXPECT_TRUE(all.m_Binding->m_ValueArray.IsNull());
}

// A loaded clip reserves one block of its stored muscle clip size and places the constant and
// every array of it there; dropping the constant frees the block.
TEST_F(AnimationClipTest, TheMuscleClipIsReadIntoOneBlockOfItsStoredSize)
{
    AnimationClip* clip = NewClip("block");
    clip->m_AnimationType = AnimationClip::kGeneric;
    clip->m_MuscleClipSize = 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*clip, bytes, 0); // makes the default constant
    auto* muscle = const_cast<ClipMuscleConstant*>(clip->GetRuntimeAsset());
    ASSERT_NE(muscle, nullptr);
    // From here on each part of the clip gets some data, so that no array is left out when the
    // test asks where it was placed. The values differ, so a mix-up between two arrays shows.
    clip_test::SetDense(clip_test::EditClip(*muscle), 30, 0, {{0, 1, 2}, {3, 4, 5}});
    clip_test::SetConstants(*muscle->m_Clip, {7, 8});
    gaitrix::StreamedClip& streamed = muscle->m_Clip->m_StreamedClip;
    clip_test::SetArray(streamed.dataSize, streamed.data, std::vector<uint32_t>{9});
    clip_test::AddDelta(*muscle, gaitrix::ValueDelta{0.5f, 1});
    gaitrix::ValueArrayConstant& table = *muscle->m_Clip->m_Binding;
    clip_test::SetArray(table.m_Count, table.m_ValueArray, std::vector<gaitrix::ValueConstant>(1));
    // What the constant and its arrays take, with room for their alignment.
    const uint32_t size = uint32_t(sizeof(ClipMuscleConstant)) + 256;
    // Replaces the provisional 1 with a size that really covers the data; this is the number the
    // loader will reserve.
    clip->m_MuscleClipSize = size;

    AnimationClip* copy = RoundTrip(*clip, bytes);
    const ClipMuscleConstant* read = copy->GetRuntimeAsset();
    ASSERT_NE(read, nullptr);
    const gaitrix::memory::ChainedAllocator::Block* block = copy->GetAllocator().GetFirstBlock();
    ASSERT_NE(block, nullptr);
    // A second block would mean that the reserved size was too small, or that part of the data was
    // allocated separately.
    EXPECT_EQ(block->next, nullptr);
    EXPECT_EQ(block->capacity, size);
    // True when all of the bytes from p on lie in the block. The end is compared with <=, since a
    // part may finish exactly where the block does.
    const auto inBlock = [&](const void* p, size_t bytes)
    {
        const uint8_t* at = static_cast<const uint8_t*>(p);
        return at >= block->data && at + bytes <= block->data + block->capacity;
    };
    // Lists the constant and the pieces it points to, with their sizes: six samples, two
    // constants, and one element in each of the other arrays. It takes the constant as a parameter
    // so that the relocated copy can be listed in the same way.
    const auto parts = [](const ClipMuscleConstant& c)
    {
        const gaitrix::Clip& p = *c.m_Clip;
        return std::vector<std::pair<const void*, size_t>>{
            {&c, sizeof(ClipMuscleConstant)},
            {&p, sizeof(gaitrix::Clip)},
            {p.m_DenseClip.m_SampleArray.Get(), 6 * sizeof(float)},
            {p.m_ConstantClip.data.Get(), 2 * sizeof(float)},
            {p.m_StreamedClip.data.Get(), sizeof(uint32_t)},
            {c.m_ValueArrayDelta.Get(), sizeof(gaitrix::ValueDelta)},
            {p.m_Binding.Get(), sizeof(gaitrix::ValueArrayConstant)},
            {p.m_Binding->m_ValueArray.Get(), sizeof(gaitrix::ValueConstant)}};
    };
    // parts and values follow both pointers without checking them, so the test has to stop here if
    // either is null.
    ASSERT_FALSE(read->m_Clip.IsNull());
    ASSERT_FALSE(read->m_Clip->m_Binding.IsNull());
    for (const auto& [part, bytes] : parts(*read))
        EXPECT_TRUE(inBlock(part, bytes));
    // Takes one number from each array, at the last index where there are several: constants {7,
    // 8} give 8, and the six samples 0 to 5 give 5. The 10 is the m_Type of a default
    // ValueConstant.
    const auto values = [](const ClipMuscleConstant& c)
    {
        const gaitrix::Clip& p = *c.m_Clip;
        return std::vector<float>{p.m_ConstantClip.data.Get()[1], float(p.m_StreamedClip.data.Get()[0]),
                                  float(p.m_Binding->m_ValueArray.Get()[0].m_Type), c.m_ValueArrayDelta.Get()[0].m_Stop,
                                  p.m_DenseClip.m_SampleArray.Get()[5]};
    };
    EXPECT_EQ(values(*read), (std::vector<float>{8, 9, 10, 1, 5}));

    // The block is position-independent: a copy of its bytes holds a whole constant of its own.
    std::vector<gaitrix::float4> moved(block->capacity / sizeof(gaitrix::float4) + 1);
    // The copy lives in a vector of float4, so its start has that type's alignment. A plain byte
    // vector would not promise this, and the constant is used in place. The one extra element
    // rounds the length up to cover the capacity.
    uint8_t* movedBytes = reinterpret_cast<uint8_t*>(moved.data());
    std::memcpy(movedBytes, block->data, block->capacity);
    // The constant sits at the same distance from the start of the copy as from the start of the
    // block.
    const auto* relocated =
        reinterpret_cast<const ClipMuscleConstant*>(movedBytes + (reinterpret_cast<const uint8_t*>(read) - block->data));
    // This works only if the stored pointers are relative to their own place. An absolute pointer
    // would still lead into the old block, which is alive and holds equal values, so comparing
    // values alone would miss it; the range check does not.
    for (const auto& [part, bytes] : parts(*relocated))
    {
        const uint8_t* at = static_cast<const uint8_t*>(part);
        EXPECT_TRUE(at >= movedBytes && at + bytes <= movedBytes + block->capacity);
    }
    EXPECT_EQ(values(*relocated), values(*read));

    // Passing true drops the muscle constant along with the cached range. The pointer read and the
    // block it lies in must not be used after this line.
    copy->ClipWasModified(true);
    EXPECT_EQ(copy->GetRuntimeAsset(), nullptr);
    EXPECT_EQ(copy->GetAllocator().GetFirstBlock(), nullptr);

    // A stored size far beyond what the data could fill is not taken as it stands.
    clip->m_MuscleClipSize = 0xFFFFFFF0u;
    bytes.clear();
    AnimationClip* huge = RoundTrip(*clip, bytes);
    ASSERT_NE(huge->GetRuntimeAsset(), nullptr);
    // The capacity has to stay within the constant's own size plus the length of the file data and
    // a small margin. The sum is made in 64 bits so that it cannot wrap.
    EXPECT_LT(huge->GetAllocator().GetFirstBlock()->capacity,
              uint64_t(sizeof(ClipMuscleConstant)) + bytes.size() + 65);
    // Limiting the block must not cost data: the first constant, 7, is still read.
    EXPECT_EQ(huge->GetRuntimeAsset()->m_Clip->m_ConstantClip.data.Get()[0], 7.0f);
}

// A type outside the known values turns the clip into a Legacy one. The stored size goes from 64
// to 0 with it, so GetRuntimeAsset has no muscle constant to offer.
TEST_F(AnimationClipTest, OutOfRangeAnimationTypeIsRepaired)
{
    AnimationClip* clip = NewClip("odd");
    clip->m_AnimationType = 9;
    clip->m_MuscleClipSize = 64;
    clip->CheckConsistency();
    EXPECT_EQ(clip->m_AnimationType, AnimationClip::kLegacy);
    EXPECT_EQ(clip->m_MuscleClipSize, 0u);
}

// Packs three equal rotations and unpacks them again. Equal keys are the hard case for packing by
// range, because the largest and the smallest value coincide.
TEST_F(AnimationClipTest, CompressedCurvesStoreTimesInHundredthsAndSurviveAZeroRange)
{
    QuaternionCurve curve;
    AnimationCurveQuaternion::Keyframes keys(kMemAnimation);
    for (float t : {0.0f, 0.5f, 1.0f})
        keys.push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, -1)));
    curve.curve.Assign(keys.begin(), keys.end());
    CompressedAnimationCurve packed;
    CompressedAnimationCurve::CompressQuaternionCurve(packed, curve);
    // The distance between neighbouring keys is 0.5 s, or 50 hundredths, which fits in 6 bits (up
    // to 63). The last time itself, 100, would take 7, so the width shows that steps are stored,
    // not absolute times.
    EXPECT_EQ(packed.m_Times.m_BitSize, 6);
    // Every slope is 0: a zero range, which must neither divide by zero nor come back as NaN.
    EXPECT_EQ(packed.m_Slopes.m_Range, 0.0f);
    // Three keys with four components give 12 values. The equal in and out slopes are therefore
    // stored once; both sides separately would make 24.
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 12u);
    QuaternionCurve back;
    ASSERT_TRUE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.5f);
    // The sign has to survive. Although -1 and 1 in w stand for the same rotation, a flipped key
    // would change how the curve blends with its neighbours.
    EXPECT_NEAR(back.curve.GetKey(2).value.w, -1.0f, 1e-3f);
    EXPECT_EQ(back.curve.GetKey(2).inSlope.x, 0.0f);
    EXPECT_EQ(back.curve.GetPostInfinity(), kCurveWrapClamp);
}

// Fixes the byte layout of a stored event, which existing files depend on. Reordering the fields
// or changing the padding breaks the offsets used here.
TEST_F(AnimationClipTest, AnEventIsStoredFieldByFieldWithAlignedStrings)
{
    AnimationEvent event;
    event.time = 0.25f;
    event.functionName = "Hit";
    event.data = "";
    event.objectReferenceParameter = PPtr<Object>(0);
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    event.messageOptions = 1;
    dynamic_array<uint8_t> bytes = WriteToBytes(event);
    // time, "Hit" (length, three bytes, one of padding), "" (length), file and path ID, float,
    // int, message options.
    ASSERT_EQ(bytes.size(), 4u + 8 + 4 + 8 + 12);
    float floats[2];
    memcpy(&floats[0], bytes.data(), 4);
    // The float follows 4 bytes of time, 8 of "Hit", 4 of the empty string and 8 of the reference,
    // so it starts at 24. The two integers come next, at 28 and 32, and the total is 36.
    memcpy(&floats[1], bytes.data() + 24, 4);
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(Int32At(bytes, 4), 3);
    EXPECT_EQ(memcmp(bytes.data() + 8, "Hit", 3), 0);
    EXPECT_EQ(floats[1], 1.5f);
    EXPECT_EQ(Int32At(bytes, 28), 7);
    EXPECT_EQ(Int32At(bytes, 32), 1);
    AnimationEvent read;
    // The reader reports how many bytes it used. Equality with the whole length shows that reading
    // skips the same padding that writing added.
    EXPECT_EQ(ReadFromBytes(read, bytes), bytes.size());
    EXPECT_EQ(read.functionName, "Hit");
    EXPECT_EQ(read.messageOptions, 1);
    // firingState belongs to a running playback and is not part of the stored form, so an event
    // that was read has none.
    EXPECT_EQ(read.firingState, nullptr);

    TypeTree tree;
    // Runs the event through the transfer that records names and types instead of values. The
    // result describes the same fields in the form that tools and stored files use.
    TypeTreeTransfer transfer(0, tree, &event, sizeof(event));
    transfer.Transfer(event, "Base");
    EXPECT_EQ(tree.m_Type, "AnimationEvent");
    const std::pair<const char*, const char*> fields[] = {
        {"time", "float"}, {"functionName", "string"}, {"data", "string"},
        {"objectReferenceParameter", "PPtr<Object>"}, {"floatParameter", "float"}, {"intParameter", "int"},
        {"messageOptions", "int"}};
    for (const auto& [name, type] : fields)
    {
        const TypeTree* child = FindTypeTreeChildByPath(tree, name);
        ASSERT_NE(child, nullptr) << name;
        EXPECT_EQ(child->m_Type, type) << name;
    }
}

// Compares the whole flag word of each node, so a flag too many fails just like a missing one.
TEST_F(AnimationClipTest, TheClipsVectorsAndRotationsAreFlaggedInItsTypeTree)
{
    AnimationClip* clip = NewClip("flags");
    TypeTree tree;
    // The clip has no curves, and the tree still describes their elements: it follows the types,
    // not the contents.
    BuildTypeTreeOfObject(*clip, tree, 0);
    // The common tail of the curve paths: from a curve record through its key array to a single
    // key. The last name, such as ".value", is added per row.
    const char* key = "curve.m_Curve.Array.data";
    // The vector and rotation keys carry 0x200000 together with 0x1. The bounds have only the
    // first and the float keys only the second, so neither flag follows from the other.
    const std::pair<std::string, uint32_t> nodes[] = {
        {"m_Bounds.m_Center", 0x200000},
        {"m_Bounds.m_Extent", 0x200000},
        {std::string("m_RotationCurves.Array.data.") + key + ".value", 0x200001},
        {std::string("m_RotationCurves.Array.data.") + key + ".outSlope", 0x200001},
        {std::string("m_PositionCurves.Array.data.") + key + ".inSlope", 0x200001},
        {std::string("m_ScaleCurves.Array.data.") + key + ".value", 0x200001},
        {std::string("m_FloatCurves.Array.data.") + key + ".value", 0x1},
    };
    for (const auto& [path, flags] : nodes)
    {
        const TypeTree* node = FindTypeTreeChildByPath(tree, path.c_str());
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(node->m_MetaFlag, flags) << path;
    }
}
