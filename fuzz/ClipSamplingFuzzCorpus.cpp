// Writes the seed corpus of the clip sampling fuzz target: small clips in its input layout, a
// key stream of two frames over three curves, a dense part of four frames, constants and bound
// motion channels, each followed by a few times forward, back and past the end.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ClipSamplingInput.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"

namespace
{
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

std::string Seed(bool stream, bool dense, bool loop, std::initializer_list<float> times)
{
    clip_fuzz::Writer out;
    out.Word(stream ? 3 : 0);
    // Frame f at f / 2 s: curve c starts the segment (f + 1)·dt + c.
    std::vector<uint32_t> words;
    for (uint32_t f = 0; stream && f < 2; ++f)
    {
        words.push_back(FloatWord(float(f) * 0.5f));
        words.push_back(3);
        for (uint32_t curve = 0; curve < 3; ++curve)
            for (uint32_t word :
                 {curve, FloatWord(0), FloatWord(0), FloatWord(float(f + 1)), FloatWord(float(curve))})
                words.push_back(word);
    }
    out.Word(uint32_t(words.size()));
    for (uint32_t word : words)
        out.Word(word);
    out.Word(dense ? 4 : 0);
    out.Word(dense ? 2 : 0);
    out.Float(30);
    out.Float(0);
    out.Word(dense ? 8 : 0);
    for (int s = 0; dense && s < 8; ++s)
        out.Float(float(s));
    out.Word(4);
    for (float c : {0.0f, 0.0f, 0.0f, 1.0f})
        out.Float(c);
    // Motion T from the first curves, Q from the last four; root channels unbound.
    const uint32_t animated = (stream ? 3 : 0) + (dense ? 2 : 0);
    for (int32_t i = 0; i < 14; ++i)
        out.Word(i < 3 ? uint32_t(i) : i < 7 ? animated + uint32_t(i - 3) : 0xFFFFFFFF);
    out.Word(loop ? 1 | 4 | 32 : 8);
    out.Float(30);   // orientation offset
    out.Float(0.5f); // level
    out.Float(0.25f);
    out.Float(0);
    out.Float(1);
    out.Word(animated); // bound curves
    for (float time : times)
    {
        out.Float(time);
        out.Word(1);
    }
    return out.bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ClipSamplingFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    const std::vector<std::string> seeds = {
        Seed(true, false, false, {0, 0.25f, 0.75f, 0.5f, 2}),
        Seed(false, true, true, {0.1f, -0.05f, 0.9f, 0.2f}),
        Seed(true, true, true, {0.9f, 0.1f, 1.5f, -1}),
    };
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
