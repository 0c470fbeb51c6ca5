// Decoding a 20 MB "VantuWeb" file through the web-file layer (the in-memory stream fed in
// 128 KB pieces, as a download feeds it, then finished: blocks, directory, entries) against
// the bare LZMA decoder on the same stream in the same run, writing into one flat buffer.
// "overhead" is the layer's time over the decoder's; it should stay under 1.10.
#include <benchmark/benchmark.h>

#include <lzma/LzmaDec.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/LzmaStreamAllocator.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"
#include "Tools/ContentTool/WebFilePacker.h"

namespace
{
// Packs one two-entry file per process, then has each iteration time two decodes of its compressed
// payload: a plain loop over the LZMA decoder, and the whole web-file stream. Both start from the
// same bytes just past the file's header and return their own elapsed seconds. The benchmark sums
// these, reports the stream's time as the iteration's time and publishes the ratio of the sums. A
// failed packing or an unexpected stream result aborts the run, so it yields no figure.
constexpr size_t kStoredSize = 20u << 20;
constexpr uint32_t kPiece = 0x20000;

// Text-like bytes: runs of words from a small vocabulary, compressing about as assets do.
std::vector<uint8_t> MakeContent(size_t size)
{
    static const char* const kWords[] = {"mesh ", "texture ", "vertex ", "material ", "shader ", "clip ",
                                         "bone ", "float ",   "index ",  "0.25 ",     "1024 ",   "\n"};
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    // The fixed seed gives every run the same bytes, so timings of different runs compare the same
    // content.
    uint32_t state = 7;
    while (bytes.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        // Picks by the top 12 bits (0 to 4095), because the low bits of such a generator repeat
        // after short cycles.
        const char* word = kWords[(state >> 20) % 12];
        // The size test inside the word cuts the last one short, so the result has exactly the
        // size asked for.
        for (const char* c = word; *c && bytes.size() < size; ++c)
            bytes.push_back(uint8_t(*c));
    }
    return bytes;
}

struct Fixture
{
    std::vector<uint8_t> file;
    uint32_t headerSize = 0;
};

const Fixture& GetFixture()
{
    static Fixture fixture;
    // A filled file marks the fixture as built, so packing happens once, outside the timed
    // decodes.
    if (!fixture.file.empty())
        return fixture;
    WebFilePackOptions options;
    options.compressionLevel = 1;
    std::vector<std::string> errors;
    const size_t half = kStoredSize / 2;
    std::vector<uint8_t> content = MakeContent(kStoredSize - 64);
    std::vector<WebFilePackEntry> files = {
        {"level0", std::vector<uint8_t>(content.begin(), content.begin() + half)},
        {"sharedassets0.assets", std::vector<uint8_t>(content.begin() + half, content.end())}};
    if (!PackWebFile(files, options, fixture.file, errors))
        abort();
    WebFileHeader header;
    ParseWebFileHeader(header, fixture.file.data(), fixture.file.data() + fixture.file.size());
    fixture.headerSize = header.headerSize;
    return fixture;
}

double DecodeBare(const uint8_t* payload, size_t length, std::vector<uint8_t>& output)
{
    const auto start = std::chrono::steady_clock::now();
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    LzmaDec_Allocate(&decoder, payload, LZMA_PROPS_SIZE, GetWebStreamLzmaAllocator());
    LzmaDec_Init(&decoder);
    // The 13 bytes skipped are the 5 property bytes given to the allocation above and the 8-byte
    // unpacked size, which this loop does not use.
    const uint8_t* input = payload + 13;
    size_t remainingInput = length - 13;
    size_t produced = 0;
    while (produced < output.size())
    {
        // Both sizes go in as room or bytes available and come back as bytes written or consumed,
        // so they are set anew on each pass. A pass that writes nothing ends the loop, even with
        // output space left.
        SizeT outSize = std::min<size_t>(kDecompressBufferSize, output.size() - produced);
        SizeT inSize = remainingInput;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&decoder, output.data() + produced, &outSize, input, &inSize, LZMA_FINISH_ANY,
                                &status) != SZ_OK ||
            outSize == 0)
            break;
        produced += outSize;
        input += inSize;
        remainingInput -= inSize;
    }
    LzmaDec_Free(&decoder, GetWebStreamLzmaAllocator());
    benchmark::DoNotOptimize(output.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DecodeThroughStream(const uint8_t* payload, size_t length)
{
    const auto start = std::chrono::steady_clock::now();
    CompressedFileStreamMemory stream;
    // The last piece is whatever remains: 300000 bytes would go in as 131072, 131072 and 37856.
    for (size_t at = 0; at < length; at += kPiece)
        stream.Feed(payload + at, uint32_t(std::min<size_t>(kPiece, length - at)));
    stream.Finish();
    if (stream.HasError() || stream.GetEntries().size() != 2)
        abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WebFileDecodeVersusBareDecoder(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    const uint8_t* payload = fixture.file.data() + fixture.headerSize;
    const size_t length = fixture.file.size() - fixture.headerSize;
    std::vector<uint8_t> output(kStoredSize);
    double bare = 0, layered = 0;
    for (auto _ : state)
    {
        // Running both decoders in the same iteration exposes them to similar machine conditions.
        const double b = DecodeBare(payload, length, output);
        const double l = DecodeThroughStream(payload, length);
        bare += b;
        layered += l;
        state.SetIterationTime(l);
    }
    state.counters["bare_ms"] = 1e3 * bare / double(state.iterations());
    state.counters["web_file_ms"] = 1e3 * layered / double(state.iterations());
    // A ratio of totals, not a mean of ratios: 0.50 s bare and 0.53 s layered over the five
    // iterations give 1.06.
    state.counters["overhead"] = layered / bare;
}
BENCHMARK(WebFileDecodeVersusBareDecoder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
