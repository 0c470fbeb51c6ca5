#pragma once
// Audio clips in the content sources. An object of class AudioClip may carry, beside its fields,
//   "tone": {"frequency": 440, "seconds": 0.5, "rate": 22050, "amplitude": 0.5}
// and the builder makes its audio data: a mono 16-bit WAV file of that sine tone (the rate and
// amplitude may be left out: 22050 and 0.5), so that no sound file is kept in the sources.
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

class AudioClip;

constexpr const char* kAudioToneMember = "tone";

// Sets the clip's "m_AudioData" and its type (WAV); false with a message naming the problem.
bool ExpandAudioTone(const Json& tone, Json& fields, std::string& error);

// Decodes the built clip's audio data with the kit the player plays it with, whole, whatever its
// load mode: false with the problem when the player could not play it (no data, a format the
// kit does not decode, bytes that are no sound).
bool CheckAudioClipDecodes(const AudioClip& clip, std::string& error);
