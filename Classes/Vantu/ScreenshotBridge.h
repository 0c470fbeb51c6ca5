#pragma once
// What screenshots need of the engine above the player, installed with the graphics device: the
// device's read-back of the current frame, the camera manager's window, cameras and the loaded
// textures, and the image codec that converts and encodes the picture. Main thread only.

void InstallScreenshotBridge();
// Restores the seams' defaults (the graphics device is going).
void RemoveScreenshotBridge();
