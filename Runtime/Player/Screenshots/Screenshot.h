#pragma once
// Screenshots requested by scripts. A request is only recorded; at the end of the next
// rendered frame the platform layer calls CaptureRequestedScreenshot, which reads the frame
// back (rendering it n x n times with sub-pixel offsets for a super-size factor n >= 2) and
// hands the image to a writer thread that stores it as PNG. Requests and captures run on the
// main thread; at most one write runs at a time.
#include <string>

constexpr int kMaxScreenshotSuperSize = 16;

// The documents folder joined with the file name becomes the pending path, replacing any
// earlier request. The factor is clamped to 0..16.
void RequestScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotRequested();
// Does nothing without a pending request; clears it either way.
void CaptureRequestedScreenshot();
// Waits until the writer thread has finished.
void WaitForScreenshotWriter();

// The pending request, for the platform layer and tests; "" and 0 when none is pending.
const std::string& GetRequestedScreenshotPath();
int GetRequestedScreenshotSuperSize();
