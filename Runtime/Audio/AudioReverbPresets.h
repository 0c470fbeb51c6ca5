#pragma once
// The 27 reverb presets shared by reverb zones and the reverb filter. Row 0 turns reverb off.
#include "Platform/Audio/AudioKit.h"

constexpr int kReverbPresetCount = 27;
const Platform::AudioKit::ReverbProperties& GetReverbPreset(int preset);
