#pragma once
// The process-local copy buffer for text (what scripts see as the system copy buffer).
// Empty at start; used on the main thread.
#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
