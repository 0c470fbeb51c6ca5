// Writes the seed corpus of the preferences file fuzzer into a folder: files the preferences
// writer makes, with strings, integers and floats, so that mutations start from files that read,
// and the damaged shapes that the reader resumes after (a key length off by one, a cut last
// byte, a string of a huge length, zeros after the records, an empty file).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: UserDefaultsFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/.writer";
    Platform::SetUserDomainRoot(root);
    for (int seed = 0; seed < 3; ++seed)
    {
        Platform::LoadUserDefaults();
        // Only a change is written: the first seed, an empty file, is a key set and removed.
        Platform::SetPreferenceInt("gone", 1);
        Platform::RemovePreference("gone");
        if (seed >= 1)
        {
            Platform::SetPreferenceString("a", "text\nwith a line feed");
            Platform::SetPreferenceInt("b", -12345);
        }
        if (seed >= 2)
        {
            Platform::SetPreferenceFloat("key", 0.1f);
            Platform::SetPreferenceString("", "");
        }
        if (Platform::SynchronizeUserDefaults() != Platform::kUserDefaultsOK)
            return 1;
        std::ifstream in(Platform::GetUserDefaultsFilePath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(seed), std::ios::binary) << bytes;
        if (seed != 2)
            continue;
        const size_t second = bytes.find("\nI ") + 1; // the record of "b"
        std::string longer = bytes;
        longer[second + 2] = '2';
        const std::string damaged[] = {
            longer,
            bytes.substr(0, bytes.size() - 1),
            bytes.substr(0, second) + "S 1 99999999999999\nq\n" + bytes.substr(second),
            bytes + std::string(4096, '\0'),
            "",
        };
        for (size_t i = 0; i < std::size(damaged); ++i)
            std::ofstream(std::string(argv[1]) + "/damaged" + std::to_string(i), std::ios::binary)
                << damaged[i];
    }
    std::remove(Platform::GetUserDefaultsFilePath().c_str());
    return 0;
}
