#pragma once
// The scripting host's side of the audio components' script calls: script filters of script
// components, "OnAudioFilterRead" and the PCM callbacks of script-made clips, run on the kit's
// threads attached to the runtime for each call. Installed when the audio bindings load.
void InstallAudioScriptCallbacks();
