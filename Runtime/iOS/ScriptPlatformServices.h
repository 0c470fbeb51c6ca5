#pragma once
// The platform answers behind the scripts' Screen, SystemInfo, iPhone, PlayerPrefs, Input
// (touches, acceleration and the text typed in the frame), TouchScreenKeyboard, Display and
// local notifications: the screen manager, the device information and the graphics device's
// record, the preferences store, the touch table, the motion sensors, the keyboard, the display
// manager, the notification store, the game centre and the ad banners of this platform layer,
// installed into the scripting bindings' seams with the screen manager and removed with it.
void InstallScriptPlatformServices();
void RemoveScriptPlatformServices();
