#pragma once
// The pool of extra kit scenes that simulate skinned cloth, balanced by particle count and
// stepped once a frame (after the late update) as one job per scene on the job scheduler's
// workers, joined before the frame goes on. A job touches only its own scene, its cloths and
// their skinned-cloth components' write-back; the gravity and the smoothed frame time it reads
// are written before the jobs start. The pool is sized once (1 slot on a single processor, else
// 4 per processor, at most 32); slots are filled on demand and emptied when a scene holds no
// cloth at the start of a frame. Main thread only, the jobs aside.
#include <cstddef>

#include "Runtime/Physics/KitConversions.h"

// The scene a new skinned cloth goes into: the first empty slot gets a new scene, a scene
// without cloths is taken at once, otherwise the least loaded one (the first on a tie). Null
// when the pool has no slot.
Kit::Scene* FindLeastLoadedClothScene();
// The player-loop work: starts one job per scene that holds cloths, then waits for them.
void StartClothScenes();
void FinishClothScenes();
// Scenes alive in the pool.
size_t GetClothSceneCount();
float GetSmoothedClothFrameTime();

// Sets and clears the player-loop hook; removing releases every pooled scene.
void InstallClothScenePool();
void RemoveClothScenePool();
