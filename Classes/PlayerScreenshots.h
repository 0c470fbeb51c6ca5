#pragma once
// The player's screenshots from its command line: presented frame N of the main display is
// written as a PNG file (RGBA, the top row first) just before it is presented.
#include <cstdint>
#include <string>

struct VantuRenderingSurface;

// Frames are counted from 1 by presents of the main display.
void AddPlayerScreenshot(uint64_t frame, const std::string& path);
void ClearPlayerScreenshots();
// Reads the screenshots due at that present from the surface's system framebuffer; each is
// encoded and written on a writer thread while the next frames run.
void CapturePlayerScreenshots(VantuRenderingSurface& surface, uint64_t presentNumber);
// After the run, once the writer is done: true when every screenshot was written. A screenshot that failed,
// or whose frame was never presented, has its line on standard error, so that a replay cannot pass without
// its picture. Clears the list.
bool FinishPlayerScreenshots();
// Reads the system framebuffer and writes it as PNG; false with a line on standard error.
bool WriteSurfacePNG(VantuRenderingSurface& surface, const std::string& path);
