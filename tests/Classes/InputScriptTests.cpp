/*
 * Feeds script text to ParseInputScript and checks either the events it yields or the message it
 * fails with. Both tests go through ParseScript, which also checks that the parser's result and
 * its message agree. The first test takes one script through the kinds of line and reads the
 * fields each one fills; the second pairs malformed scripts with the exact message expected, and
 * ends with input that is barely acceptable.
 */
#include <gtest/gtest.h>

#include "Classes/InputScript.h"
#include "Platform/UI/Application.h"

namespace
{
// Returns the events and, when error is given, stores the message there, empty on success. Without
// it the message is dropped, so such a caller has to check the number of events.
std::vector<InputScriptEvent> ParseScript(const std::string& text, std::string* error = nullptr)
{
    std::vector<InputScriptEvent> events;
    std::string problem;
    const bool ok = ParseInputScript(text, events, problem);
    if (error)
        *error = problem;
    // A failure without a message, or a success with one, fails the calling test whatever else it
    // checks.
    EXPECT_EQ(ok, problem.empty());
    return events;
}
} // namespace

TEST(InputScript, EveryKindOfLine)
{
    const std::vector<InputScriptEvent> events = ParseScript("# a comment\n"
                                                             "\n"
                                                             "   \t\n"
                                                             "3 touch moved 2 10.5 -4\r\n"
                                                             "  4 key down left ctrl\n"
                                                             "4 key up 32\n"
                                                             "5 accel 0.5 -1 0\n"
                                                             "6 text hello  world\n"
                                                             "6 keyboard cancel\n"
                                                             "7 controller 2 button l2 down\n"
                                                             "7 controller 1 axis ry -0.25\n"
                                                             "7 controller 4 pause\n"
                                                             "9 memory-warning\n");
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0].kind, InputScriptEvent::kTouch);
    EXPECT_EQ(events[0].frame, 3);
    // What phase means depends on the kind: for a touch it is the position in began, moved,
    // stationary, ended, cancelled, counted from 0; for a key 1 is down and 0 is up.
    EXPECT_EQ(events[0].phase, 1);
    EXPECT_EQ(events[0].id, 2);
    // Exact comparison works because 10.5, -4 and -0.25 have exact float values.
    EXPECT_EQ(events[0].values[0], 10.5f);
    EXPECT_EQ(events[0].values[1], -4.0f);
    EXPECT_EQ(events[0].lineNumber, 4);
    EXPECT_EQ(events[1].id, 306); // "left ctrl"
    EXPECT_EQ(events[1].phase, 1);
    // A key given as a number is taken as the code itself, without a name lookup.
    EXPECT_EQ(events[2].id, 32);
    EXPECT_EQ(events[2].phase, 0);
    EXPECT_EQ(events[3].values[1], -1.0f);
    // Text is the rest of the line as written, with both inner spaces kept.
    EXPECT_EQ(events[4].element, "hello  world");
    EXPECT_EQ(events[5].element, "cancel");
    EXPECT_EQ(events[6].kind, InputScriptEvent::kControllerButton);
    EXPECT_EQ(events[6].element, "l2");
    EXPECT_EQ(events[7].values[0], -0.25f);
    EXPECT_EQ(events[8].kind, InputScriptEvent::kControllerPause);
    EXPECT_EQ(events[8].id, 4);
    // Application events have no field of their own; the phase carries the application constant.
    EXPECT_EQ(events[9].phase, Platform::kApplicationDidReceiveMemoryWarning);
}

TEST(InputScript, MalformedLinesNameTheirNumber)
{
    using namespace std::string_literals;
    // The text is a std::string and not a C string because some rows contain a NUL byte, at which
    // a C string would end. Those rows use the s suffix, which keeps the full length.
    struct Case
    {
        std::string text;
        std::string error;
    };
    // Each message starts with the number of the offending line, counted from 1. Quoted input is
    // made printable: control bytes and the backslash appear as \xNN, and anything longer than 80
    // characters is cut and ends in "...". The frame number of twenty nines does not fit 64 bits
    // and must be refused, not wrapped.
    const Case cases[] = {
        {"1 resign\nx touch began 0 1 1\n", "line 2: \"x\" is not a frame number of 1 or more"},
        {"0 resign\n", "line 1: \"0\" is not a frame number of 1 or more"},
        {"99999999999999999999 resign\n",
         "line 1: \"99999999999999999999\" is not a frame number of 1 or more"},
        {"5\n", "line 1: no event after the frame number"},
        {"5 touch began 0 1\n", "line 1: a touch needs began|moved|stationary|ended|cancelled FINGER X Y"},
        {"5 touch lifted 0 1 1\n", "line 1: a touch needs began|moved|stationary|ended|cancelled FINGER X Y"},
        {"5 touch began -1 1 1\n", "line 1: a finger is a number from 0 to 1000"},
        {"5 touch began 0 nan 1\n", "line 1: a touch position is two numbers"},
        {"5 touch began 0 1e9 1\n", "line 1: a touch position is two numbers"},
        {"5 key down\n", "line 1: a key needs down|up and a key code or name"},
        {"5 key down 570\n", "line 1: \"570\" is not a key code or name"},
        {"5 accel 1 2\n", "line 1: a sample needs three numbers X Y Z"},
        {"5 text\n", "line 1: text needs something to type"},
        {"5 keyboard enter\n", "line 1: keyboard needs return|backspace|done|cancel"},
        {"5 controller 5 pause\n",
         "line 1: a controller is a number from 1 to 4 followed by button, axis or pause"},
        {"5 controller 1 axis lx 2\n",
         "line 1: a controller needs button NAME down|up, axis lx|ly|rx|ry VALUE (-1 to 1) or pause"},
        {"5 controller 1 button z down\n",
         "line 1: a controller needs button NAME down|up, axis lx|ly|rx|ry VALUE (-1 to 1) or pause"},
        {"5 resign now\n", "line 1: unknown event \"resign\""},
        // A NUL would end a word where it reaches a C string (x = 1 here), and the printed error.
        {"20 touch began 0 1"s + '\0' + "0 384\n",
         "line 1: \"20 touch began 0 1\\x000 384\" holds a NUL byte"},
        {"1 resign\n\0 resign\n"s, "line 2: \"\\x00 resign\" holds a NUL byte"},
        {"5 text a\0b\n"s, "line 1: \"5 text a\\x00b\" holds a NUL byte"},
        {"5 jump\x01\\\n", "line 1: unknown event \"jump\\x01\\x5c\""},
        {"5 key down " + std::string(100, 'k') + "\n",
         "line 1: \"" + std::string(80, 'k') + "...\" is not a key code or name"},
        // Played in frame order, the later line's touch would end before it began.
        {"6 touch began 0 1 1\n# x\n5 touch ended 0 1 1\n",
         "line 3: frame 5 comes after frame 6 of an earlier line"},
        // The default screen is 320x568 points; a drag may leave it a little, not by screens.
        {"5 touch began 0 900 10\n",
         "line 1: the touch at (900, 10) lies far outside the screen of 320x568 points"},
        {"5 touch moved 0 10 -300\n",
         "line 1: the touch at (10, -300) lies far outside the screen of 320x568 points"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        // The events are ignored here; a failed parse is judged by its message alone.
        ParseScript(c.text, &error);
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Just past the edge, and several events of one frame, are accepted.
    std::string error;
    // On the 320x568 screen these points lie 20 left and 32 below, then 10 right and 10 above. Two
    // lines may share frame 5, since just a lower frame than an earlier one is refused.
    EXPECT_EQ(ParseScript("5 touch moved 0 -20 600\n5 touch ended 0 330 -10\n", &error).size(), 2u) << error;
}
