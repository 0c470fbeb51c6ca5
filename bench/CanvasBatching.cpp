// A canvas of 1000 UI renderers (quads of four textures, laid out on a grid: apart, or with each
// quad overlapping its neighbours, which keeps them in hierarchy order and so in many runs):
// one element changes colour each frame and the canvas prepares again, which re-batches its
// items, against rebuilding everything each frame (collecting the renderers again, refilling
// every item and batching). Both build the merged mesh on the CPU; nothing is drawn. Reports the
// time of a frame of each, their ratio and the batches the canvas draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/UIRenderer.h"

namespace
{
constexpr int kRenderers = 1000, kColumns = 25, kMaterials = 4;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class T> T* Produce(int32_t classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

Vantu::GameObject* NewGameObject(Transform* parent)
{
    Vantu::GameObject* go = Produce<Vantu::GameObject>(ClassID_GameObject);
    go->AddComponentInternal(Produce<Transform>(ClassID_Transform));
    if (parent)
        go->GetTransform()->SetParent(parent, 0);
    return go;
}

void CanvasOfRenderers(benchmark::State& state)
{
    static const bool classesReady =
        (InitializeEngineClasses(RegisterAllClasses), CreatePersistentManager(), true);
    (void)classesReady;

    Vantu::GameObject* root = NewGameObject(nullptr);
    UI::Canvas* canvas = Produce<UI::Canvas>(ClassID_Canvas);
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    root->AddComponentInternal(canvas);
    root->Activate();
    std::vector<UI::UIRenderer*> renderers;
    for (int i = 0; i < kRenderers; ++i)
    {
        Vantu::GameObject* go = NewGameObject(root->GetTransform());
        // Cells of 24 x 24 pixels with 22-pixel quads apart, or 26-pixel ones overlapping by two.
        go->GetTransform()->SetLocalPosition(Vector3f(float(i % kColumns) * 24, float(i / kColumns) * 24, 0));
        UI::UIRenderer* renderer = Produce<UI::UIRenderer>(ClassID_UIRenderer);
        go->AddComponentInternal(renderer);
        go->Activate();
        const ColorRGBA white(255, 255, 255, 255);
        const float size = state.range(0) ? 26.0f : 22.0f;
        const UIVertex quad[4] = {{Vector3f(0, 0, 0), white, Vector2f(0, 0)},
                                  {Vector3f(0, size, 0), white, Vector2f(0, 1)},
                                  {Vector3f(size, size, 0), white, Vector2f(1, 1)},
                                  {Vector3f(size, 0, 0), white, Vector2f(1, 0)}};
        renderer->SetVertices(quad, 4);
        // The texture IDs only group the items: nothing is drawn.
        renderer->SetMaterialAndTexture(0, 1 + i % kMaterials);
        renderers.push_back(renderer);
    }
    canvas->Prepare();

    double changedTime = 0, rebuildTime = 0;
    int frames = 0;
    for (auto _ : state)
    {
        const uint8_t shade = uint8_t(frames);
        auto start = std::chrono::steady_clock::now();
        renderers[size_t(frames % kRenderers)]->SetColor(ColorRGBA(shade, 255, 255, 255));
        canvas->Prepare();
        changedTime += Seconds(start);

        start = std::chrono::steady_clock::now();
        canvas->GetBatchData().rendererListStale = true;
        canvas->Prepare();
        rebuildTime += Seconds(start);
        ++frames;
    }
    const double n = frames ? frames : 1;
    state.counters["one_changed_ms"] = 1e3 * changedTime / n;
    state.counters["rebuild_all_ms"] = 1e3 * rebuildTime / n;
    state.counters["rebuild_over_changed"] = changedTime > 0 ? rebuildTime / changedTime : 0;
    state.counters["batches"] = canvas->GetBatchResult().GetBatchCount();
    DestroyObjectChecked(root, true);
}
// Argument: 0 quads apart, 1 quads overlapping their neighbours.
BENCHMARK(CanvasOfRenderers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);
} // namespace
