#pragma once
// The platform layer's game centre behind the scripts' game-centre classes: the local player,
// player lists, achievements and leaderboards of this folder over the game kit, and the
// platform's achievements and leaderboard screens. Installed with the other script services.
#include <cstdint>
#include <string>

void InstallScriptGameCenter();
void RemoveScriptGameCenter();
