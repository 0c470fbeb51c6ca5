// Writes the seed corpus of the assembly check's fuzzer into a folder: the managed assemblies
// this build compiled, so that mutations start from images that pass.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AssemblyImageFuzzCorpus FOLDER\n");
        return 2;
    }
    std::istringstream sources(VANTU_SEED_ASSEMBLIES);
    std::string source;
    while (std::getline(sources, source, ':'))
    {
        const std::filesystem::path path(source);
        std::error_code error;
        if (!std::filesystem::copy_file(path, std::filesystem::path(argv[1]) / path.filename(),
                                        std::filesystem::copy_options::overwrite_existing, error))
        {
            fprintf(stderr, "AssemblyImageFuzzCorpus: cannot copy %s\n", source.c_str());
            return 1;
        }
    }
    return 0;
}
