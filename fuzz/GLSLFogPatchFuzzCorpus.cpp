// Writes the seed corpus of the fog patch's fuzz target: vertex and fragment pairs of both
// language versions, each behind the byte that chooses the fog mode and form.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: GLSLFogPatchFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string pairs[] = {
        std::string("attribute vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n") + '\0' +
            "void main() {\n  gl_FragColor = vec4(1.0);\n}\n",
        std::string("#version 300 es\nin vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n") + '\0' +
            "#version 300 es\nout lowp vec4 _glesFragColor;\n// main\nvoid main(void)\n{\n  _glesFragColor = "
            "vec4(1.0);\n}\n",
    };
    int n = 0;
    for (const std::string& pair : pairs)
        for (char choice : {'\0', '\1', '\6'})
        {
            std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
            out << choice << pair;
            if (!out)
                return 1;
        }
    return 0;
}
