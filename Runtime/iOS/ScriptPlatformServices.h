#pragma once
// The platform answers behind the scripts' Screen, SystemInfo, iPhone and PlayerPrefs: the
// screen manager, the device information and the preferences store of this platform layer,
// installed into the scripting bindings' seams with the screen manager and removed with it.
// The graphics device's version and shader level are not among them: the device's capability
// record cannot be linked beside the device information yet (both define the device generation
// and memory queries), so scripts read the seam's empty answers.
void InstallScriptPlatformServices();
void RemoveScriptPlatformServices();
