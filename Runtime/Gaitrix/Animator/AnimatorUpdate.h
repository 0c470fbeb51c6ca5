#pragma once
// The two update passes over a list of animators. Pass 1 advances the controllers (state
// machines, layers, clips) as jobs, then on the calling thread fires the clips' animation events
// and moves the game objects by their root motion. Pass 2 runs the human, IK and write steps,
// gives scripts their IK callback per IK layer and writes poses, values and notifications.
//
// Evaluation runs on the job scheduler's workers and touches only each animator's own blocks;
// every transform write, message and script call runs on the calling thread between the groups.
// Script callbacks run under the destroy-immediate guard, and every step after a callback skips
// animators that are no longer bound or whose game object is no longer active.
#include <cstdint>

class Animator;

// An animator in unscaled-time mode uses unscaledDeltaTime wherever the others use deltaTime.
void UpdateAnimators(Animator* const* animators, int32_t count, float deltaTime, bool pass1, bool pass2,
                     float unscaledDeltaTime);

// One animator's evaluation step (the job of pass 1): state machines, layers, the world delta
// position and the avatar root. Returns 0.
int32_t EvaluateAnimatorStep(void* animator);

// Run when an animator becomes visible while the simulation runs: the pose is brought up to date
// with the frame's delta time.
void CatchUpEvaluation(Animator& animator);
