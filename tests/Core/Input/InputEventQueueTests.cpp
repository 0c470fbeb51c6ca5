/*
 * Pushes two events, inspects them by index and pops one, checking order and who owns the command
 * name. Queue, popped event and plain copies each need their own string, because the source is
 * changed or cleared while they live on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Input/InputEvent.h"

TEST(InputEventQueueTests, KeepsEventsInOrderWithTheirOwnCommandNamesAndDropsNonEvents)
{
    InputEventQueue queue;
    InputEvent none; // a new event has no type
    queue.Push(none);
    EXPECT_EQ(queue.GetCount(), 0);

    InputEvent down;
    down.type = kInputEventMouseDown;
    down.button = 1;
    char name[] = "Copy";
    down.SetCommandName(name);
    queue.Push(down);
    name[0] = 'X'; // the queue holds its own copy
    down.SetCommandName(nullptr);
    InputEvent up;
    up.type = kInputEventMouseUp;
    queue.Push(up);

    ASSERT_EQ(queue.GetCount(), 2);
    EXPECT_EQ(queue.GetAt(1)->type, kInputEventMouseUp);
    // With two events the valid indexes are 0 and 1; others give null.
    EXPECT_EQ(queue.GetAt(2), nullptr);
    EXPECT_EQ(queue.GetAt(-1), nullptr);

    InputEvent popped;
    ASSERT_TRUE(queue.Pop(popped));
    EXPECT_EQ(popped.type, kInputEventMouseDown);
    EXPECT_EQ(popped.button, 1);
    EXPECT_STREQ(popped.GetCommandName(), "Copy");
    // The copy must keep "Copy" after popped is overwritten below.
    InputEvent copy = popped;
    popped = up; // assignment frees the old name and takes none
    EXPECT_EQ(popped.GetCommandName(), nullptr);
    EXPECT_STREQ(copy.GetCommandName(), "Copy");

    queue.Clear();
    EXPECT_FALSE(queue.Pop(popped));
    EXPECT_EQ(popped.type, kInputEventMouseUp); // untouched
}
