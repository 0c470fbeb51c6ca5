#pragma once
// GUI windows: declared by GUI code with an ID, a rectangle, a title, a style and a managed
// window function; the functions run in the window passes that the dispatcher interleaves with
// the GUI behaviours. Routing of input to the window it concerns, painting and layout, the
// modal window, focus and order, and dragging. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

struct GUIWindow
{
    int32_t id = 0;
    ObjectGUIState controlState;
    Rectf rect;
    int32_t depth = -1; // 0 = front
    GUIContent title;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    // Pinned handles of the managed window function, skin and style; 0 = none.
    uint32_t function = 0, skin = 0, style = 0;
    // The style record the managed style points at, for the title bar; null without a style.
    const GUIStyle* nativeStyle = nullptr;
    ColorRGBAf color{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1}, contentColor{1, 1, 1, 1};
    Matrix4x4f matrix;
    int32_t enabled = 1;

    void ReleaseHandles();
};

struct GUIWindowList
{
    std::vector<GUIWindow*> windows; // sorted by depth, front first
    int32_t focusedWindowID = -1;
    bool changed = false;
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr; // not in the array

    ~GUIWindowList();
    void Sort();
    GUIWindow* Find(int32_t id) const;
};

void DestroyGUIWindowList(GUIWindowList* list);

// The declared window's description, as the managed call passes it.
struct GUIWindowDeclaration
{
    int32_t id = 0;
    Rectf clientRect;
    uint32_t function = 0, skin = 0, style = 0; // new pinned handles; the window takes them
    const GUIStyle* nativeStyle = nullptr;
    const GUIContent* title = nullptr;
    bool forceRect = false;
    bool isModal = false;
};

Rectf DoWindow(GUIState& state, const GUIWindowDeclaration& declaration);
void BeginWindows(GUIState& state, bool resetClip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
void DragWindow(GUIState& state, const Rectf& dragRect);
void FocusWindow(GUIState& state, int32_t id);
void BringWindowToFront(GUIState& state, int32_t id);
void BringWindowToBack(GUIState& state, int32_t id);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
Rectf GetWindowRect(const GUIState& state, int32_t id);
GUIWindow* FindFocusedWindow(const GUIState& state);
// Frees the handles of every window and of the modal one.
void ReleaseWindowHandles(GUIState& state);

// What runs a window's function inside its clip frame (the managed "GUI.CallWindowDelegate")
// and frees a handle; the scripting side installs them, tests put their own. Without them no
// window function runs and handles are dropped as they are.
struct GUIWindowScripting
{
    void (*callWindowFunction)(GUIWindow& window, GUIState& state) = nullptr;
    void (*releaseHandle)(uint32_t handle) = nullptr;
};
void SetGUIWindowScripting(const GUIWindowScripting& scripting);
const GUIWindowScripting& GetGUIWindowScripting();
