#pragma once
// The platform answers behind the scripts' Screen, SystemInfo, iPhone, PlayerPrefs, Input
// (touches and acceleration) and local notifications: the screen manager, the device
// information, the preferences store, the touch table, the motion sensors and the notification
// store of this platform layer, installed into the scripting bindings' seams with the screen
// manager and removed with it. The graphics device's version and shader level are not among
// them yet: scripts read the seam's empty answers.
void InstallScriptPlatformServices();
void RemoveScriptPlatformServices();
