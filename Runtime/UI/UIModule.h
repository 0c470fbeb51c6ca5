#pragma once
// The UI canvas module's start-up: registers its three classes (the UI renderer, the canvas and
// the rect transform). The canvas class's initialisation creates the canvas manager and installs
// its player-loop hooks; its cleanup removes both.
void RegisterUIModule();
