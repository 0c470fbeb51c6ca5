#pragma once
// The pool of extra kit scenes that simulate skinned cloth, balanced by particle count and
// stepped once a frame (after the late update) as one job per scene on the job scheduler's
// workers, joined before the frame goes on. A job touches only its own scene, its cloths and
// their skinned-cloth components' write-back; the gravity and the smoothed frame time it reads
// are written before the jobs start. The slots live beside the physics manager's class (the
// manager's FindLeastLoadedClothScene, StartClothScenes and FinishClothScenes work on them); the
// pool is sized when the scenes are made (1 slot on a single processor, else 4 per processor,
// at most 32); slots are filled on demand and emptied when a scene holds no cloth at the start
// of a frame. Main thread only, the jobs aside.
#include <cstddef>
#include <vector>

#include "Runtime/Physics/KitConversions.h"

// The slots, in order; an empty slot is null.
std::vector<Kit::Scene*>& GetClothScenePool();
// Releases every pooled scene and sizes the pool anew, every slot empty.
void ResetClothScenePool();
// Releases every pooled scene; the slots stay, empty.
void ReleaseClothScenes();
// Releases the pooled scenes that hold no cloth and empties every slot; answers the scenes
// that still hold cloths, in slot order.
std::vector<Kit::Scene*> TakeBusyClothScenes();
// Puts scenes taken out of the pool back into its first empty slots.
void ReturnClothScenes(const std::vector<Kit::Scene*>& scenes);
// Scenes alive in the pool.
size_t GetClothSceneCount();

// Sets and clears the player-loop hook (the hook steps the pool of the manager in slot 9);
// removing releases every pooled scene.
void InstallClothScenePool();
void RemoveClothScenePool();
