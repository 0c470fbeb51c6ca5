#pragma once
// A record of what a run sounded like: while recording, the kit mixes into memory (its manual
// output) exactly as much sound per frame as the frame's time, and the mix is written as a
// 16-bit stereo WAV file at the end. The player's screenshot runs record beside their pictures.
#include <string>

class AudioManager;

// Before the audio manager starts: the kit's systems use the manual output from now on.
void StartAudioMixRecording(const std::string& path);
bool IsAudioMixRecording();
// Mixes the frame's share of sound (the time manager's frame time) into the record.
void RecordAudioMix(AudioManager& manager);
// Writes the file and stops recording; false with a line on standard error when it cannot be
// written. True when nothing was recorded.
bool FinishAudioMixRecording();
