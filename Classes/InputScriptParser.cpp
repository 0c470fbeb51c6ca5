/*
 * Turns script text into a list of InputScriptEvent records, or stops at the first bad line with a
 * message. ParseInputScript skips blank and comment lines, counts line numbers and checks frame
 * order; ParseLine splits a line into words, picks a branch by the second word and checks word
 * count, names and ranges there. InputScriptPlayer uses the results without checking them again,
 * so its array indexes rest on the ranges kept here.
 */
#include "Classes/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Input/KeyNames.h"

namespace
{

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it, so an ERANGE left from earlier would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    // Text without digits leaves end at its start, so "abc" fails the same test as "12x". On
    // failure value stays as it was.
    if (errno == ERANGE || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ParseFloat(const std::string& text, float limit, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double parsed = strtod(text.c_str(), &end);
    // The finite test is needed beside the limit: a NaN compares false with the limit and would
    // pass. A number too large for a double, such as 1e999, becomes infinity and fails here, so
    // errno is not consulted.
    if (*end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > limit)
        return false;
    value = float(parsed);
    return true;
}

// Script text as the error shows it, in quotes: bytes outside printable ASCII (a NUL above all,
// which would end the printed line) and the backslash are escaped, and long text is shortened.
std::string Quoted(const std::string& text)
{
    constexpr size_t kShownBytes = 80;
    std::string shown = "\"";
    for (const char byte : text.substr(0, kShownBytes))
    {
        if (byte >= ' ' && byte <= '~' && byte != '\\')
            shown += byte;
        else
        {
            char escape[8];
            // Where char is signed, a byte such as 0xe9 would widen as a negative number and print
            // as ffffffe9 without the unsigned char cast.
            snprintf(escape, sizeof(escape), "\\x%02x", unsigned(static_cast<unsigned char>(byte)));
            shown += escape;
        }
    }
    return shown + (text.size() > kShownBytes ? "...\"" : "\"");
}

int IndexOf(const std::string& word, std::initializer_list<const char*> names)
{
    // Callers store the position found as a value, so the order of the names carries meaning: in
    // "up", "down" the word "down" gives 1.
    int index = 0;
    for (const char* name : names)
    {
        if (word == name)
            return index;
        ++index;
    }
    return -1;
}

// The rest of the line after `count` words and the spaces that follow them.
std::string RestAfterWords(const std::string& line, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        // Each round skips blanks, then one word. For "5 key down left ctrl" and a count of 3, at
        // ends behind "down" and the result is "left ctrl".
        at = line.find_first_not_of(" \t\v\f", at);
        at = line.find_first_of(" \t\v\f", at);
        if (at == std::string::npos)
            return std::string();
    }
    at = line.find_first_not_of(" \t\v\f", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// A finger on the screen, or dragged a little past its edge, in either orientation: the square
// of the screen's longer side with half that side around it. Anything further is a mistake in
// the script, not a touch.
bool IsNearScreen(float x, float y, std::string& problem)
{
    const Platform::Size size = Platform::Screen::Main().GetBounds().GetSize();
    const float side = std::max(size.width, size.height);
    // A screen of 320 by 480 points has side 480, so both coordinates may run from -240 to 720.
    auto near = [side](float v) { return v >= -side / 2 && v <= side * 1.5f; };
    if (near(x) && near(y))
        return true;
    char text[160];
    snprintf(text, sizeof(text), "the touch at (%g, %g) lies far outside the screen of %gx%g points", x, y,
             size.width, size.height);
    problem = text;
    return false;
}

// One line's event; false with the problem.
bool ParseLine(const std::string& line, InputScriptEvent& event, std::string& problem)
{
    // Words and text end at a NUL byte wherever they reach C strings; such a line is a mistake.
    if (line.find('\0') != std::string::npos)
        return problem = Quoted(line) + " holds a NUL byte", false;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    int64_t number = 0;
    // The comma form, used for the failures below too, stores the problem and then returns false.
    if (words.empty())
        return problem = "no frame number", false;
    if (!ParseInt(words[0], 1, INT64_MAX, number))
        return problem = Quoted(words[0]) + " is not a frame number of 1 or more", false;
    event.frame = number;
    if (words.size() < 2)
        return problem = "no event after the frame number", false;
    const std::string& kind = words[1];
    const size_t n = words.size();
    if (kind == "touch")
    {
        event.kind = InputScriptEvent::kTouch;
        // The position becomes the phase given to the touch sender, so the names stay in phase
        // order: "12 touch moved 0 160 240" has six words and gives phase 1, finger 0. Another
        // word count is refused before words[2] is read.
        event.phase = n == 6 ? IndexOf(words[2], {"began", "moved", "stationary", "ended", "cancelled"}) : -1;
        if (event.phase < 0)
            return problem = "a touch needs began|moved|stationary|ended|cancelled FINGER X Y", false;
        if (!ParseInt(words[3], 0, 1000, number))
            return problem = "a finger is a number from 0 to 1000", false;
        event.id = int32_t(number);
        if (!ParseFloat(words[4], 1e6f, event.values[0]) || !ParseFloat(words[5], 1e6f, event.values[1]))
            return problem = "a touch position is two numbers", false;
        return IsNearScreen(event.values[0], event.values[1], problem);
    }
    if (kind == "key")
    {
        event.kind = InputScriptEvent::kKey;
        // A key name may hold spaces, as in "left ctrl", so there is no upper word count.
        event.phase = n >= 4 ? IndexOf(words[2], {"up", "down"}) : -1;
        if (event.phase < 0)
            return problem = "a key needs down|up and a key code or name", false;
        const std::string name = RestAfterWords(line, 3);
        // A number in range is taken as a code before the names are tried; one out of range, 0
        // included, is looked up as a name, where a result of 0 means not found.
        if (ParseInt(name, 1, kKeyCodeCount - 1, number))
            event.id = int32_t(number);
        else if ((event.id = KeyNameToCode(name)) == 0)
            return problem = Quoted(name) + " is not a key code or name", false;
        return true;
    }
    if (kind == "accel")
    {
        event.kind = InputScriptEvent::kAcceleration;
        for (int i = 0; i < 3; ++i)
            if (n != 5 || !ParseFloat(words[size_t(2 + i)], 1000.0f, event.values[i]))
                return problem = "a sample needs three numbers X Y Z", false;
        return true;
    }
    if (kind == "text")
    {
        event.kind = InputScriptEvent::kText;
        // Taken from the line rather than from the words, so that double and trailing spaces are
        // typed too.
        event.element = RestAfterWords(line, 2);
        if (event.element.empty())
            return problem = "text needs something to type", false;
        return true;
    }
    if (kind == "keyboard")
    {
        event.kind = InputScriptEvent::kKeyboard;
        if (n != 3 || IndexOf(words[2], {"return", "backspace", "done", "cancel"}) < 0)
            return problem = "keyboard needs return|backspace|done|cancel", false;
        event.element = words[2];
        return true;
    }
    if (kind == "controller")
    {
        // The number less one becomes a slot index in the player. The message spells out the
        // limit, so it has to change together with the constant.
        if (n < 4 || !ParseInt(words[2], 1, kInputScriptControllerCount, number))
            return problem = "a controller is a number from 1 to 4 followed by button, axis or pause", false;
        event.id = int32_t(number);
        if (words[3] == "pause" && n == 4)
        {
            event.kind = InputScriptEvent::kControllerPause;
            return true;
        }
        // The phase is set inside the condition, 0 for up and 1 for down; a failed match leaves -1
        // there, but then the line is refused. The names must match those of ButtonOf in the
        // player, which gives null for others.
        if (words[3] == "button" && n == 6 &&
            IndexOf(words[4], {"a", "b", "x", "y", "up", "down", "left", "right", "l1", "r1", "l2", "r2"}) >=
                0 &&
            (event.phase = IndexOf(words[5], {"up", "down"})) >= 0)
        {
            event.kind = InputScriptEvent::kControllerButton;
            event.element = words[4];
            return true;
        }
        // The player reads an axis name letter by letter, the first for the stick and the second
        // for the axis, so only these four may pass.
        if (words[3] == "axis" && n == 6 && IndexOf(words[4], {"lx", "ly", "rx", "ry"}) >= 0 &&
            ParseFloat(words[5], 1.0f, event.values[0]))
        {
            event.kind = InputScriptEvent::kControllerAxis;
            event.element = words[4];
            return true;
        }
        return problem = "a controller needs button NAME down|up, axis lx|ly|rx|ry VALUE (-1 to 1) or pause",
               false;
    }
    // Extra words give -1 as well, so "9 resign now" is refused.
    const int lifecycle =
        n == 2 ? IndexOf(kind, {"resign", "active", "background", "foreground", "memory-warning"}) : -1;
    if (lifecycle < 0)
        return problem = "unknown event " + Quoted(kind), false;
    event.kind = InputScriptEvent::kLifecycle;
    // Kept in the order of the names above, so "background" at index 2 picks the third entry.
    // Install casts the stored number back to the event type.
    const Platform::ApplicationEvent events[] = {
        Platform::kApplicationWillResignActive, Platform::kApplicationDidBecomeActive,
        Platform::kApplicationDidEnterBackground, Platform::kApplicationWillEnterForeground,
        Platform::kApplicationDidReceiveMemoryWarning};
    event.phase = events[lifecycle];
    return true;
}

} // namespace

// Appends to events without clearing it; after a failure the events of the lines before the bad
// one are still there.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& events, std::string& error)
{
    // Key names are read before the engine starts; the input manager's class finds the tables made.
    InitializeKeyNames();
    std::istringstream in(text);
    std::string line;
    int64_t previousFrame = 0;
    // Skipped lines are counted too, so the number in an error is the line's place in the text.
    for (int number = 1; std::getline(in, line); ++number)
    {
        // Lines ended by CR LF keep the CR after getline, and it would become part of a key name
        // or typed text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t\v\f");
        if (first == std::string::npos || line[first] == '#')
            continue;
        InputScriptEvent event;
        event.lineNumber = number;
        std::string problem;
        if (!ParseLine(line.substr(first), event, problem))
        {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        // Lines run in frame order: an event written after a later frame's would run before it
        // (a touch ended before it began, which never ends).
        if (event.frame < previousFrame)
        {
            error = "line " + std::to_string(number) + ": frame " + std::to_string(event.frame) +
                    " comes after frame " + std::to_string(previousFrame) + " of an earlier line";
            return false;
        }
        previousFrame = event.frame;
        events.push_back(event);
    }
    return true;
}
