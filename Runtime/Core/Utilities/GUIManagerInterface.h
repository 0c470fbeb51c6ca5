#pragma once
// What the player loop needs of the text and immediate-mode GUI code once a frame: the
// release of cached generated texts unused for more than 5 frames, the dispatch of the queued
// input events (every one but mouse moves, the last one kept as the current event), whether
// the GUI used the mouse, and the repaint after the cameras. The GUI code installs its
// implementation; until then the default has no GUI: nothing is dispatched or drawn and the
// mouse is never used.
class GUIManagerInterface
{
  public:
    virtual ~GUIManagerInterface() = default;
    virtual void GarbageCollectTextMeshes() {}
    virtual void ProcessQueuedInputEvents() {}
    virtual bool GetMouseUsed() { return false; }
    virtual void Repaint() {}
};

// Never null.
GUIManagerInterface& GetGUIManagerInterface();
// Null restores the default.
void SetGUIManagerInterface(GUIManagerInterface* implementation);
