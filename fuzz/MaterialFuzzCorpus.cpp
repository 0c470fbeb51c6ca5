// Writes the seed corpus of the material reader's fuzz target into a folder: the binary forms
// of small materials written by the class itself, empty and with every kind of saved value.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: MaterialFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    Vantu::Material* material = Vantu::Material::NewMaterial(4, kMemShader);
    if (!material)
        return 1;
    seeds.push_back(SerializedObjectBytes(*material));
    material->SetName("Seed");
    material->SetCustomRenderQueue(3000);
    material->SetShaderKeywords({"FIRST", "SECOND_KEYWORD"});
    VantuPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[FastPropertyName("_Cutoff")] = 0.5f;
    saved.m_Floats[FastPropertyName("_Shininess")] = 0.078125f;
    saved.m_Colors[FastPropertyName("_Color")] = MaterialColor{1, 0.5f, 0.25f, 1};
    VantuTexEnv env;
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    saved.m_TexEnvs[FastPropertyName("_MainTex")] = env;
    seeds.push_back(SerializedObjectBytes(*material));
    Object::Delete(material);

    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
