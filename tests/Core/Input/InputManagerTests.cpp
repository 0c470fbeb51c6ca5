/*
 * Drives an input manager and a time manager with a fake clock, so that axis values can be worked
 * out exactly per frame. Tests set key, mouse or joystick state, run a frame, then read the axes.
 * Time must be updated before input is processed, since key axes move by the frame's length, and
 * the per-frame state is cleared last. The remaining tests cover key names, serialization of the
 * axes, and the reset and quit requests.
 */
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
// Seconds returned by the fake clock. It is shared by all tests here, so SetUp puts it back to 10.
double g_Now = 0.0;
double FakeClock()
{
    return g_Now;
}

constexpr int32_t kRight = 275, kLeft = 276, kD = 'd', kLeftCtrl = 306, kMouse0 = 323;

struct InputManagerTests : ObjectFixture
{
    void SetUp() override
    {
        // The base fixture goes first; Make, used below, relies on it.
        ObjectFixture::SetUp();
        InitializeKeyNames();
        g_Now = 10.0;
        SetTimeManagerClock(&FakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        input = static_cast<InputManager*>(Make(ClassID_InputManager));
        GlobalManagerTable::SetSlot(kInputManagerSlot, input);
        time->Update(); // held
        time->Update(); // nominal
    }
    void TearDown() override
    {
        // The clock hook is global and would otherwise still point at FakeClock after this fixture
        // is gone.
        SetTimeManagerClock(nullptr);
        ObjectFixture::TearDown();
    }
    // One frame as the player loop runs it: time, input, then the end-of-frame reset.
    void Frame(double seconds = 1.0 / 60.0)
    {
        // The clock moves before the update so that the update sees this frame's length. Axis
        // values computed by ProcessInput outlast NewInputFrame, which is why tests can read them
        // after Frame returns.
        g_Now += seconds;
        time->Update();
        input->ProcessInput();
        input->NewInputFrame();
    }
    // Clears the pressed and released marks without advancing time or recomputing axes, which is
    // enough for the key tests.
    void EndFrame() { input->NewInputFrame(); }
    // Indexes follow the default axis list: 0 is the keyboard "Horizontal", 2 "Fire1", 9 and 10
    // the joystick "Horizontal" and "Vertical", 14 "Jump". The reference points into the manager's
    // own list, so don't keep it across Reset or a reading Transfer.
    const InputAxis& Axis(int index) { return input->GetAxes()[size_t(index)]; }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};
} // namespace

TEST_F(InputManagerTests, KeyNamesCoverTheTableExactly)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    // Many rows sit on the edge of a named range: 122 is "z" but 123 has no name, and 569 is the
    // last named code. Gaps and codes outside the table both give an empty name.
    const Case cases[] = {
        {0, ""},
        {8, "backspace"},
        {13, "return"},
        {33, "!"},
        {36, "$"},
        {37, ""},
        {38, "&"},
        {64, "@"},
        {65, ""},
        {90, ""},
        {91, "["},
        {97, "a"},
        {122, "z"},
        {123, ""},
        {127, "delete"},
        {159, ""},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {270, "[+]"},
        {272, "equals"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {297, ""},
        {300, "numlock"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {569, "joystick 11 button 19"},
        {570, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeToName(c.code), c.name) << c.code;

    // Each named code must map back to itself, so no two codes may share a name. The total then
    // catches names added or lost in codes the table above does not list.
    int named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        if (!KeyCodeToName(code).empty())
        {
            ++named;
            EXPECT_EQ(KeyNameToCode(KeyCodeToName(code)), code) << code;
        }
    // The last two terms are the 7 mouse buttons (323 to 329) and 12 groups of 20 joystick buttons
    // (330 to 569): one group without a joystick number, then joysticks 1 to 11.
    EXPECT_EQ(named, 8 + 4 + 27 + 32 + 96 + 17 + 9 + 15 + 23 + 7 + 240);
    EXPECT_EQ(KeyNameToCode("left ctrl"), kLeftCtrl);
    EXPECT_EQ(KeyNameToCode("Left Ctrl"), 0); // case-sensitive
    EXPECT_EQ(KeyNameToCode("no such key"), 0);
    EXPECT_EQ(KeyNameToCode(""), 0);
}

TEST_F(InputManagerTests, KeyPressedAndReleasedWithinAFrameCountsAsHeldForThatFrame)
{
    // Both changes arrive before the frame ends, so a short tap must not be lost: the release
    // leaves the key reading as held until EndFrame.
    input->SetKeyState(kD, true);
    input->SetKeyState(kD, false);
    EXPECT_TRUE(input->GetKey(kD));
    EXPECT_TRUE(input->GetKeyDown(kD));
    EXPECT_TRUE(input->GetKeyUp(kD));
    EndFrame();
    EXPECT_FALSE(input->GetKey(kD));
    EXPECT_FALSE(input->GetKeyDown(kD));
    EXPECT_FALSE(input->GetKeyUp(kD));

    // Mouse buttons are ordinary key codes counted from 323, so button 1 is code 324.
    input->SetKeyState(kMouse0 + 1, true);
    EXPECT_TRUE(input->GetMouseButtonDown(1));
    EndFrame();
    input->SetKeyState(kMouse0 + 1, true); // already held: not pressed again
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButtonDown(1));
    input->SetKeyState(kMouse0 + 1, false);
    EXPECT_TRUE(input->GetMouseButtonUp(1));

    // Codes outside the table are ignored; code 0 is no key.
    for (int32_t bad : {-1, 0, 570, 100000})
    {
        input->SetKeyState(bad, true);
        EXPECT_FALSE(input->GetKey(bad)) << bad;
        EXPECT_FALSE(input->GetKeyDown(bad)) << bad;
    }
    // Mouse buttons run from 0 to 6; code 323 + 7 would already be a joystick button.
    EXPECT_FALSE(input->GetMouseButton(7));
    EXPECT_FALSE(input->GetMouseButton(-1));
}

TEST_F(InputManagerTests, KeyAxisRampsWithSensitivityFallsWithGravityAndSnaps)
{
    input->SetKeyState(kRight, true);
    // The axis gains 3 per second, so a frame of 1/60 s adds 0.05 and the value reaches 1 after 20
    // frames. The extra frame after the loop shows that it stops at 1.
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame();
        EXPECT_NEAR(input->GetAxis("Horizontal"), 0.05f * frame, 1e-4) << frame;
    }
    Frame();
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Axis(0).rawValue, 1.0f);

    input->SetKeyState(kRight, false);
    for (int frame = 1; frame <= 10; ++frame)
        Frame();
    // Gravity also takes 0.05 per frame: 1 - 10 * 0.05 = 0.5. The raw value has no ramp and is 0
    // as soon as no button is held.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.5f, 1e-4);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    input->SetKeyState(kLeft, true); // snap: the first frame only zeroes the value
    Frame();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    Frame();
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.05f, 1e-4);

    input->SetKeyState(kRight, true); // both directions: frozen
    Frame();
    Frame();
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.05f, 1e-4);
    // Right is still held, so the direction flips from -0.05 and snap spends one frame on zero.
    // The next frame gives 0.05, not 0.10, although both right and "d" are down.
    input->SetKeyState(kLeft, false);
    input->SetKeyState(kD, true); // the alternative button of the same direction counts once
    Frame();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    Frame();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.05f, 1e-4);
}

TEST_F(InputManagerTests, FireReachesOneInAMillisecondAndTimeScaleZeroFreezesKeyAxes)
{
    input->SetKeyState(kMouse0, true);
    // A frame of 1.1 ms is long enough for the whole way from 0 to 1, and the next one for the way
    // back.
    Frame(0.0011);
    EXPECT_EQ(input->GetAxis("Fire1"), 1.0f);
    input->SetKeyState(kMouse0, false);
    Frame(0.0011);
    EXPECT_EQ(input->GetAxis("Fire1"), 0.0f);

    // Scaled time stands still, so the held ctrl key cannot move "Fire1" from 0. Mouse axes do not
    // depend on frame length: a delta of 4 times 0.1 still gives 0.4.
    time->SetTimeScale(0.0f);
    input->SetKeyState(kLeftCtrl, true);
    input->SetMouseDelta(4.0f, -2.0f, 1.0f);
    Frame();
    EXPECT_EQ(input->GetAxis("Fire1"), 0.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 0.4f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.1f);
    // The delta was cleared at the end of the previous frame, so a mouse axis falls to 0 at once
    // instead of ramping down.
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputManagerTests, JoystickAxesUseTheDeadZoneInversionAndTheStrongestJoystick)
{
    struct Case
    {
        float raw;
        float horizontal;
    };
    // Input inside the dead zone of 0.19 gives 0, and the rest is stretched to the full range:
    // (0.595 - 0.19) / (1 - 0.19) = 0.5. Values beyond 1 in either direction are clamped.
    const Case cases[] = {{0.1f, 0.0f},     {-0.1f, 0.0f}, {0.595f, 0.5f},
                          {-0.595f, -0.5f}, {3.0f, 1.0f},  {-2.0f, -1.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickAxis(3, 0, c.raw);
        Frame();
        EXPECT_NEAR(input->GetAxis("Horizontal"), c.horizontal, 1e-5) << c.raw;
    }

    // Joystick 0 takes the value of largest magnitude; the first of equal ones stays.
    input->SetJoystickAxis(3, 0, 0.0f);
    input->SetJoystickAxis(2, 1, 0.595f);
    // Equal in magnitude to joystick 2 but opposite in sign, so the sign of the result tells which
    // one was kept.
    input->SetJoystickAxis(5, 1, -0.595f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(0, 1), 0.595f);
    EXPECT_NEAR(input->GetAxis("Vertical"), -0.5f, 1e-5); // the joystick "Vertical" is inverted
    // The raw value is already inverted but not yet rescaled for the dead zone, hence -0.595
    // rather than -0.5.
    EXPECT_NEAR(Axis(10).rawValue, -0.595f, 1e-6);
    Frame(); // the inversion does not accumulate
    EXPECT_NEAR(input->GetAxis("Vertical"), -0.5f, 1e-5);

    // The strongest axis of a name wins: keyboard 0.3 against joystick -0.6.
    input->GetAxes()[0].value = 0.3f;
    // Values are set directly and no frame is run, since ProcessInput would compute them anew.
    input->GetAxes()[9].value = -0.6f;
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), -0.6f);
    EXPECT_EQ(input->GetAxis("No Such Axis"), 0.0f);

    // Joystick 12, axis 20 and negative indexes are out of range: setting them is ignored and
    // reading them gives 0.
    input->SetJoystickAxis(12, 0, 1.0f);
    input->SetJoystickAxis(0, 20, 1.0f);
    input->SetJoystickAxis(-1, -1, 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickAxis(0, 20), 0.0f);

    // A dead zone of 1 leaves nothing to rescale.
    input->GetAxes()[9].dead = 1.0f;
    // Even full deflection must give 0 here, because the rescaling would divide by 1 - 1 = 0.
    input->SetJoystickAxis(1, 0, 1.0f);
    Frame();
    EXPECT_EQ(Axis(9).value, 0.0f);
}

TEST_F(InputManagerTests, AxesTransferWithButtonNames)
{
    // The type tree describes the layout of one array element, so the axis fields appear once
    // although the manager holds 15 axes.
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    input->Transfer(typeTree);
    std::vector<std::string> names;
    for (const RecordingTransfer::Field& field : typeTree.fields)
        names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"m_Axes",
                                               "Array",
                                               "size",
                                               "data",
                                               "(version)",
                                               "m_Name",
                                               "descriptiveName",
                                               "descriptiveNegativeName",
                                               "negativeButton",
                                               "positiveButton",
                                               "altNegativeButton",
                                               "altPositiveButton",
                                               "gravity",
                                               "dead",
                                               "sensitivity",
                                               "snap",
                                               "invert",
                                               "(align)",
                                               "type",
                                               "axis",
                                               "joyNum"}));
    EXPECT_EQ(typeTree.fields[0].metaFlags, 0x800u);
    EXPECT_EQ(typeTree.fields[3].type, "InputAxis");
    EXPECT_EQ(typeTree.fields[4].type, "3");
    for (int i : {8, 9, 10, 11, 14, 18})
        EXPECT_EQ(typeTree.fields[size_t(i)].metaFlags, 0x800u) << names[size_t(i)];
    EXPECT_EQ(typeTree.fields[15].type, "bool");

    RecordingTransfer write(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    // Buttons are stored by name, so this code is written as an empty string. Each axis writes 7
    // strings, which puts those of axis 2 at 14 to 20.
    input->GetAxes()[2].negativeButton = 37; // a code without a name
    input->Transfer(write);
    EXPECT_EQ(write.ints[0], 15); // the default axes
    // Fire1: name, two descriptions, then the buttons negative, positive, alt negative, alt positive.
    EXPECT_EQ(std::vector<std::string>(write.strings.begin() + 14, write.strings.begin() + 21),
              (std::vector<std::string>{"Fire1", "", "", "", "left ctrl", "", "mouse 0"}));

    RecordingTransfer read(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
    // The leading 1 is the array size; the other values are consumed in field order. Reading
    // replaces the 15 default axes instead of adding to them.
    read.ints = {1, /*snap*/ 1, /*invert*/ 0, /*type*/ 0, /*axis*/ 0, /*joyNum*/ 2};
    // Names that match no key, by case ("Left Ctrl") or altogether ("nonsense"), load as code 0,
    // no button.
    read.strings = {"Boost", "Go", "", "Left Ctrl", "space", "nonsense", "joystick 2 button 5"};
    read.floats = {5.0f, 0.2f, 7.0f};
    input->Transfer(read);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    const InputAxis& boost = Axis(0);
    EXPECT_EQ(boost.m_Name, "Boost");
    EXPECT_EQ(boost.descriptiveName, "Go");
    EXPECT_EQ(boost.negativeButton, 0);
    EXPECT_EQ(boost.positiveButton, ' ');
    EXPECT_EQ(boost.altNegativeButton, 0);
    // Each joystick's group has 20 codes, so joystick 2 starts at 330 + 2 * 20 and its button 5 is
    // 375.
    EXPECT_EQ(boost.altPositiveButton, 330 + 40 + 5);
    EXPECT_EQ(boost.gravity, 5.0f);
    EXPECT_EQ(boost.sensitivity, 7.0f);
    EXPECT_TRUE(boost.snap);
    EXPECT_EQ(boost.joyNum, 2);

    // Reset discards the loaded axis and brings back the default list.
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 15u);
    EXPECT_EQ(Axis(14).m_Name, "Jump");
    EXPECT_EQ(Axis(14).positiveButton, 330 + 3);
}

TEST_F(InputManagerTests, ResetInputStateAndTheQuitRequest)
{
    input->SetKeyState(kRight, true);
    input->SetJoystickAxis(1, 1, 0.9f);
    input->SetMouseDelta(1.0f, 1.0f, 1.0f);
    Frame();
    // Makes sure there is a value to clear, so the zeros below come from CheckConsistency, which
    // drops held keys, joystick positions and axis values.
    ASSERT_NE(input->GetAxis("Horizontal"), 0.0f);
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKey(kRight));
    EXPECT_EQ(input->GetJoystickAxis(1, 1), 0.0f);
    EXPECT_EQ(input->GetMouseDelta(0), 0.0f);
    for (const InputAxis& axis : input->GetAxes())
        EXPECT_EQ(axis.value, 0.0f) << axis.m_Name;

    EXPECT_EQ(GetInputManager(), input);
    EXPECT_FALSE(input->ShouldQuit());
    // The request only sets a state that can be polled and withdrawn; nothing quits here.
    input->RequestQuit();
    EXPECT_TRUE(input->ShouldQuit());
    input->CancelQuit();
    EXPECT_FALSE(input->ShouldQuit());
}
