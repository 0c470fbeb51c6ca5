// Writes the seed corpus of one audio decoder entry's fuzz target into a folder: short tones in
// that entry's formats (libsndfile writes them), and for modules a small four-channel module
// made by hand, each also cut short.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// AUDIO_FUZZ_KIND picks at compile time whether main collects tones from Encode or the single
// module from Module. Encode goes through a temporary file and returns an empty vector when
// libsndfile cannot open it for the format; main skips such a seed. The others are written at
// three lengths under one running number.
static std::vector<uint8_t> Encode(int format, int channels)
{
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = format;
    std::vector<float> tone(2205 * channels);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(0.12f * float(i));
    const std::string path = std::string(std::tmpnam(nullptr)) + ".audio";
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    // Counts frames, not floats: 2205 frames are 0.1 s, and stereo takes 4410 interleaved values.
    sf_writef_float(file, tone.data(), 2205);
    // Must come before the read back, as closing completes the header and flushes the data.
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

static std::vector<uint8_t> Module()
{
    std::vector<uint8_t> mod(20 + 31 * 30 + 2 + 128 + 4 + 1024, 0);
    // Lengths are big-endian counts of 16-bit words, so 16 here and in the loop length means the
    // 32 sample bytes appended below.
    mod[20 + 23] = 16;
    mod[20 + 25] = 64;
    mod[20 + 29] = 16;
    const size_t at = 20 + 31 * 30;
    mod[at] = 1;
    std::memcpy(mod.data() + at + 130, "M.K.", 4);
    mod[at + 135] = 214;
    // The high four bits select sample 1 for the first note, whose period is 214.
    mod[at + 136] = 0x10;
    for (int i = 0; i < 32; ++i)
        mod.push_back(i < 16 ? 100 : 156);
    return mod;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AudioDecoderFuzzCorpus FOLDER\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
#if AUDIO_FUZZ_KIND == 0
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                       SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                       SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8})
        seeds.push_back(Encode(format, 1));
    seeds.push_back(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2));
#elif AUDIO_FUZZ_KIND == 1
    seeds.push_back(Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1));
    seeds.push_back(Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2));
#elif AUDIO_FUZZ_KIND == 2
    seeds.push_back(Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1));
    seeds.push_back(Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2));
#else
    seeds.push_back(Module());
#endif
    int n = 0;
    for (std::vector<uint8_t> seed : seeds)
    {
        if (seed.empty())
            continue;
        // The 2140-byte module is also cut to 1070, just before its tag at 1080, and to 64, inside
        // the sample headers.
        for (size_t length : {seed.size(), seed.size() / 2, size_t(64)})
        {
            std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()),
                      std::streamsize(std::min(length, seed.size())));
        }
    }
    return 0;
}
