/*
 * Expands a compact table of reverb presets into full kit property records and looks them up by
 * number. The rows carry the values that differ between presets, and the table's constructor adds
 * the shared ones and a few exceptions. The expansion runs once, on the first lookup, and callers
 * then share the same constant records.
 */
#include "Runtime/Audio/AudioReverbPresets.h"

namespace
{
// One preset's own values. The order of the members must match the columns of kRows, since the
// rows are filled by position.
struct Row
{
    int environment;
    float environmentDiffusion;
    int room, roomHF;
    float decayTime, decayHFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay, diffusion, density;
    unsigned int flags;
};

// The position in this array is the preset number, and the environment column is one less: preset
// 1 has environment 0 and preset 26 has environment 25. Inserting a row would renumber the presets
// after it.
const Row kRows[kReverbPresetCount] = {
    {-1, 1, -10000, -10000, 1, 1, -2602, 0.007f, 200, 0.011f, 0, 0, 831},
    {0, 1, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 63},
    {1, 1, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 100, 100, 63},
    {2, 1, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 100, 100, 63},
    {3, 1, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100, 60, 63},
    {4, 1, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 100, 100, 63},
    {5, 1, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100, 100, 63},
    {6, 1, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 100, 100, 63},
    {7, 1, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 100, 100, 63},
    {8, 1, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 100, 100, 31},
    {9, 1, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 100, 100, 63},
    {10, 1, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 100, 100, 63},
    {11, 1, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 100, 100, 63},
    {12, 1, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100, 100, 63},
    {13, 1, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 100, 100, 63},
    {14, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100, 100, 63},
    {15, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79, 100, 63},
    {16, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50, 100, 63},
    {17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 27, 100, 31},
    {18, 1, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100, 100, 63},
    {19, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 21, 100, 63},
    {20, 1, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 100, 100, 31},
    {21, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80, 60, 63},
    {22, 1, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 100, 100, 63},
    {23, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 100, 100, 31},
    {24, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 100, 100, 31},
    {25, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 100, 100, 31},
};

struct Table
{
    Platform::AudioKit::ReverbProperties rows[kReverbPresetCount];
    Table()
    {
        for (int i = 0; i < kReverbPresetCount; ++i)
        {
            const Row& r = kRows[i];
            Platform::AudioKit::ReverbProperties& p = rows[i];
            // Resets the fields that neither the row nor the constants below set, such as roomLF.
            p = {};
            p.environment = r.environment;
            p.environmentDiffusion = r.environmentDiffusion;
            p.room = r.room;
            p.roomHF = r.roomHF;
            p.decayTime = r.decayTime;
            p.decayHFRatio = r.decayHFRatio;
            p.decayLFRatio = 1.0f;
            p.reflections = r.reflections;
            p.reflectionsDelay = r.reflectionsDelay;
            p.reverb = r.reverb;
            p.reverbDelay = r.reverbDelay;
            p.modulationTime = 0.25f;
            p.hfReference = 5000.0f;
            p.lfReference = 250.0f;
            p.diffusion = r.diffusion;
            p.density = r.density;
            p.flags = r.flags;
        }
        // These exceptions go by preset number, not by environment: rows[23] is the row with
        // environment 22. They must follow the loop, which gives each row a modulationTime of
        // 0.25; rows[25] keeps that time and changes only its depth.
        rows[23].modulationTime = 1.18f;
        rows[23].modulationDepth = 0.348f;
        rows[25].modulationDepth = 0.31f;
    }
};
} // namespace

// Out-of-range numbers are pulled to the nearest row: -3 reads row 0 and 40 reads row 26.
const Platform::AudioKit::ReverbProperties& GetReverbPreset(int preset)
{
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held. The language makes this first construction happen once even if several threads arrive
    // together.
    static const Table table;
    // The callers take every preset of 26 or less from the table: a negative one (from content)
    // reads row 0 rather than memory before the table.
    return table.rows[preset < 0 ? 0 : preset >= kReverbPresetCount ? kReverbPresetCount - 1 : preset];
}
