// Writes the seed corpus of the program text fuzz target: program texts of both language
// versions with shared text, nested conditionals and a missing section, and other tags.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: GLSLProgramTextFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string texts[] = {
        "!!GLES\nuniform vec4 c;\n#ifdef VERTEX\n#if A\nx;\n#endif\nvoid main(){}\n#endif\n#ifdef "
        "FRAGMENT\nvoid "
        "main(){}\n#endif\n",
        "!!GLES3#version 300 es\n#extension GL_X : enable\n#ifdef VERTEX\nvoid main(){}\n#endif\n",
        "!!GLES\n#ifdef VERTEX\nunterminated\n",
        "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n",
        "!!error",
        "vs_2_0\nmov oPos, v0\n",
    };
    int n = 0;
    for (const std::string& text : texts)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
        out << text;
        if (!out)
            return 1;
    }
    return 0;
}
