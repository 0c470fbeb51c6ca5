// The clip frames of GUI code: nested rectangles, the local mouse, the visible area, the GUI
// matrix, the balance checks and the reset after GUI code threw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/IMGUI/GUIClipStack.h"

namespace
{
// The event defaults to a mouse-down at an absolute position. BeginFrame, Push and Pop then
// rewrite that position in place, so each test reads the local mouse back from the same event it
// passed in.
InputEvent MouseAt(float x, float y, int32_t type = kInputEventMouseDown)
{
    InputEvent event;
    event.type = type;
    event.mousePositionX = x;
    event.mousePositionY = y;
    return event;
}

// One Push: the rect is given in the local coordinates of the frame below it, and a negative
// scroll moves the content left or up.
struct Frame
{
    Rectf rect;
    Vector2f scroll;
};

TEST(GUIClipStackTests, NestedClipsAsATable)
{
    struct Case
    {
        const char* name;
        std::vector<Frame> pushes;
        Vector2f mouse;
        Rectf physical;  // the top frame
        Vector2f scroll; // its corrected scroll offset
        Vector2f localMouse;
        bool inside;
        Vector2f originAbsolute; // Unclip (0, 0)
    };
    // The left-edge case in numbers: x -5 inside a parent at 10 would start at 5, so it is cut to
    // the parent's edge at 10 and the width drops from 20 to 15. The lost 5 go into the scroll as
    // -5. Local positions are mouse - physical - scroll, here 10 - 10 + 5 = 5, so the content
    // stays where it was before the cut. A rect wholly outside keeps its place at 210 but gets
    // width 0, so no mouse is inside it.
    const Case cases[] = {
        {"group in the root",
         {{Rectf(10, 20, 100, 50), {}}},
         {15, 25},
         Rectf(10, 20, 100, 50),
         {0, 0},
         {5, 5},
         true,
         {10, 20}},
        {"group in a group",
         {{Rectf(10, 20, 100, 50), {}}, {Rectf(5, 5, 20, 20), {}}},
         {16, 26},
         Rectf(15, 25, 20, 20),
         {0, 0},
         {1, 1},
         true,
         {15, 25}},
        {"left edge cut, scroll absorbs it",
         {{Rectf(10, 20, 100, 50), {}}, {Rectf(-5, 0, 20, 10), {}}},
         {10, 20},
         Rectf(10, 20, 15, 10),
         {-5, 0},
         {5, 0},
         true,
         {5, 20}},
        {"outside its parent",
         {{Rectf(10, 20, 100, 50), {}}, {Rectf(200, 0, 20, 10), {}}},
         {215, 25},
         Rectf(210, 20, 0, 10),
         {0, 0},
         {5, 5},
         false,
         {210, 20}},
        {"scrolled group",
         {{Rectf(0, 0, 100, 100), {-30, -40}}},
         {35, 45},
         Rectf(0, 0, 100, 100),
         {-30, -40},
         {65, 85},
         true,
         {-30, -40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipStack stack;
        InputEvent event = MouseAt(c.mouse.x, c.mouse.y);
        stack.BeginFrame(event);
        for (const Frame& f : c.pushes)
            stack.Push(event, f.rect, f.scroll, Vector2f(), false);
        const GUIClipFrame& top = stack.GetFrames().back();
        EXPECT_FLOAT_EQ(top.physicalRect.x, c.physical.x);
        EXPECT_FLOAT_EQ(top.physicalRect.y, c.physical.y);
        EXPECT_FLOAT_EQ(top.physicalRect.width, c.physical.width);
        EXPECT_FLOAT_EQ(top.physicalRect.height, c.physical.height);
        EXPECT_FLOAT_EQ(top.scrollOffset.x, c.scroll.x);
        EXPECT_FLOAT_EQ(top.scrollOffset.y, c.scroll.y);
        EXPECT_FLOAT_EQ(event.mousePositionX, c.localMouse.x);
        EXPECT_FLOAT_EQ(event.mousePositionY, c.localMouse.y);
        EXPECT_EQ(stack.IsMouseInsideClip(), c.inside);
        const Vector2f origin = stack.Unclip(Vector2f(0, 0));
        EXPECT_FLOAT_EQ(origin.x, c.originAbsolute.x);
        EXPECT_FLOAT_EQ(origin.y, c.originAbsolute.y);
        // The visible area is in local coordinates, so it starts at the negated scroll: with 5 cut
        // off at the left, it begins at x = 5.
        EXPECT_FLOAT_EQ(stack.GetVisibleRect().x, -c.scroll.x);
        EXPECT_FLOAT_EQ(stack.GetVisibleRect().width, c.physical.width);
    }
}

TEST(GUIClipStackTests, PopAndEndRestoreTheAbsoluteMouse)
{
    GUIClipStack stack;
    InputEvent event = MouseAt(15, 25, kInputEventMouseDrag);
    event.deltaX = 3;
    event.deltaY = 4;
    stack.BeginFrame(event);
    // A push only translates the position; the drag delta is a difference between two positions
    // and must stay 3.
    stack.Push(event, Rectf(10, 20, 100, 50), Vector2f(), Vector2f(), false);
    EXPECT_FLOAT_EQ(event.deltaX, 3);
    stack.Pop(event);
    EXPECT_FLOAT_EQ(event.mousePositionX, 15);
    // This push is left without its pop, so EndFrame finds a frame above the root. It logs the
    // imbalance and still puts the absolute mouse back.
    stack.Push(event, Rectf(10, 20, 100, 50), Vector2f(), Vector2f(), false);
    LogCapture log;
    stack.EndFrame(event);
    EXPECT_TRUE(log.Saw("GUI Error: You are pushing more GUIClips than you are popping"));
    EXPECT_FLOAT_EQ(event.mousePositionX, 15);
    EXPECT_FLOAT_EQ(event.mousePositionY, 25);
    EXPECT_FLOAT_EQ(event.deltaY, 4);

    // GUI code that threw inside a group: the reset gives the next code the absolute mouse too.
    stack.BeginFrame(event);
    stack.Push(event, Rectf(10, 20, 100, 50), Vector2f(), Vector2f(), false);
    ASSERT_FLOAT_EQ(event.mousePositionX, 5);
    stack.Reset(event);
    EXPECT_TRUE(stack.GetFrames().empty());
    EXPECT_FLOAT_EQ(event.mousePositionX, 15);
    EXPECT_FLOAT_EQ(event.mousePositionY, 25);
    EXPECT_FLOAT_EQ(event.deltaX, 3);
    EXPECT_FLOAT_EQ(event.deltaY, 4);
}

TEST(GUIClipStackTests, ErrorsLeaveTheStackAsItWas)
{
    LogCapture log;
    GUIClipStack stack;
    InputEvent event = MouseAt(0, 0);
    // Without BeginFrame there is no root frame to clip against, so the push is refused and the
    // stack stays empty.
    stack.Push(event, Rectf(0, 0, 1, 1), Vector2f(), Vector2f(), false);
    EXPECT_TRUE(log.Saw("GUIClip pushing empty stack not allowed."));
    EXPECT_TRUE(stack.GetFrames().empty());

    stack.BeginFrame(event);
    // Only the root is left here, and Pop does not remove it: the size stays 1.
    stack.Pop(event);
    EXPECT_TRUE(log.Saw("Invalid GUIClip stack popping"));
    EXPECT_EQ(stack.GetFrames().size(), 1u);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    stack.SetMatrix(&event, scale);
    Matrix4x4f flat;
    // A z scale of 0 makes the determinant 0, so this matrix has no inverse. SetMatrix refuses it
    // and the earlier scale of 2, 2, 1 stays in force.
    flat.SetScale(Vector3f(1, 1, 0));
    stack.SetMatrix(&event, flat);
    EXPECT_TRUE(log.Saw("Ignoring invalid matrix assinged to GUI.matrix"));
    EXPECT_FLOAT_EQ(stack.GetMatrix().Get(0, 0), 2);
    EXPECT_FLOAT_EQ(stack.GetMatrix().Get(2, 2), 1);

    // Reset takes the root away too, so EndFrame sees fewer frames than BeginFrame left and
    // reports too many pops.
    stack.Reset(event);
    stack.EndFrame(event);
    EXPECT_TRUE(log.Saw("GUI Error: You are popping more GUIClips than you are pushing"));
}

TEST(GUIClipStackTests, TheMatrixScalesTheLocalMouseAndAScrollWheelKeepsItsDelta)
{
    GUIClipStack stack;
    InputEvent event = MouseAt(40, 60, 6);
    event.deltaX = 0;
    event.deltaY = 3;
    stack.BeginFrame(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    stack.SetMatrix(&event, scale);
    // The matrix maps local to screen, so the mouse goes through its inverse: 40 / 2 = 20 and 60 /
    // 2 = 30. The delta of 3 is left unscaled.
    EXPECT_FLOAT_EQ(event.mousePositionX, 20);
    EXPECT_FLOAT_EQ(event.mousePositionY, 30);
    EXPECT_FLOAT_EQ(event.deltaY, 3);
    const Vector2f back = stack.Unclip(stack.Clip(Vector2f(40, 60)));
    EXPECT_FLOAT_EQ(back.x, 40);
}

TEST(GUIClipStackTests, TheClipTextureMatrixMapsTheRectInsideTheBorder)
{
    const Rectf rect(10, 20, 100, 50);
    const Matrix4x4f m = MakeGUIClipTextureMatrix(rect);
    // Applies only the scale and offset of each axis. For x the scale is 0.875 / 100 = 0.00875 and
    // the offset -0.025, so 10 gives 0.0625 and 110 gives 0.9375, which leaves a border of 1/16 on
    // either side.
    auto map = [&](float x, float y)
    { return Vector2f(m.Get(0, 0) * x + m.Get(0, 3), m.Get(1, 1) * y + m.Get(1, 3)); };
    EXPECT_FLOAT_EQ(map(10, 20).x, 0.0625f);
    EXPECT_FLOAT_EQ(map(110, 70).x, 0.9375f);
    EXPECT_FLOAT_EQ(map(110, 70).y, 0.9375f);
    // The scale divides by the width, so a width of 0 gives infinity in that entry.
    EXPECT_TRUE(std::isinf(MakeGUIClipTextureMatrix(Rectf(0, 0, 0, 5)).Get(0, 0)));
}
} // namespace
