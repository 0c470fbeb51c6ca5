// Fuzz target of the media stand-in's container reading path: any bytes as a movie file,
// opened as an asset, its keys loaded, and, when it is playable, its first video track read
// through an asset reader into BGRA frames. Whatever the bytes: frames, an end or a failure
// with its reason, never a crash, an overread, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "FuzzEngine.h"
#include "Platform/Media/MediaKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    static const std::string path = "/tmp/vantu-movie-fuzz." + std::to_string(getpid()) + ".mov";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::shared_ptr<Platform::MediaAsset> asset = Platform::MediaAsset::CreateWithURL("file://" + path);
    asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    const std::vector<Platform::MediaTrack> video = asset->GetTracksWithMediaType(Platform::kMediaTypeVideo);
    if (asset->IsPlayable() && !video.empty())
    {
        std::string error;
        std::unique_ptr<Platform::MediaAssetReader> reader =
            Platform::MediaAssetReader::Create(asset, &error);
        Platform::MediaAssetReaderTrackOutput output(video[0], 0x42475241);
        if (reader && reader->CanAddOutput(output))
        {
            reader->SetTimeRange(Platform::MediaTime::Zero(), asset->GetDuration());
            reader->AddOutput(&output);
            if (reader->StartReading())
                for (int frame = 0; frame < 32; ++frame)
                {
                    Platform::SampleBuffer* sample = output.CopyNextSampleBuffer();
                    if (!sample)
                        break;
                    Platform::ReleaseTextureCacheObject(sample);
                }
        }
    }
    std::remove(path.c_str());
    return 0;
}
