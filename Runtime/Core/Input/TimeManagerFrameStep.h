#pragma once
// The step of a clock that moves by one fixed step a frame (the player's --frame-time). While it
// is set (above 0), the frames that take a nominal step instead of measuring the clock (the
// first after a reset, a load or a pause) take that step too, so that every frame is exactly
// one step; 0 restores the nominal step.
void SetTimeManagerClockFrameStep(float frameStep);

// The seconds of the clock the time manager reads while a frame step is set (the frames' own
// clock, which starts at 0), or -1 while frames measure real time.
double GetTimeManagerFrameClock();
