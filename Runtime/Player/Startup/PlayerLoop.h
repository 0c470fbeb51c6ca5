#pragma once
// One frame of the engine. The platform layer calls PlayerLoop once per display refresh while
// the player runs: it advances time, integrates loaded content, runs the fixed steps, the
// script updates, animation, particles and audio, delivers queued messages, renders and
// presents, and resets the per-frame input state. Optional modules take part through the hooks
// of PlayerLoopHooks; subsystems the player does not contain are reached through their
// interfaces, whose defaults do nothing. Main thread only.
#include <cstdint>

#include "Runtime/Player/Startup/PlayerFrameStats.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

// Called twice a frame by the loop when given: after the particle update and after the
// second script update list.
class PlayerLoopHookObject
{
  public:
    virtual ~PlayerLoopHookObject() = default;
    virtual void Run() = 0;
};

// False only when the frame was skipped because the graphics device is lost. A call from
// inside a running frame reports an error and returns true without doing anything.
bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHookObject* hookObject);

// The rendering step: cameras, overlay canvases, the GUI repaint; leaves the frame pending its
// present unless presentAfterwards.
void RenderFrame(bool presentAfterwards);
// Presents through the device, clears frame-pending-present and zeroes the frame record.
void PlayerPresentFrame();
// Presents when the device presents at the end of the frame, or when nothing has been
// presented since the last screen change; then notes that a present happened.
void PresentFrameIfNeeded(bool presentsAtEndOfFrame);
// Tells the screen manager whether the input manager's mouse position lies on the screen.
void UpdateMouseInsideScreen();

// The loop flags.
bool IsInPlayerLoop();
bool IsFramePendingPresent();
bool HasPresentedSinceScreenChange();

// Counts the frames the loop has completed; caches (font characters, text generators) mark
// what they used with it.
int32_t GetPlayerFrameCounter();

// The web-download step of every frame; the web-file code installs it, null skips the step.
void SetUpdateWebFileDownloadsFunction(PlayerLoopHook update);
