// Writes the seed corpus of the camera readers' fuzz target into a folder: a class byte (0
// camera, 1 graphics settings, 2 scene settings) and the binary form the class itself writes,
// with defaults and with every field away from its default.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: CameraFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    Object* object = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 1;
    object->Reset();
    Camera& camera = *static_cast<Camera*>(object);
    seeds.push_back(KindSeed(0, camera));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(3);
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    camera.SetClearFlags(kCameraClearDepthOnly);
    camera.SetDepth(2);
    camera.SetCullingMask(0xFF00);
    camera.SetHDR(true);
    seeds.push_back(KindSeed(0, camera));
    Object::Delete(object);

    object = Object::Produce(ClassID_GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 1;
    static_cast<GraphicsSettings*>(object)->SetAlwaysIncludedShaders({PPtr<Shader>(0), PPtr<Shader>(0)});
    seeds.push_back(KindSeed(1, *object));
    Object::Delete(object);

    object = Object::Produce(ClassID_SceneSettings, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 1;
    seeds.push_back(KindSeed(2, *object));
    Object::Delete(object);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
