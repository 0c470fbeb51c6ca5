// One frame of legacy animation: 100 Animation components, each playing a clip of 30 position
// curve components (10 child transforms, x, y and z) through its update, sampling and transform
// writes, against evaluating the same cubic Hermite segments in a plain loop into an array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int kComponents = 100;
constexpr int kChildren = 10; // three curves each
// Keys lie 0.25 s apart, so 8 of them make 7 segments and a clip of 1.75 s.
constexpr int kKeys = 8;

// Gives both sides the same repeatable data, from 0 to 1 in steps of 0.1: curve 2, key 3 gives (14
// + 9) % 11 = 1, so 0.1.
float KeyValue(int curve, int key)
{
    return float((curve * 7 + key * 3) % 11) * 0.1f;
}

struct Scene
{
    std::vector<Animation*> animations;
    double time = 0;
};

// The cast is unchecked: classID must be the ID of T. Reset runs before the object is handed out,
// so callers configure it afterwards.
template <class T> T* Produce(int32_t classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// Builds the scene on the first call and returns the same one afterwards, with its clock still
// running on. The filled animations list marks it as built, which also keeps the engine classes
// from being initialized twice.
Scene& GetScene()
{
    static Scene scene;
    if (!scene.animations.empty())
        return scene;
    InitializeEngineClasses(RegisterAllClasses);
    for (int c = 0; c < kComponents; ++c)
    {
        auto* clip = Produce<AnimationClip>(ClassID_AnimationClip);
        clip->SetName("bench");
        auto* root = Produce<Vantu::GameObject>(ClassID_GameObject);
        root->AddComponentInternal(Produce<Transform>(ClassID_Transform));
        for (int child = 0; child < kChildren; ++child)
        {
            auto* go = Produce<Vantu::GameObject>(ClassID_GameObject);
            // The child's name doubles as the path given to SetCurve below, which ties each curve
            // to its transform.
            const std::string name = "c" + std::to_string(child);
            go->SetName(name.c_str());
            go->AddComponentInternal(Produce<Transform>(ClassID_Transform));
            go->GetTransform()->SetParent(root->GetTransform());
            for (int axis = 0; axis < 3; ++axis)
            {
                AnimationCurve curve;
                for (int k = 0; k < kKeys; ++k)
                {
                    // Curves are numbered 0 to 29 within a clip, child 2's y being 2 * 3 + 1 = 7.
                    // GetPlain numbers its curves the same way.
                    Keyframe key(float(k) * 0.25f, KeyValue(child * 3 + axis, k));
                    key.inSlope = key.outSlope = 0.5f;
                    curve.AddKey(key);
                }
                const char* property[3] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"};
                clip->SetCurve(name, ClassID_Transform, 0, property[axis], &curve);
            }
        }
        auto* animation = Produce<Animation>(ClassID_Animation);
        animation->SetPlayAutomatically(false);
        animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        root->AddComponentInternal(animation);
        root->Activate();
        // Looping keeps the clip producing samples however many frames the benchmark runs;
        // PlainFrame wraps its time to match.
        animation->SetWrapMode(AnimationState::kWrapLoop);
        animation->Play("bench", Animation::kStopSameLayer);
        scene.animations.push_back(animation);
    }
    return scene;
}

void AnimationFrame(Scene& scene)
{
    // UpdateAnimation receives the running total, not the step. At 60 frames a second the 1.75 s
    // clip repeats every 105 frames.
    scene.time += 1.0 / 60.0;
    for (Animation* animation : scene.animations)
        animation->UpdateAnimation(scene.time);
}

// The same segments as a plain loop: the segment found by a linear search of the key times,
// the cubic Hermite evaluated from its two keys, the result stored.
struct PlainCurves
{
    std::vector<float> values; // per curve kKeys values; every slope is 0.5
    std::vector<float> out;
    double time = 0;
};

PlainCurves& GetPlain()
{
    static PlainCurves plain;
    if (!plain.values.empty())
        return plain;
    const int curves = kComponents * kChildren * 3;
    plain.out.resize(size_t(curves));
    // Values are stored curve by curve, kKeys in a row, as PlainFrame indexes them. The modulo
    // repeats the clip's 30 curves for each of the 100 components.
    for (int c = 0; c < curves; ++c)
        for (int k = 0; k < kKeys; ++k)
            plain.values.push_back(KeyValue(c % (kChildren * 3), k));
    return plain;
}

void PlainFrame(PlainCurves& plain)
{
    plain.time += 1.0 / 60.0;
    const float length = (kKeys - 1) * 0.25f;
    // Wraps the clock into the clip: at 2.0 s, one whole length is taken off and t is 0.25.
    const float t = float(plain.time - length * std::floor(plain.time / length));
    const size_t curves = plain.out.size();
    for (size_t c = 0; c < curves; ++c)
    {
        const float* keys = &plain.values[c * kKeys];
        int segment = 0;
        // For t = 0.6 the search passes 0.25 and 0.5 and stops at segment 2, where u is 0.4. The
        // bound stops it at segment 6, so keys[segment + 1] stays inside the curve even if t
        // rounds up to the full length.
        while (segment < kKeys - 2 && float(segment + 1) * 0.25f <= t)
            ++segment;
        const float dx = 0.25f, u = (t - float(segment) * dx) / dx;
        // Hermite weights: at u = 0 only h00 is 1 and the result is the left key, at u = 1 only
        // h01 is and it is the right one. The slopes are per second, hence their factor dx.
        const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
        const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
        plain.out[c] = h00 * keys[segment] + h10 * dx * 0.5f + h01 * keys[segment + 1] + h11 * dx * 0.5f;
    }
    benchmark::DoNotOptimize(plain.out.data());
}

void LegacyAnimation(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        AnimationFrame(scene);
    // One item is one curve evaluated, 3000 per frame, the same count as in PlainHermite, so the
    // two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kComponents * kChildren * 3);
}
BENCHMARK(LegacyAnimation)->Name("AnimationSampling/Components");

void PlainHermite(benchmark::State& state)
{
    PlainCurves& plain = GetPlain();
    for (auto _ : state)
        PlainFrame(plain);
    state.SetItemsProcessed(state.iterations() * kComponents * kChildren * 3);
}
BENCHMARK(PlainHermite)->Name("AnimationSampling/PlainHermiteLoop");

// Both sides in the same run, so the ratio does not depend on the machine's load between runs.
void AnimationSamplingRatio(benchmark::State& state)
{
    Scene& scene = GetScene();
    PlainCurves& plain = GetPlain();
    double components = 0, loop = 0;
    for (auto _ : state)
    {
        // Batches of 20 frames make each timed span long against the clock reads, and alternating
        // the sides spreads any disturbance over both. Building the scene and the arrays stays
        // outside the timing.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            AnimationFrame(scene);
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            PlainFrame(plain);
        auto end = std::chrono::steady_clock::now();
        components += std::chrono::duration<double>(middle - start).count();
        loop += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["components_over_plain_loop"] = components / loop;
}
BENCHMARK(AnimationSamplingRatio)->Name("AnimationSampling/Ratio");
} // namespace
