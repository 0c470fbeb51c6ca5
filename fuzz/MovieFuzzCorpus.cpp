// Writes the seed corpus of the movie fuzz target into a folder: tiny clips the ffmpeg program
// encodes in the containers and codecs a movie file may come in, each also cut short.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MovieFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const char* clips[][2] = {
        {"mp4", "-c:v mpeg4"}, {"mp4", "-c:v mpeg4 -movflags +faststart"},
        {"mov", "-c:v mjpeg"}, {"avi", "-c:v mpeg4 -f avi"},
        {"mkv", "-c:v mpeg4"},
    };
    int index = 0;
    for (const auto& clip : clips)
    {
        const std::string path = folder + "/seed" + std::to_string(index++) + "." + clip[0];
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=16x16:r=5:d=0.6 " +
                                    std::string(clip[1]) + " " + path;
        if (std::system(command.c_str()) != 0)
            return 1;
        const std::string cut = folder + "/seed" + std::to_string(index++) + ".cut";
        std::filesystem::copy_file(path, cut);
        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 2 / 3);
    }
    return 0;
}
