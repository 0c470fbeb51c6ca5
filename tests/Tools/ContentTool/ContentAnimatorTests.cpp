// Avatars and controllers as content: a JSON source with a generic and a human rig, or with a
// controller, builds through the type tree, loads in the engine with its constant, and dumps
// back to a text that builds to the same bytes; sources under the earlier names of renamed
// fields build the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// Node lists as JSON: parents and the axes index.
std::string Nodes(std::vector<int> parents)
{
    // The position in the list is the node's index, and parents refer to it: {-1, 0} gives a root
    // and one child of node 0. The axes index is -1 throughout, which goes with the empty
    // m_AxesArray in the sources below.
    std::string text = "[";
    for (size_t i = 0; i < parents.size(); ++i)
        text += (i ? ", " : "") + std::string("{\"m_ParentId\": ") + std::to_string(parents[i]) +
                ", \"m_AxesId\": -1}";
    return text + "]";
}

// Node i is placed at x = i with no rotation and scale 1, so the entries of a pose differ and a
// mixed-up order would change the bytes. The count has to match the number of nodes in the
// skeleton the pose belongs to.
std::string Pose(int count)
{
    std::string text = "{\"data\": {\"m_X\": [";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + "{\"t\": {\"x\": " + std::to_string(i) +
                ", \"y\": 0, \"z\": 0, \"w\": 0}, \"q\": {\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}, "
                "\"s\": {\"x\": 1, \"y\": 1, \"z\": 1, \"w\": 1}}";
    return text + "]}}";
}

// A generic rig of 4 nodes with a root-motion bone, and a human one with a 2-node human
// skeleton (every required bone mapped) whose index array the loader rebuilds.
std::string AvatarSource()
{
    // The entries of m_HumanBoneIndex are 0 or 1 for the two nodes of the human skeleton, or -1
    // for a bone left unmapped. The human avatar gives no m_AvatarSize and no m_TOS, and the
    // generic one no m_Human, so the source also relies on fields that are left out being
    // accepted. Other tests edit this text by searching for field names, so renaming a field here
    // affects them too.
    return R"({"objects": [
  {"pathID": 1, "class": "Avatar", "fields": {"m_Name": "generic", "m_AvatarSize": 4096, "m_Avatar": {
    "m_AvatarSkeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0, 1, 1}) + R"(, "m_ID": [10, 20, 30, 40], "m_AxesArray": []}},
    "m_AvatarSkeletonPose": )" +
           Pose(4) + R"(, "m_DefaultPose": )" + Pose(4) + R"(,
    "m_SkeletonNameIDArray": [1, 2, 3, 4], "m_RootMotionBoneIndex": 1},
    "m_TOS": [{"first": 10, "second": "hips"}, {"first": 20, "second": "spine"}]}},
  {"pathID": 2, "class": "Avatar", "fields": {"m_Name": "human", "m_Avatar": {
    "m_AvatarSkeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0, 1}) + R"(, "m_ID": [10, 20, 30], "m_AxesArray": []}},
    "m_AvatarSkeletonPose": )" +
           Pose(3) + R"(, "m_DefaultPose": )" + Pose(3) + R"(,
    "m_Human": {"data": {"m_Skeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0}) + R"(, "m_ID": [30, 99], "m_AxesArray": []}},
                "m_SkeletonPose": )" +
           Pose(2) + R"(,
                "m_HumanBoneIndex": [0, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, -1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1]}}}}}
]})";
}
} // namespace

TEST_F(ContentToolFixture, AvatarsBuildLoadAndDumpToTheSameBytes)
{
    dynamic_array<uint8_t> first;
    // BuildText returns its errors, and comparing them with an empty list prints the messages when
    // the build fails.
    ASSERT_EQ(BuildText(AvatarSource(), first), std::vector<std::string>());
    const std::string firstPath = folder / "avatars";
    ASSERT_TRUE(WriteWholeFile(first.data(), first.size(), firstPath));

    {
        // The block ends the load before the dump opens the same path again. The table is declared
        // before the file and is therefore destroyed after it.
        ScopedReferenceTable references;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(firstPath, nullptr, 4096, 2, 0, 0));
        // Starts as null, so an object that could not be read fails the checks below: dynamic_cast
        // of null gives null.
        Object* objects[2] = {};
        // Path IDs in the source start at 1, the array at 0.
        for (int i = 0; i < 2; ++i)
            file.ReadObject(i + 1, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[i]);
        auto* generic = dynamic_cast<Avatar*>(objects[0]);
        auto* human = dynamic_cast<Avatar*>(objects[1]);
        ASSERT_NE(generic, nullptr);
        ASSERT_NE(human, nullptr);
        ASSERT_NE(generic->GetAsset(), nullptr);
        EXPECT_EQ(generic->GetAsset()->m_AvatarSkeleton->m_Count, 4u);
        EXPECT_EQ(generic->GetAsset()->m_RootMotionBoneIndex, 1);
        EXPECT_EQ(generic->GetAsset()->m_AvatarSkeleton->m_AxesCount, 0u);
        EXPECT_EQ(generic->StringFromID(20), "spine");
        EXPECT_FALSE(generic->IsHuman());
        EXPECT_TRUE(human->IsHuman());
        human->CheckConsistency();
        const gaitrix::AvatarConstant* constant = human->GetAsset();
        // The source does not give this array. The human nodes have the IDs 30 and 99: 30 is the
        // third of the avatar's 10, 20 and 30, so its entry is 2, and 99 is not among them, so its
        // entry is -1.
        ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 2u);
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray.Get()[0], 2);
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray.Get()[1], -1);
        // The objects outlive the file's read calls, so the test deletes them itself, while the
        // table and the file still exist.
        for (Object* object : objects)
            Object::Delete(object);
    }

    std::string text;
    std::vector<std::string> errors;
    // The message after the assertion is evaluated only when the dump fails, so errors[0] is not
    // touched on success.
    ASSERT_TRUE(DumpSerializedFile(firstPath, text, errors)) << errors[0];
    // A build also accepts the earlier name of this field, so equal bytes alone would not show
    // that the dump writes the current one.
    EXPECT_NE(text.find("\"m_AvatarSkeleton\""), std::string::npos);
    dynamic_array<uint8_t> second;
    ASSERT_EQ(BuildText(text, second), std::vector<std::string>());
    // As vectors the two are compared in length as well as content.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(second.begin(), second.end()));
}

namespace
{
// A controller of one layer on a state machine of one state with one parameter; the layer
// array and the state's path ID given under the names given (current or earlier).
std::string ControllerSource(const char* layerArray, const char* pathID)
{
    // The two names are passed without quotes; the pieces around them supply these, so
    // "m_LayerArray" becomes a quoted key. A raw string ends at the first closing parenthesis
    // followed directly by a quote, so that pair must not appear within the JSON. The key with
    // "(int&)" is fine because a letter follows its parenthesis.
    return std::string(R"({"objects": [
  {"pathID": 1, "class": "AnimatorController", "fields": {"m_Name": "ctl", "m_ControllerSize": 512, "m_Controller": {
    ")") + layerArray +
           R"(": [{"data": {"m_StateMachineIndex": 0, "m_StateMachineMotionSetIndex": 0,
      "m_BodyMask": {"word0": 3, "word1": 0}, "m_SkeletonMask": {"data": {"m_Data": [{"m_PathHash": 9, "m_Weight": 1}]}},
      "m_Binding": 0, "(int&)m_LayerBlendingMode": 1, "m_DefaultWeight": 0.5, "m_IKPass": false,
      "m_SyncedLayerAffectsTiming": false}}],
    "m_StateMachineArray": [{"data": {"m_StateConstantArray": [{"data": {"m_TransitionConstantArray": [],
      "m_BlendTreeConstantIndexArray": [-1], "m_LeafInfoArray": [{"m_IDArray": [5], "m_IndexOffset": 0}],
      "m_BlendTreeConstantArray": [], "m_NameID": 11, ")" +
           pathID + R"(": 12, "m_TagID": 0, "m_Speed": 2, "m_CycleOffset": 0,
      "m_IKOnFeet": true, "m_Loop": true, "m_Mirror": false}}],
      "m_AnyStateTransitionConstantArray": [], "m_DefaultState": 0, "m_MotionSetCount": 1}}],
    "m_Values": {"data": {"m_ValueArray": [{"m_ID": 101, "m_TypeID": 0, "m_Type": 1, "m_Index": 0}]}},
    "m_DefaultValues": {"data": {"m_FloatValues": [0.5]}}},
    "m_TOS": [{"first": 101, "second": "Speed"}]}}
]})";
}
} // namespace

TEST_F(ContentToolFixture, ControllersBuildLoadAndDumpToTheSameBytes)
{
    dynamic_array<uint8_t> first;
    // The current names, giving the bytes that both later builds are compared with.
    ASSERT_EQ(BuildText(ControllerSource("m_LayerArray", "m_PathID"), first), std::vector<std::string>());
    const std::string firstPath = folder / "controllers";
    ASSERT_TRUE(WriteWholeFile(first.data(), first.size(), firstPath));
    {
        ScopedReferenceTable references;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(firstPath, nullptr, 4096, 2, 0, 0));
        Object* object = nullptr;
        file.ReadObject(1, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        auto* controller = dynamic_cast<AnimatorController*>(object);
        ASSERT_NE(controller, nullptr);
        const gaitrix::ControllerConstant* constant = controller->GetControllerConstant();
        ASSERT_NE(constant, nullptr);
        ASSERT_EQ(constant->m_LayerCount, 1u);
        // The source writes the mode as the plain number 1, which must arrive as the additive
        // mode.
        EXPECT_EQ(constant->Layer(0).m_LayerBlendingMode, gaitrix::kLayerBlendingAdditive);
        EXPECT_EQ(constant->Layer(0).m_SkeletonMask->m_Data.Get()[0].m_PathHash, 9u);
        const gaitrix::StateConstant& state = *constant->StateMachine(0).m_StateConstantArray.Get()[0];
        EXPECT_EQ(state.m_PathID, 12u);
        // 2 and 0.5 have exact float forms, so plain equality is enough here and for the default
        // value below.
        EXPECT_EQ(state.m_Speed, 2.0f);
        EXPECT_EQ(constant->m_DefaultValues->m_FloatValues.Get()[0], 0.5f);
        EXPECT_EQ(controller->StringFromID(101), "Speed");
        // The bindings are asked for only after the controller has been woken. The source lists no
        // animation clips, and there must be bindings even so.
        controller->AwakeAfterLoad(0);
        EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
        Object::Delete(object);
    }

    std::string text;
    std::vector<std::string> errors;
    ASSERT_TRUE(DumpSerializedFile(firstPath, text, errors)) << errors[0];
    // The cast is part of the field's name, so the dump has to write it in full for the second
    // build to find the field.
    EXPECT_NE(text.find("\"(int&)m_LayerBlendingMode\""), std::string::npos);
    dynamic_array<uint8_t> second;
    ASSERT_EQ(BuildText(text, second), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(second.begin(), second.end()));

    // A source under the earlier names of the renamed fields builds the same file.
    dynamic_array<uint8_t> earlier;
    // Only the two key names differ from the first source, so equal bytes mean that the name used
    // leaves no trace in the built file.
    ASSERT_EQ(BuildText(ControllerSource("m_HumanLayerArray", "m_ID"), earlier), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(earlier.begin(), earlier.end()));
}

TEST_F(ContentToolFixture, AnAvatarSourceUnderTheEarlierSkeletonNameBuilds)
{
    std::string source = AvatarSource();
    dynamic_array<uint8_t> current;
    ASSERT_EQ(BuildText(source, current), std::vector<std::string>());
    // The quotes are part of the search, so "m_AvatarSkeletonPose" is left alone. The search
    // resumes where the replacement was put, which is enough to end the loop because the new name
    // does not contain the old one. Two places change, one in each avatar; the human's own
    // "m_Skeleton" already has that name.
    for (size_t at = source.find("\"m_AvatarSkeleton\""); at != std::string::npos;
         at = source.find("\"m_AvatarSkeleton\"", at))
        source.replace(at, strlen("\"m_AvatarSkeleton\""), "\"m_Skeleton\"");
    dynamic_array<uint8_t> earlier;
    ASSERT_EQ(BuildText(source, earlier), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(current.begin(), current.end()),
              std::vector<uint8_t>(earlier.begin(), earlier.end()));
}

namespace
{
// A controller of two states: A (speed, cycle offset) plays a 1D tree of two leaves and goes
// to B after its exit time, over a transition with a duration and an offset; B plays a simple
// directional 2D tree of two leaves. Every number the player refuses when it is not finite is a
// placeholder that the test fills.
std::string NumbersControllerSource(std::map<std::string, std::string> numbers)
{
    // A node of the trees: a blend node when it has children, a leaf of the clip otherwise.
    auto node = [](const std::string& own)
    {
        // The caller's fields are appended after the defaults, so a key given there stands twice
        // in the same object, and the source relies on the later one counting. The root of the
        // first tree, for example, has "m_ChildIndices": [] from here and then [1, 2] from its own
        // text.
        return R"({"data": {"m_BlendType": 0, "m_BlendEventID": 101, "m_BlendEventYID": 101, "m_ChildIndices": [],
          "m_Blend1dData": {"data": {"m_ChildThresholdArray": []}},
          "m_Blend2dData": {"data": {"m_ChildPositionArray": [], "m_ChildMagnitudeArray": [],
            "m_ChildPairVectorArray": [], "m_ChildPairAvgMagInvArray": [], "m_ChildNeighborListArray": []}},
          "m_ClipID": 4294967295, "m_ClipIndex": 4294967295, "m_Duration": 1, "m_CycleOffset": 0, "m_Mirror": false, )" +
               own + "}}";
    };
    // The IDs start at 1. With two leaves per state, the index offset 2 * (id - 1) is 0 for the
    // first state and 2 for the second, and the path IDs are 11 and 12. An ID of 0 would wrap
    // around, since the type is unsigned.
    auto state =
        [](uint32_t id, const std::string& transitions, const std::string& nodes, const std::string& own)
    {
        return R"({"data": {"m_TransitionConstantArray": [)" + transitions +
               R"(], "m_BlendTreeConstantIndexArray": [0],
          "m_LeafInfoArray": [{"m_IDArray": [5, 6], "m_IndexOffset": )" +
               std::to_string(2 * (id - 1)) +
               R"(}], "m_BlendTreeConstantArray": [{"data": {"m_NodeArray": [)" + nodes +
               R"(]}}], "m_NameID": )" + std::to_string(id) + R"(, "m_PathID": )" + std::to_string(id + 10) +
               R"(, "m_TagID": 0, "m_IKOnFeet": true, "m_Loop": true, "m_Mirror": false, )" + own + "}}";
    };
    // The destination is an index into the state array, so 1 means the second state, B.
    const std::string transition = R"({"data": {"m_ConditionConstantArray": [{"data": {"m_ConditionMode": 5,
          "m_EventID": 0, "m_EventThreshold": $THRESHOLD, "m_ExitTime": $EXIT}}], "m_DestinationState": 1,
          "m_ID": 0, "m_UserID": 0, "m_TransitionDuration": $DURATION, "m_TransitionOffset": $OFFSET, "m_Atomic": true,
          "m_CanTransitionToSelf": false}})";
    // Node 0 blends and nodes 1 and 2 are its leaves, in the order of m_ChildIndices. Their clip
    // IDs 5 and 6 are those in the state's m_IDArray. The test names these nodes by index, so
    // moving a node changes the field paths it expects.
    const std::string stateA = state(
        1, transition,
        node(R"("m_ChildIndices": [1, 2], "m_Blend1dData": {"data": {"m_ChildThresholdArray": [$T0, 1]}})") +
            ", " + node(R"("m_ClipID": 5, "m_Duration": $LEAFDURATION)") + ", " +
            node(R"("m_ClipID": 6, "m_CycleOffset": $LEAFCYCLE)"),
        R"("m_Speed": $SPEED, "m_CycleOffset": $CYCLE)");
    // This state has no transitions and one placeholder, the x of the second child position. The
    // rest is fixed, so an error here can come only from that number.
    const std::string stateB = state(
        2, "",
        node(R"("m_BlendType": 1, "m_ChildIndices": [1, 2], "m_Blend2dData": {"data": {"m_ChildPositionArray":
                 [{"x": 1, "y": 0}, {"x": $X, "y": 1}], "m_ChildMagnitudeArray": [], "m_ChildPairVectorArray": [],
                 "m_ChildPairAvgMagInvArray": [], "m_ChildNeighborListArray": []}})") +
            ", " + node(R"("m_ClipID": 5)") + ", " + node(R"("m_ClipID": 6)"),
        R"("m_Speed": 1, "m_CycleOffset": 0)");
    // A must stay first and B second: the transition's destination and the paths in the test both
    // count on these positions.
    std::string text = R"({"objects": [
  {"pathID": 1, "class": "AnimatorController", "fields": {"m_Name": "numbers", "m_ControllerSize": 0, "m_Controller": {
    "m_LayerArray": [{"data": {"m_StateMachineIndex": 0, "m_StateMachineMotionSetIndex": 0,
      "m_BodyMask": {"word0": 0, "word1": 0}, "m_SkeletonMask": {"data": {"m_Data": []}}, "m_Binding": 0,
      "(int&)m_LayerBlendingMode": 0, "m_DefaultWeight": 1, "m_IKPass": true, "m_SyncedLayerAffectsTiming": false}}],
    "m_StateMachineArray": [{"data": {"m_StateConstantArray": [)" +
                       stateA + ", " + stateB + R"(],
      "m_AnyStateTransitionConstantArray": [], "m_DefaultState": 0, "m_MotionSetCount": 1}}],
    "m_Values": {"data": {"m_ValueArray": [{"m_ID": 101, "m_TypeID": 0, "m_Type": 1, "m_Index": 0}]}},
    "m_DefaultValues": {"data": {"m_BoolValues": [], "m_IntValues": [], "m_FloatValues": [0.5], "m_PositionValues": [],
      "m_QuaternionValues": [], "m_ScaleValues": []}}},
    "m_TOS": [], "m_AnimationClips": []}}
]})";
    // Finite values with which the controller builds without errors. They are text and not
    // numbers, so that a caller can put in a quoted word such as "NaN". A name in numbers that is
    // missing from this table is ignored.
    const std::map<std::string, std::string> defaults = {
        {"THRESHOLD", "0"},    {"EXIT", "0.9"},    {"DURATION", "0.25"}, {"OFFSET", "0.1"}, {"T0", "0"},
        {"LEAFDURATION", "1"}, {"LEAFCYCLE", "0"}, {"SPEED", "1"},       {"CYCLE", "0"},    {"X", "0"}};
    for (const auto& [name, value] : defaults)
    {
        // The dollar sign keeps $DURATION from matching inside $LEAFDURATION. A name that begins
        // with another name would still clash: $T would also match the start of $T0.
        const std::string key = "$" + name;
        const auto given = numbers.find(name);
        // Replaces the first occurrence only, so a placeholder may stand in the text once. One
        // that is in the table but not in the text makes find return npos, and replace then
        // throws.
        text.replace(text.find(key), key.size(), given != numbers.end() ? given->second : value);
    }
    return text;
}

// A human avatar of two human nodes whose body settings the test fills.
std::string HumanSettingsSource(const std::string& setting, const std::string& value)
{
    std::string source = AvatarSource();
    // This key occurs once, in the human avatar's m_Human data, so whatever is put before it lands
    // among the human's settings. For "m_Scale" and "1.5" the text there becomes "m_Scale": 1.5,
    // "m_HumanBoneIndex": and so on.
    const std::string bones = "\"m_HumanBoneIndex\"";
    source.insert(source.find(bones), "\"" + setting + "\": " + value + ", ");
    return source;
}
} // namespace

TEST_F(ContentToolFixture, AnimatorNumbersThatAreNotFiniteAreRefusedAtTheirField)
{
    dynamic_array<uint8_t> bytes;
    // The defaults have to build without errors first; only then does an error in the loop point
    // to the one number that was changed.
    ASSERT_EQ(BuildText(NumbersControllerSource({}), bytes), std::vector<std::string>());
    // Paths count objects by their place in the list, from 0, and not by path ID, so the object
    // with path ID 1 is objects[0].
    const std::string machine = "objects[0].fields.m_Controller.m_StateMachineArray[0].data.";
    const std::string state0 = machine + "m_StateConstantArray[0].data.";
    const std::string transition = state0 + "m_TransitionConstantArray[0].data.";
    // Left open after the bracket so that the rows can add the node index.
    const std::string tree0 = state0 + "m_BlendTreeConstantArray[0].data.m_NodeArray[";
    const std::string tree1 =
        machine + "m_StateConstantArray[1].data.m_BlendTreeConstantArray[0].data.m_NodeArray[";
    // Pairs a placeholder with the path at which its error must appear. For X the path ends at the
    // array element and does not go on to the coordinate.
    const std::pair<const char*, std::string> rows[] = {
        {"SPEED", state0 + "m_Speed"},
        {"CYCLE", state0 + "m_CycleOffset"},
        {"DURATION", transition + "m_TransitionDuration"},
        {"OFFSET", transition + "m_TransitionOffset"},
        {"THRESHOLD", transition + "m_ConditionConstantArray[0].data.m_EventThreshold"},
        {"EXIT", transition + "m_ConditionConstantArray[0].data.m_ExitTime"},
        {"T0", tree0 + "0].data.m_Blend1dData.data.m_ChildThresholdArray[0]"},
        {"LEAFDURATION", tree0 + "1].data.m_Duration"},
        {"LEAFCYCLE", tree0 + "2].data.m_CycleOffset"},
        {"X", tree1 + "0].data.m_Blend2dData.data.m_ChildPositionArray[1]"},
    };
    // JSON has no literal for these values, so they are written as strings, and the inner quotes
    // are part of the text put in. Ten rows with three values make 30 builds.
    for (const auto& [name, field] : rows)
        for (const char* value : {"\"NaN\"", "\"Infinity\"", "\"-Infinity\""})
        {
            SCOPED_TRACE(std::string(name) + " = " + value);
            const std::vector<std::string> errors =
                BuildText(NumbersControllerSource({{name, value}}), bytes);
            // One bad number must give one error, without others following from it. Stopping here
            // also keeps errors[0] from being read when the list is empty.
            ASSERT_EQ(errors.size(), 1u);
            // The colon right after the field ties the match to the end of the path, so an error
            // on a field further down would not pass.
            EXPECT_NE(errors[0].find(field + ": the player would not use this constant"), std::string::npos)
                << errors[0];
        }

    // The human's scale must be a positive number, its twist, stretch and feet settings numbers.
    ASSERT_EQ(BuildText(HumanSettingsSource("m_Scale", "1.5"), bytes), std::vector<std::string>());
    // The human avatar is the second object of AvatarSource.
    const std::string human = "objects[1].fields.m_Avatar.m_Human.data.";
    // A list of pairs and not a map, because m_Scale appears four times. Zero and a negative
    // number are tried for the scale alone; the other settings get only values that are not
    // finite.
    const std::pair<const char*, const char*> settings[] = {
        {"m_Scale", "\"NaN\""},
        {"m_Scale", "0"},
        {"m_Scale", "-1"},
        {"m_Scale", "\"Infinity\""},
        {"m_ArmTwist", "\"NaN\""},
        {"m_ForeArmTwist", "\"Infinity\""},
        {"m_UpperLegTwist", "\"NaN\""},
        {"m_LegTwist", "\"NaN\""},
        {"m_ArmStretch", "\"NaN\""},
        {"m_LegStretch", "\"-Infinity\""},
        {"m_FeetSpacing", "\"NaN\""},
    };
    for (const auto& [setting, value] : settings)
    {
        SCOPED_TRACE(std::string(setting) + " = " + value);
        // The value goes in as it stands, so "0" arrives as a JSON number while the quoted words
        // arrive as strings.
        const std::vector<std::string> errors = BuildText(HumanSettingsSource(setting, value), bytes);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(human + setting + ": the player would not use this constant"),
                  std::string::npos)
            << errors[0];
    }
}
