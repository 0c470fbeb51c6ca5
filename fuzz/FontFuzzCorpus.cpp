// Writes the seed corpus of the font reader's fuzz target into a folder: the binary forms of a
// static font with characters and kerning, and of a dynamic font carrying a small system font
// file, written by the class itself.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Text/Font.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: FontFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;

    Font& boxes = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemFont, kCreateObjectDefault));
    boxes.Reset();
    boxes.SetConvertCase(1);
    boxes.SetLineSpacing(12);
    for (int c = 32; c < 96; ++c)
        boxes.AddCharacterInfo(c, Rectf(0, 0, 0.1f, 0.1f), Rectf(0, 0, 8, -8), 8, c == 'W', 0, 0);
    boxes.GetKerningValuesForEdit()[Font::KerningPair('A', 'V')] = -1;
    seeds.push_back(SerializedObjectBytes(boxes));

    Font& dynamic = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemFont, kCreateObjectDefault));
    dynamic.Reset();
    dynamic.SetConvertCase(kDynamicFontConvertCase);
    dynamic.SetFontSize(12);
    dynamic.SetLineSpacing(14);
    dynamic.SetAscent(11);
    dynamic.GetFontNamesForEdit() = {"Seed"};
    // The smallest font file of the system's: the fuzzer spends its time on our reading.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    dynamic.GetFontDataForEdit().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    seeds.push_back(SerializedObjectBytes(dynamic));
    dynamic.GetFontDataForEdit().clear();
    seeds.push_back(SerializedObjectBytes(dynamic));
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
