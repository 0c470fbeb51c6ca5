#pragma once
// The test platform's frame step with the scripts' passes, and its mouse: position, the three
// buttons and the wheel, set by the tests and seen by Input from the next frame on.

void RegisterManagedTestFrames();
// At the start of a frame, after the input manager's new frame: the mouse set since the last.
void ApplyManagedTestMouse();
