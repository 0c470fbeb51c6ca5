// Writes the seed corpus of the light reader's fuzz target into a folder: the binary form the
// light itself writes, with its defaults and as a spot, a directional and an important light.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: LightFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    Object* object = Object::Produce(ClassID_Light, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 1;
    object->Reset();
    Light& light = *static_cast<Light*>(object);
    std::vector<std::string> seeds;
    seeds.push_back(SerializedObjectBytes(light));
    light.SetType(kLightSpot);
    light.SetSpotAngle(60);
    light.SetRange(3);
    seeds.push_back(SerializedObjectBytes(light));
    light.SetType(kLightDirectional);
    light.GetShadows().m_Type = 1;
    light.SetRenderMode(kLightRenderImportant);
    light.SetCullingMask(0x00FF);
    seeds.push_back(SerializedObjectBytes(light));
    Object::Delete(object);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
