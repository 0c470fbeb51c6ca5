// Clip curve sampling: streamed keys through the key cache (forward once, back from the start),
// dense frames with the unclamped fraction, constants, one curve by index, and the damaged
// streams, dense parts and curve counts that must not be read or written past.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/ClipEvaluation.h"

using namespace gaitrix;
using namespace clip_test;

namespace
{
struct ClipEvaluationTests : ::testing::Test
{
    memory::GaitrixAllocator allocator{kMemAnimation};
    std::vector<ClipMemory*> memories;

    ~ClipEvaluationTests() override
    {
        for (ClipMemory* memory : memories)
            DestroyClipMemory(memory, allocator);
    }

    static uint32_t TotalCurves(const Clip& clip)
    {
        return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount +
               clip.m_ConstantClip.dataSize;
    }

    ClipMemory& NewMemory(const Clip& clip, uint32_t curveCount)
    {
        memories.push_back(CreateClipMemory(clip, curveCount, allocator));
        return *memories.back();
    }

    // The values of all curves at the time, with a guard after them that must stay untouched.
    std::vector<float> Evaluate(const Clip& clip, ClipMemory& memory, float time)
    {
        std::vector<float> values(memory.m_CurveCount + 1, 12345.0f);
        EvaluateClip(clip, time, memory, values.data());
        EXPECT_EQ(values.back(), 12345.0f) << "written past the curve count";
        values.pop_back();
        return values;
    }
};

// Five streamed curves (one vector group of four and one more), keys at 0, 1 and 2 s.
//   curve 0: from 0 s 1 + 2t, from 1 s 3 + dt³
//   curve 1: from 0 s 5, from 1 s -2 + dt²
//   curves 2 to 4: from 0 s the constants 7, 8, 9; curve 4 from 2 s 4 - dt
void MakeStream(Clip& clip)
{
    EncodeStream(clip, 5,
                 {{0, {{0, 0, 0, 2, 1}, {1, 0, 0, 0, 5}, {2, 0, 0, 0, 7}, {3, 0, 0, 0, 8}, {4, 0, 0, 0, 9}}},
                  {1, {{0, 1, 0, 0, 3}, {1, 0, 1, 0, -2}}},
                  {2, {{4, 0, 0, -1, 4}}}});
}

TEST_F(ClipEvaluationTests, StreamedCurvesAtTimes)
{
    Clip clip;
    MakeStream(clip);
    struct Case
    {
        float time;
        std::vector<float> expected;
    } cases[] = {
        {0.5f, {2, 5, 7, 8, 9}},
        {1.0f, {3, -2, 7, 8, 9}}, // a key at the time gives its d
        {1.5f, {3.125f, -1.75f, 7, 8, 9}},
        {2.5f, {6.375f, 0.25f, 7, 8, 3.5f}},
    };
    for (const Case& c : cases)
    {
        ClipMemory& memory = NewMemory(clip, 5);
        EXPECT_EQ(Evaluate(clip, memory, c.time), c.expected) << c.time;
    }
}

TEST_F(ClipEvaluationTests, ForwardReadsEachFrameOnceAndBackwardRescans)
{
    Clip clip;
    MakeStream(clip);
    ClipMemory& memory = NewMemory(clip, 5);
    EXPECT_EQ(memory.m_LastTime, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(memory.m_Cursor, 0u);

    const std::vector<float> at1 = Evaluate(clip, memory, 1.0f);
    EXPECT_EQ(memory.m_Cursor, 4u * (2 + 5 * 5 + 2 + 2 * 5)); // the first two frames
    // The same time again reads nothing: even a stream gone bad gives the same values.
    Clip damaged;
    MakeStream(damaged);
    for (uint32_t w = 0; w < damaged.m_StreamedClip.dataSize; ++w)
        damaged.m_StreamedClip.data.Get()[w] = 0xFFFFFFFF;
    EXPECT_EQ(Evaluate(damaged, memory, 1.0f), at1);

    // Back to 0.5 s: the same values as a first evaluation there.
    EXPECT_EQ(Evaluate(clip, memory, 0.5f), (std::vector<float>{2, 5, 7, 8, 9}));
    EXPECT_EQ(memory.m_Cursor, 4u * (2 + 5 * 5));
    EXPECT_EQ(memory.m_LastTime, 0.5f);
}

TEST_F(ClipEvaluationTests, CurvesBeforeTheirFirstKeyReadZero)
{
    Clip clip;
    // The stream starts late: nothing is known before 0.5 s.
    EncodeStream(clip, 2, {{0.5f, {{0, 0, 0, 0, 4}, {1, 0, 0, 0, 6}}}});
    ClipMemory& memory = NewMemory(clip, 2);
    EXPECT_EQ(Evaluate(clip, memory, 0.2f), (std::vector<float>{0, 0}));
    EXPECT_EQ(Evaluate(clip, memory, 1.0f), (std::vector<float>{4, 6}));
    // Played back past the start: the keys of the later frame are forgotten.
    EXPECT_EQ(Evaluate(clip, memory, -0.1f), (std::vector<float>{0, 0}));
    EXPECT_EQ(EvaluateClipCurve(clip, 0.0f, memory, 1), 0.0f);
}

TEST_F(ClipEvaluationTests, DenseFramesWithTheUnclampedFraction)
{
    Clip clip;
    // Ten frames at 30 frames per second from 0: curve 0 is 10 + k², curve 1 is -k.
    std::vector<std::vector<float>> samples;
    for (int k = 0; k < 10; ++k)
        samples.push_back({10.0f + float(k * k), -float(k)});
    SetDense(clip, 30, 0, samples);
    struct Case
    {
        float time;
        float first, second;
    } cases[] = {
        {1.0f / 60, 10.5f, -0.5f}, // halfway between frames 0 and 1
        {10.0f, 91, -9},           // past the end: the last frame
        {-1.0f / 60, 9.5f, 0.5f},  // within a frame before the start: extrapolated from 0 and 1
        {-5.0f, 10, 0},            // further before: the first frame
        {0.25f, 66.5f, -7.5f},     // frame 7.5: 59 + 0.5 · 15
    };
    ClipMemory& memory = NewMemory(clip, 2);
    for (const Case& c : cases)
    {
        const std::vector<float> values = Evaluate(clip, memory, c.time);
        EXPECT_NEAR(values[0], c.first, 1e-4f) << c.time;
        EXPECT_NEAR(values[1], c.second, 1e-4f) << c.time;
        EXPECT_NEAR(EvaluateClipCurve(clip, c.time, memory, 1), c.second, 1e-4f) << c.time;
    }
}

TEST_F(ClipEvaluationTests, OnlyConstantsNeedNoCache)
{
    Clip clip;
    SetConstants(clip, {1.5f, -2, 3});
    ClipMemory& memory = NewMemory(clip, 3);
    EXPECT_EQ(memory.m_KeyCache, nullptr);
    EXPECT_EQ(memory.m_ConstantCount, 3u);
    EXPECT_EQ(Evaluate(clip, memory, 0.7f), (std::vector<float>{1.5f, -2, 3}));
}

TEST_F(ClipEvaluationTests, OneCurveByIndexAcrossTheThreeParts)
{
    Clip clip;
    MakeStream(clip);
    SetDense(clip, 1, 1, {{100, 200}, {110, 220}}); // frame 0.5 at 1.5 s
    SetConstants(clip, {0.25f, 0.75f});
    ClipMemory& memory = NewMemory(clip, TotalCurves(clip));
    struct Case
    {
        int32_t index;
        float expected;
    } cases[] = {{0, 3.125f}, {4, 9}, {5, 105}, {6, 210}, {7, 0.25f}, {8, 0.75f}, {9, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, 1.5f, memory, c.index), c.expected) << c.index;
    EXPECT_EQ(Evaluate(clip, memory, 1.5f),
              (std::vector<float>{3.125f, -1.75f, 7, 8, 9, 105, 210, 0.25f, 0.75f}));
}

TEST_F(ClipEvaluationTests, DamagedKeyStreamsAreReadOnlyWithinTheirData)
{
    struct Case
    {
        const char* name;
        std::vector<Frame> frames;
        uint32_t extraCount; // added to the last frame's key count
        size_t cut;          // words dropped from the end
        std::vector<float> expected;
    } cases[] = {
        {"key count past the end", {{0, {{0, 0, 0, 0, 1}}}, {0.5f, {{1, 0, 0, 0, 2}}}}, 1000000, 0, {1, 0}},
        {"stream cut inside a key", {{0, {{0, 0, 0, 0, 1}}}, {0.5f, {{1, 0, 0, 0, 2}}}}, 0, 2, {1, 0}},
        {"stream cut inside a header", {{0, {{0, 0, 0, 0, 1}}}, {0.5f, {{1, 0, 0, 0, 2}}}}, 0, 6, {1, 0}},
        {"curve index past the streamed count", {{0, {{7, 0, 0, 0, 5}, {1, 0, 0, 0, 3}}}}, 0, 0, {0, 3}},
    };
    for (const Case& c : cases)
    {
        Clip clip;
        EncodeStream(clip, 2, c.frames);
        uint32_t* data = clip.m_StreamedClip.data.Get();
        uint32_t& size = clip.m_StreamedClip.dataSize;
        if (c.extraCount)
            data[size - 1 - 5 * c.frames.back().keys.size()] += c.extraCount;
        size -= uint32_t(c.cut);
        ClipMemory& memory = NewMemory(clip, 2);
        EXPECT_EQ(Evaluate(clip, memory, 1.0f), c.expected) << c.name;
    }
}

TEST_F(ClipEvaluationTests, DensePartsThatCannotBeSampledReadZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int32_t frameCount;
        size_t samples;
        float rate, begin, time;
    } cases[] = {
        {"no frames", 0, 4, 30, 0, 0.5f},           {"negative frame count", -3, 4, 30, 0, 0.5f},
        {"too few samples", 3, 5, 30, 0, 0.5f},     {"rate not a number", 2, 4, nan, 0, 0.5f},
        {"infinite rate", 2, 4, infinity, 0, 0.5f}, {"time not a number", 2, 4, 30, 0, nan},
    };
    for (const Case& c : cases)
    {
        Clip clip;
        clip.m_DenseClip.m_FrameCount = c.frameCount;
        clip.m_DenseClip.m_CurveCount = 2;
        clip.m_DenseClip.m_SampleRate = c.rate;
        clip.m_DenseClip.m_BeginTime = c.begin;
        std::vector<float> samples;
        for (size_t i = 0; i < c.samples; ++i)
            samples.push_back(float(i + 1));
        SetArray(clip.m_DenseClip.m_SampleArraySize, clip.m_DenseClip.m_SampleArray, samples);
        SetConstants(clip, {5});
        ClipMemory& memory = NewMemory(clip, 3);
        EXPECT_EQ(Evaluate(clip, memory, c.time), (std::vector<float>{0, 0, 5})) << c.name;
        EXPECT_EQ(EvaluateClipCurve(clip, c.time, memory, 1), 0.0f) << c.name;
    }
    // Huge positions are clamped before they become frame numbers.
    Clip clip;
    SetDense(clip, 1e30f, 0, {{1}, {2}});
    ClipMemory& memory = NewMemory(clip, 1);
    EXPECT_EQ(Evaluate(clip, memory, 1e30f), std::vector<float>{2});
    EXPECT_EQ(Evaluate(clip, memory, -infinity), std::vector<float>{1});
}

TEST_F(ClipEvaluationTests, AMemoryForFewerCurvesWritesNoMore)
{
    Clip clip;
    MakeStream(clip);
    SetDense(clip, 10, 0, {{100, 200}});
    SetConstants(clip, {0.25f, 0.75f});
    struct Case
    {
        uint32_t curveCount;
        uint32_t constants;
        std::vector<float> expected;
    } cases[] = {
        {0, 0, {}},
        {3, 0, {2, 5, 7}},
        {6, 0, {2, 5, 7, 8, 9, 100}},
        {8, 1, {2, 5, 7, 8, 9, 100, 200, 0.25f}},
        {11, 4, {2, 5, 7, 8, 9, 100, 200, 0.25f, 0.75f, 0, 0}}, // more than the clip has
    };
    for (const Case& c : cases)
    {
        ClipMemory& memory = NewMemory(clip, c.curveCount);
        EXPECT_EQ(memory.m_ConstantCount, c.constants) << c.curveCount;
        EXPECT_EQ(Evaluate(clip, memory, 0.5f), c.expected) << c.curveCount;
    }
}

TEST_F(ClipEvaluationTests, OutputsHoldOneFloatPerCurve)
{
    ClipOutput* empty = CreateClipOutput(0, allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_Values, nullptr);
    ClipOutput* output = CreateClipOutput(3, allocator);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->m_Count, 3u);
    EXPECT_EQ(output->m_Values[2], 0.0f);
    DestroyClipOutput(empty, allocator);
    DestroyClipOutput(output, allocator);
    DestroyClipOutput(nullptr, allocator);
    DestroyClipMemory(nullptr, allocator);
}
} // namespace
