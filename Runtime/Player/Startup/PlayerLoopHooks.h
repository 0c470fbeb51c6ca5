#pragma once
// The functions through which optional modules (3D and 2D physics, navigation, legacy
// animation, the animator, UI canvases) take part in the player loop. Each module sets its
// own hooks when it is initialised and clears them when it shuts down; a null hook is
// skipped. Main thread only.

typedef void (*PlayerLoopHook)();

struct PlayerLoopHooks
{
    // 3D physics.
    PlayerLoopHook PhysicsBeforeFirstFixedStep; // rigid bodies back to their simulated poses
    PlayerLoopHook PhysicsFixedStep;            // one step, results written to transforms
    PlayerLoopHook PhysicsInterpolate;          // rigid-body poses between steps
    PlayerLoopHook PhysicsRefreshWhilePaused;   // a zero-length step while time stands still
    PlayerLoopHook ClothUpdate;                 // cloth as jobs, waited for
    // 2D physics.
    PlayerLoopHook Physics2DFixedStep;
    PlayerLoopHook Physics2DAfterFixedSteps;
    // Navigation: agents and obstacles.
    PlayerLoopHook NavigationUpdate;
    // Legacy animation; the list it samples follows the time manager's in-fixed-step state.
    PlayerLoopHook LegacyAnimationUpdate;
    // The animator: fixed-step animators with the fixed delta, per-frame ones with the frame delta.
    PlayerLoopHook AnimatorFixedUpdateFirstPass;
    PlayerLoopHook AnimatorFixedUpdateSecondPass;
    PlayerLoopHook AnimatorUpdateFirstPass;
    PlayerLoopHook AnimatorUpdateSecondPass;
    // UI canvases.
    PlayerLoopHook CanvasLayoutUpdate;       // screen-space canvases fitted to the screen
    PlayerLoopHook CanvasPrepareCameraSpace; // camera-space canvases before rendering
    PlayerLoopHook CanvasRenderOverlay;      // overlay canvases after the cameras
};

// Every hook starts null.
PlayerLoopHooks& GetPlayerLoopHooks();

inline void CallPlayerLoopHook(PlayerLoopHook hook)
{
    if (hook)
        hook();
}
