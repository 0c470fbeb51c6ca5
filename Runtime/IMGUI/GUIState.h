#pragma once
// The state the GUI code of the running behaviour reads and changes: the current event, the
// colours and flags, keyboard and hot control, control IDs, tooltips, named controls, the
// window list and the clip stack. One process-wide instance, created with the GUI manager.
// Main thread only; no locks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/IMGUI/GUIClipStack.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/UTF16String.h"

struct GUIWindowList;
struct GUIWindow;

// How a control takes part in keyboard focus.
enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

enum GUIEventType : int32_t
{
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUILayout = 8,
};

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t controlID = 0;
    bool keyboardFocusable = false;
    Rectf rect{-1, -1, -1, -1};
};

// The tab search state and the control-ID table of one behaviour or window.
struct ObjectGUIState
{
    int32_t tabSearch = 1; // 1 looking for the focused control, 2 seen, 3 the one after seen
    int32_t firstKeyControl = -1, lastKeyControl = -1, previousKeyControl = -1, nextKeyControl = -1;
    bool hasKeyboardControl = false;
    std::vector<ControlIDEntry> entries;
    int32_t cursor = 0;

    void ResetForPass();
};

struct NamedControlEntry
{
    int32_t controlID = 0;
    int32_t windowID = -1; // -1: outside any window
};

struct GUIControlIDs
{
    int32_t nextPermanentID = 1;
    int32_t hotControl = 0;
    bool allowHover = true;
};

class GUIState
{
  public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginBehaviourGUI(ObjectGUIState& controlState);
    void EndBehaviourGUI();
    // Makes the managed master event current, then copies the event into the current one.
    void SetEvent(const InputEvent& event);
    InputEvent& GetEvent() { return *currentEvent; }

    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf& rect, bool hasRect);
    int32_t GetFilteredEventType(const InputEvent& event) const;
    int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID) const;

    void SetNextControlName(const char* name);
    std::string GetNameOfFocusedControl() const;
    void FocusControl(const char* name);

    // Null when none is set or the text is empty.
    void SetTooltip(const UTF16String& text);
    const UTF16String* GetTooltip() const;
    const UTF16String* GetMouseTooltip() const;
    void SetMouseTooltip(const UTF16String& text);
    void SetKeyboardTooltip(const UTF16String& text);

    bool HasModalWindow() const;

    int32_t keyboardControl = 0;
    std::unique_ptr<std::map<std::string, NamedControlEntry>> namedControls;
    GUIWindowList* windows = nullptr; // owned while it is with the state
    ColorRGBAf color{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1}, contentColor{1, 1, 1, 1};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t showKeyboardFocus = 1;
    std::unique_ptr<std::string> nextControlName;
    std::unique_ptr<UTF16String> mouseTooltip, keyboardTooltip;
    ObjectGUIState* currentControlState = nullptr;
    GUIClipStack clipStack;
    int32_t mouseUsed = 0;
    GUIControlIDs controlIDs;
    InputEvent* currentEvent = nullptr;
    int32_t guiDepth = 0;

  private:
    InputEvent m_OwnEvent;
};

// Null before the GUI manager is created and after it is destroyed.
GUIState* GetGUIStatePtr();
GUIState& GetGUIState();
void CreateGUIState();
void DestroyGUIState();

// The managed "Event.Internal_MakeMasterEventCurrent" the state calls before each event; the
// scripting side installs it. Null calls nothing.
void SetGUIMakeMasterEventCurrent(void (*call)());

// The new keyboard control after a Tab among the candidates.
int32_t CycleKeyboardFocus(const std::vector<ObjectGUIState*>& candidates, bool forward);
