/*
 * Adds fog to a pair of GLSL sources by searching and inserting text, without parsing the
 * language. PatchGLSLFog drives the rest: it puts declarations below each source's leading
 * directives, computes the fog factor in the vertex source after the first gl_Position statement,
 * then redirects the fragment's output into a local variable and blends it with the fog near the
 * last closing brace. The scanning helpers pass positions in the string to one another. An
 * insertion shifts the text behind it, so a position stays usable only while edits happen after
 * it.
 */
#include "Runtime/Shaders/GLSLUtilities.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
bool IsBlank(char c)
{
    // A fixed set, so the answer does not depend on the locale, and negative char values need no
    // cast as they would for isspace.
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives s.size() when only blanks are left, so callers check the bound before reading a character.
size_t SkipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

// Past a comment starting at i, or i itself when none starts there.
size_t SkipComment(const std::string& s, size_t i)
{
    // i may equal s.size() but not exceed it, as compare throws beyond the end. A line comment
    // stops at its line break and leaves it to the caller; an unclosed block comment takes the
    // rest of the text.
    if (s.compare(i, 2, "//") == 0)
    {
        const size_t end = s.find_first_of("\n\r", i);
        return end == std::string::npos ? s.size() : end;
    }
    if (s.compare(i, 2, "/*") == 0)
    {
        const size_t end = s.find("*/", i + 2);
        return end == std::string::npos ? s.size() : end + 2;
    }
    return i;
}

// Past blanks and comments.
size_t SkipSpace(const std::string& s, size_t i)
{
    for (;;)
    {
        const size_t start = i;
        i = SkipComment(s, SkipBlanks(s, i));
        if (i == start)
            return i;
    }
}

// Indexed by premultiplied, then version 150 or higher, then stage. The varyings of the two stages
// in a pair must keep the same names and types, or the program does not link.
const char* const kDeclarations[2][2][2] = {
    // single float: below 150, 150 or higher; vertex then fragment
    {{"uniform highp vec4 _vantu_FogParams;\nvarying lowp float _vantu_FogVar;\n",
      "uniform lowp vec4 _vantu_FogColor;\nvarying lowp float _vantu_FogVar;\n"},
     {"uniform highp vec4 _vantu_FogParams;\nout lowp float _vantu_FogVar;\n",
      "uniform lowp vec4 _vantu_FogColor;\nin lowp float _vantu_FogVar;\n"}},
    // premultiplied
    {{"uniform highp vec4 _vantu_FogParams;\nuniform lowp vec4 _vantu_FogColor;\nvarying lowp vec4 "
      "_vantu_FogColorPreMul;\nvarying lowp vec4 _vantu_FogVar;\n",
      "varying lowp vec4 _vantu_FogColorPreMul;\nvarying lowp vec4 _vantu_FogVar;\n"},
     {"uniform highp vec4 _vantu_FogParams;\nuniform lowp vec4 _vantu_FogColor;\nout lowp vec4 "
      "_vantu_FogColorPreMul;\nout lowp vec4 _vantu_FogVar;\n",
      "in lowp vec4 _vantu_FogColorPreMul;\nin lowp vec4 _vantu_FogVar;\n"}},
};

// The texts leave in _vantu_FogVar the share of the surface colour that remains: 1 is no fog, 0 is
// full fog. The premultiplied texts set its alpha to 1, which makes the fog's alpha share 0 and
// leaves the output's alpha unchanged. Modes other than 1 to 3 give no code, so the varying would
// stay unwritten.
const char* FogComputation(int mode, bool premultiplied)
{
    switch (mode)
    {
    case 1:
        return premultiplied
                   ? "  _vantu_FogVar = vec4(clamp (_vantu_FogParams.z * gl_Position.z + _vantu_FogParams.w, "
                     "0.0, 1.0)); _vantu_FogVar.a = 1.0;\n  _vantu_FogColorPreMul = _vantu_FogColor * "
                     "(vec4(1.0)-_vantu_FogVar);\n"
                   : "  _vantu_FogVar = clamp (_vantu_FogParams.z * gl_Position.z + _vantu_FogParams.w, 0.0, "
                     "1.0);\n";
    case 2:
        return premultiplied
                   ? "  float _patchFog = _vantu_FogParams.y * gl_Position.z;\n  _vantu_FogVar = "
                     "vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _vantu_FogVar.a = 1.0;\n  "
                     "_vantu_FogColorPreMul = _vantu_FogColor * (vec4(1.0)-_vantu_FogVar);\n"
                   : "  float _patchFog = _vantu_FogParams.y * gl_Position.z;\n  _vantu_FogVar = clamp "
                     "(exp2(-_patchFog), 0.0, 1.0);\n";
    // Squares the scaled depth before the exponential: a scaled depth of 2 leaves 2^-4 = 0.0625
    // here, against 2^-2 = 0.25 in mode 2.
    case 3:
        return premultiplied
                   ? "  float _patchFog = _vantu_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * "
                     "_patchFog;\n  _vantu_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); "
                     "_vantu_FogVar.a = 1.0;\n  _vantu_FogColorPreMul = _vantu_FogColor * "
                     "(vec4(1.0)-_vantu_FogVar);\n"
                   : "  float _patchFog = _vantu_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * "
                     "_patchFog;\n  _vantu_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    default:
        return "";
    }
}
} // namespace

// Only the first thing in the source counts: a comment or another directive before "#version"
// gives 0. For "#version 300 es" the result is 300, as atoi stops at the blank.
int GetGLSLVersion(const std::string& source)
{
    size_t i = SkipBlanks(source, 0);
    if (i >= source.size() || source[i] != '#')
        return 0;
    i = SkipBlanks(source, i + 1);
    if (source.compare(i, 7, "version") != 0)
        return 0;
    i = SkipBlanks(source, i + 7);
    return atoi(source.c_str() + i);
}

// A "#version" line has to stay ahead of any declaration, so the leading directives are stepped
// over. "#version 150\nvoid main" gives 13, the position of "void". A comment ends the scan.
size_t FindGLSLInsertionPoint(const std::string& source)
{
    size_t i = 0;
    for (;;)
    {
        i = SkipBlanks(source, i);
        if (i >= source.size() || source[i] != '#')
            return i;
        const size_t end = source.find_first_of("\n\r", i);
        // Stops on the line break itself; the next SkipBlanks steps over it.
        i = end == std::string::npos ? source.size() : end;
    }
}

size_t FindGLSLMainBody(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        const size_t skipped = SkipComment(s, i);
        if (skipped != i)
        {
            i = skipped;
            continue;
        }
        // Both neighbours are checked so that "void" inside a longer word, such as "avoid" or
        // "voidx", does not match.
        const bool atWord = s.compare(i, 4, "void") == 0 && (i == 0 || !IsIdentifierChar(s[i - 1])) &&
                            (i + 4 >= s.size() || !IsIdentifierChar(s[i + 4]));
        if (!atWord)
        {
            ++i;
            continue;
        }
        size_t j = SkipSpace(s, i + 4);
        if (s.compare(j, 4, "main") == 0 && (j + 4 >= s.size() || !IsIdentifierChar(s[j + 4])))
        {
            j = SkipSpace(s, j + 4);
            if (j < s.size() && s[j] == '(')
            {
                // Past the parameter list (empty or "void") to the body.
                const size_t close = s.find(')', j);
                if (close == std::string::npos)
                    return std::string::npos;
                j = SkipSpace(s, close + 1);
                if (j < s.size() && s[j] == '{')
                    return j;
                // A prototype: keep looking for the definition.
            }
        }
        // Steps over "void" alone, so the text already looked at is scanned again, comments
        // included.
        i += 4;
    }
    return std::string::npos;
}

// Counts the word in the plain text, so a mention in a comment counts too. The two extra are what
// the premultiplied form declares: with a limit of 8, a source with 6 passes and one with 7 does
// not.
bool CanAddFogVaryings(const std::string& vertex)
{
    int count = 0;
    for (size_t at = vertex.find("varying "); at != std::string::npos; at = vertex.find("varying ", at + 1))
        ++count;
    return count + 2 <= GetGraphicsCaps().gles.maxVaryings;
}

bool PatchGLSLFog(std::string& vertex, std::string& fragment, int fogMode, bool premultiplied)
{
    const size_t vertexInsert = FindGLSLInsertionPoint(vertex);
    const size_t fragmentInsert = FindGLSLInsertionPoint(fragment);
    // One source decides the form for both, so the two must agree on using varying or in and out.
    // Version 300 selects in and out; 100 or no directive selects varying.
    const int version = GetGLSLVersion(premultiplied ? vertex : fragment);
    const int form = premultiplied ? 1 : 0;
    const int inOut = version >= 150 ? 1 : 0;
    vertex.insert(vertexInsert, kDeclarations[form][inOut][0]);
    fragment.insert(fragmentInsert, kDeclarations[form][inOut][1]);

    // The fog factor reads gl_Position.z, so its code has to come after the statement that sets
    // it.
    size_t at = vertex.find("gl_Position");
    if (at == std::string::npos)
        return false;
    at = vertex.find(';', at);
    if (at == std::string::npos)
        return false;
    ++at;
    while (at < vertex.size() && (vertex[at] == '\n' || vertex[at] == '\r'))
        ++at;
    if (at >= vertex.size())
        return false;
    vertex.insert(at, FogComputation(fogMode, premultiplied));

    // The first name found in this order is the one redirected. None of the names contains
    // another, so a hit is not a part of a longer candidate.
    const char* const outputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
    const char* output = nullptr;
    for (const char* candidate : outputs)
        if (fragment.find(candidate) != std::string::npos)
        {
            output = candidate;
            break;
        }
    if (!output)
        return false;

    // The entry point's body, found as a declaration outside comments: a helper function or a
    // comment mentioning "main" before it must not receive the patch.
    const size_t brace = FindGLSLMainBody(fragment);
    if (brace == std::string::npos)
        return false;
    // The final blend needs the finished colour as an input, so the shader writes to this local
    // instead of the output. Inserting behind the brace keeps the brace's position valid for the
    // search below.
    static const char kLocal[] = "\nlowp vec4 _patchFragColor;\n";
    fragment.insert(brace + 1, kLocal);
    const size_t outputLength = strlen(output);
    // Starts inside main, so a declaration of the output above it keeps its name. Each step
    // continues behind the replacement.
    for (size_t pos = fragment.find(output, brace + 1); pos != std::string::npos;
         pos = fragment.find(output, pos + strlen("_patchFragColor")))
        fragment.replace(pos, outputLength, "_patchFragColor");

    // The last brace of the text is taken as the end of main, so main has to be the last function
    // in the source.
    const size_t last = fragment.rfind('}');
    if (last == std::string::npos || last == 0 || last <= brace)
        return false;
    // Both forms keep _vantu_FogVar of the colour and fill the rest with fog: at 0.25, a quarter
    // is surface colour and three quarters are fog. The first adds the fog share computed per
    // vertex, the second mixes rgb here and leaves alpha alone.
    const std::string tail =
        premultiplied
            ? "\n  " + std::string(output) + " = _patchFragColor * _vantu_FogVar + _vantu_FogColorPreMul;\n"
            : "\n  _patchFragColor.rgb = mix (_vantu_FogColor.rgb, _patchFragColor.rgb, "
              "_vantu_FogVar); " +
                  std::string(output) + " = _patchFragColor;\n";
    fragment.insert(last - 1, tail);
    return true;
}
