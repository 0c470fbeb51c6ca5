#pragma once
// What the player loop and the GUI need of the platform layer's screen manager: the screen size
// in pixels, where to put whether the mouse is inside the screen, whether the cursor is locked,
// and the resolution change a script may have asked for, applied between frames. The platform
// layer installs its implementation; until then the default is a screen of size 0 that never
// changes.
class ScreenManagerInterface
{
  public:
    virtual ~ScreenManagerInterface() = default;
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    virtual void SetMouseInsideScreen(bool inside) {}
    // A locked cursor has no position the GUI may hit-test against.
    virtual bool GetLockCursor() const { return false; }
    // Applies a pending resolution change; true when one was applied.
    virtual bool ApplyPendingResolutionChange() { return false; }
    // Frames drawn once per eye.
    virtual bool IsStereoscopic3D() { return false; }
};

// Never null.
ScreenManagerInterface& GetScreenManagerInterface();
// Null restores the default.
void SetScreenManagerInterface(ScreenManagerInterface* implementation);
