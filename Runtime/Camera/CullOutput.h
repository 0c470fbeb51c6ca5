#pragma once
// One camera's cull result for one frame. Until the scene renderer registry and culling fill
// it with visible renderers, it records only that the camera was culled.
struct CullOutput
{
    // Set by Camera::Cull; a camera renders only an output that was culled.
    bool culled = false;
};
