// Writes the seed corpus of the UI canvas classes' fuzz target into a folder: a class byte (0 rect
// transform, 1 canvas, 2 UI renderer) and the binary form the class itself writes, with defaults
// and with fields away from their defaults.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: UIFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;

    UI::RectTransform* rect = ProduceWithDefaults<UI::RectTransform>(ClassID_RectTransform);
    if (!rect)
        return 1;
    seeds.push_back(KindSeed(0, *rect));
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 1));
    rect->SetSizeDelta(Vector2f(-20, 10));
    rect->SetPivot(Vector2f(0, 1));
    rect->SetAnchoredPosition(Vector2f(3, -4));
    seeds.push_back(KindSeed(0, *rect));
    Object::Delete(rect);

    UI::Canvas* canvas = ProduceWithDefaults<UI::Canvas>(ClassID_Canvas);
    if (!canvas)
        return 1;
    seeds.push_back(KindSeed(1, *canvas));
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    canvas->SetAlpha(0.5f);
    canvas->SetNormals(true);
    canvas->SetPositionUVs(true);
    seeds.push_back(KindSeed(1, *canvas));
    Object::Delete(canvas);

    UI::UIRenderer* renderer = ProduceWithDefaults<UI::UIRenderer>(ClassID_UIRenderer);
    if (!renderer)
        return 1;
    seeds.push_back(KindSeed(2, *renderer));
    Object::Delete(renderer);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
