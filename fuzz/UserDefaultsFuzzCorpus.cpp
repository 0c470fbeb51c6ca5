// Writes the seed corpus of the preferences file fuzzer into a folder: files the preferences
// writer makes, with strings, integers and floats, so that mutations start from files that read.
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
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(seed), std::ios::binary);
        out << bytes;
    }
    std::remove(Platform::GetUserDefaultsFilePath().c_str());
    return 0;
}
