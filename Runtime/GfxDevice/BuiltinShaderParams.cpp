/*
 * Turns shader uniform names into slot numbers and slot numbers back into names, and fills the
 * per-program table of per-draw locations. Primary names are numbered by their position in lists
 * that are built once and kept. InitializeBuiltinShaderParamNames copies them into the searchable
 * g_Lists, adds aliases and sorts. Lookups by name therefore succeed only between that call and
 * the cleanup, while lookups by index read the primary lists and need neither call. The positions
 * must agree with the enums and counts in the header, which index the same storage.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
typedef std::vector<std::pair<std::string, int>> NameList;

void AddNumbered(std::vector<std::string>& names, const char* stem, int count)
{
    for (int i = 0; i < count; ++i)
        names.push_back(stem + std::to_string(i));
}

// The order is the numbering: a name's position is its index in the vector storage, so inserting
// one shifts all later names away from the BuiltinVectorParam constants. The total must stay at
// kBuiltinVectorParamCount, 118.
std::vector<std::string> MakeVectorNames()
{
    std::vector<std::string> n;
    AddNumbered(n, "vantu_LightColor", 8);
    AddNumbered(n, "vantu_LightPosition", 8);
    AddNumbered(n, "vantu_SpotDirection", 8);
    AddNumbered(n, "vantu_LightAtten", 8);
    // The four groups of eight above take 0 to 31, so this run starts at 32, and
    // _ProjectionParams, fifth in it, lands on 36 to match kShaderVecProjectionParams.
    for (const char* name : {"glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
                             "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
                             "_LightPositionRange", "vantu_Ambient", "vantu_LightmapFade"})
        n.push_back(name);
    AddNumbered(n, "_ShadowOffsets", 4);
    for (const char* name :
         {"_LightShadowData", "vantu_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar"})
        n.push_back(name);
    AddNumbered(n, "vantu_ShadowSplitSpheres", 4);
    for (const char* name : {"vantu_ShadowSplitSqRadii",
                             "vantu_ShadowFadeCenterAndType",
                             "vantu_SHAr",
                             "vantu_SHAg",
                             "vantu_SHAb",
                             "vantu_SHBr",
                             "vantu_SHBg",
                             "vantu_SHBb",
                             "vantu_SHC",
                             "_Time",
                             "_SinTime",
                             "_CosTime",
                             "_PiTime",
                             "vantu_DeltaTime",
                             "vantu_4LightPosX0",
                             "vantu_4LightPosY0",
                             "vantu_4LightPosZ0",
                             "vantu_4LightAtten0",
                             "vantu_LightmapST",
                             "vantu_FogStart",
                             "vantu_FogEnd",
                             "vantu_FogDensity",
                             "vantu_FogColor",
                             "vantu_ColorSpaceGrey",
                             "vantu_NPOTScale"})
        n.push_back(name);
    AddNumbered(n, "vantu_CameraWorldClipPlanes", 6);
    // The clip planes end at 84, so these 17 names take 85 to 101 and the last, _glesFFColor,
    // falls on kShaderVecFFColor.
    for (const char* name :
         {"white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
          "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
          "vantu_Lightmap_TexelSize", "vantu_LightmapInd_TexelSize", "vantu_LightmapThird_TexelSize",
          "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
          "vantu_RandomRotation16_TexelSize", "_glesFFColor"})
        n.push_back(name);
    AddNumbered(n, "_glesTextureEnvColor", 8);
    for (const char* name :
         {"_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
          "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesAlphaTestReference",
          "_glesFogColor", "_glesFogParams"})
        n.push_back(name);
    return n;
}

std::vector<std::string> MakeMatrixNames()
{
    // _World2Shadow is at 5 and its numbered followers at 6 to 8. The aliases added during
    // initialisation repeat these numbers as literals, so both places must change together.
    return {"vantu_MatrixV",  "glstate_matrix_projection",
            "vantu_MatrixVP", "_WorldToCamera",
            "_CameraToWorld", "_World2Shadow",
            "_World2Shadow1", "_World2Shadow2",
            "_World2Shadow3", "vantu_LightmapMatrix",
            "_Projector",     "_ProjectorDistance",
            "_ProjectorClip", "_GUIClipTextureMatrix",
            "_LightMatrix0"};
}

std::vector<std::string> MakeTexEnvNames()
{
    return {"white",
            "black",
            "red",
            "gray",
            "grey",
            "grayscaleRamp",
            "greyscaleRamp",
            "bump",
            "lightmap",
            "vantu_Lightmap",
            "vantu_LightmapInd",
            "vantu_LightmapThird",
            "_DitherMaskLOD",
            "vantu_RandomRotation16"};
}

std::vector<std::string> MakeInstanceMatrixNames()
{
    std::vector<std::string> n = {
        "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
        "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};
    // Takes 6 to 13, which leaves 14 for _glesNormalMatrix, as kShaderInstanceMatNormalMatrix
    // requires.
    AddNumbered(n, "glstate_matrix_texture", 8);
    n.push_back("_glesNormalMatrix");
    return n;
}

struct PrimaryNames
{
    std::vector<std::string> vectors = MakeVectorNames();
    std::vector<std::string> matrices = MakeMatrixNames();
    std::vector<std::string> texEnvs = MakeTexEnvNames();
    std::vector<std::string> instanceMatrices = MakeInstanceMatrixNames();
    std::vector<std::string> instanceVectors = {"vantu_Scale"};
};

// The static is built on first use and lives until the program exits, so the pointers NameOf
// returns stay valid after CleanupBuiltinShaderParamNames.
const PrimaryNames& GetPrimaryNames()
{
    static const PrimaryNames names;
    return names;
}

// Owned lists, in the order Lookup's table argument selects them: vectors, matrices, texture
// environments, per-draw matrices, per-draw vectors. Entries are null before initialisation and
// after cleanup.
NameList* g_Lists[5] = {};

NameList* MakeList(const std::vector<std::string>& names)
{
    NameList* list = new NameList();
    // The index is stored beside the name because sorting moves entries and aliases share an
    // index, so position in the list stops meaning anything.
    for (size_t i = 0; i < names.size(); ++i)
        list->emplace_back(names[i], int(i));
    return list;
}

void SortList(NameList* list)
{
    std::sort(list->begin(), list->end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
}

// Writes index only on a match, so callers must test the result before reading it. The comparison
// is exact, including case.
bool Lookup(int table, const char* name, int& index)
{
    if (!g_Lists[table] || !name)
        return false;
    for (const auto& entry : *g_Lists[table])
        if (entry.first == name)
        {
            index = entry.second;
            return true;
        }
    return false;
}

const char* NameOf(const std::vector<std::string>& names, int index)
{
    // Both ends are checked: with 15 matrix names, index 14 gives _LightMatrix0, while 15 and -1
    // give null.
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)].c_str() : nullptr;
}
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Matrix4x4f& matrix : m_Matrices)
        for (float& element : matrix.m_Data)
            element = 0.0f;
    // The vectors are already zero from their member initialisers, so the eight light positions
    // start as (1, 0, 0, 0).
    for (int i = 0; i < 8; ++i)
        m_Vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}

// Needs the name tables to be initialised: without them every name counts as unknown and the entry
// keeps its location of -1.
bool BuiltinShaderParamIndices::SetInstanceMatrixParam(const char* name, int location, int rows, int cols,
                                                       int bank)
{
    int index;
    if (!GetBuiltinInstanceMatrixParamIndex(name, index))
        return false;
    mat[index].location = location;
    mat[index].rows = uint16_t(rows);
    mat[index].cols = uint16_t(cols);
    mat[index].bank = bank;
    return true;
}

bool BuiltinShaderParamIndices::SetInstanceVectorParam(const char* name, int location, int rows, int bank)
{
    int index;
    if (!GetBuiltinInstanceVectorParamIndex(name, index))
        return false;
    // Per-draw vectors follow the matrices in the same array: vantu_Scale has index 0 in its own
    // table, so it goes to mat[15 + 0], the last of 16 entries. Its cols is not written, as rows
    // carries the component count.
    MatrixParamData& entry = mat[kBuiltinInstanceMatrixParamCount + index];
    entry.location = location;
    entry.rows = uint16_t(rows);
    entry.bank = bank;
    return true;
}

void InitializeBuiltinShaderParamNames()
{
    // Frees the lists of an earlier call, so initialising again does not leak them.
    CleanupBuiltinShaderParamNames();
    const PrimaryNames& names = GetPrimaryNames();
    g_Lists[0] = MakeList(names.vectors);
    g_Lists[1] = MakeList(names.matrices);
    g_Lists[2] = MakeList(names.texEnvs);
    g_Lists[3] = MakeList(names.instanceMatrices);
    g_Lists[4] = MakeList(names.instanceVectors);
    // Aliases are appended after the primary names have been numbered, so they add no slots. For
    // light 2, glstate_light2_position gets 8 + 2 = 10, the index of vantu_LightPosition2, and
    // asking for the name of 10 gives the latter. Only the first four of the eight lights get
    // these aliases.
    for (int light = 0; light < 4; ++light)
    {
        const std::string stem = "glstate_light" + std::to_string(light);
        g_Lists[0]->emplace_back(stem + "_diffuse", kShaderVecLightColor0 + light);
        g_Lists[0]->emplace_back(stem + "_position", kShaderVecLightPosition0 + light);
        g_Lists[0]->emplace_back(stem + "_spotDirection", kShaderVecSpotDirection0 + light);
        g_Lists[0]->emplace_back(stem + "_attenuation", kShaderVecLightAtten0 + light);
    }
    // The form without a number and the one ending in 0 both mean slot 5, _World2Shadow.
    g_Lists[1]->emplace_back("vantu_World2Shadow", 5);
    g_Lists[1]->emplace_back("vantu_World2Shadow0", 5);
    g_Lists[1]->emplace_back("vantu_World2Shadow1", 6);
    g_Lists[1]->emplace_back("vantu_World2Shadow2", 7);
    g_Lists[1]->emplace_back("vantu_World2Shadow3", 8);
    // Sorting has to follow the last append, or the aliases would sit out of order at the end.
    for (NameList* list : g_Lists)
        SortList(list);
}

void CleanupBuiltinShaderParamNames()
{
    for (NameList*& list : g_Lists)
    {
        delete list;
        // Null makes later lookups return false instead of reading freed memory, and a second
        // cleanup then does nothing.
        list = nullptr;
    }
}

bool GetBuiltinVectorParamIndex(const char* name, int& index)
{
    return Lookup(0, name, index);
}
bool GetBuiltinMatrixParamIndex(const char* name, int& index)
{
    return Lookup(1, name, index);
}
bool GetBuiltinTexEnvParamIndex(const char* name, int& index)
{
    return Lookup(2, name, index);
}
bool GetBuiltinInstanceMatrixParamIndex(const char* name, int& index)
{
    return Lookup(3, name, index);
}
bool GetBuiltinInstanceVectorParamIndex(const char* name, int& index)
{
    return Lookup(4, name, index);
}

const char* GetBuiltinVectorParamName(int index)
{
    return NameOf(GetPrimaryNames().vectors, index);
}
const char* GetBuiltinMatrixParamName(int index)
{
    return NameOf(GetPrimaryNames().matrices, index);
}
const char* GetBuiltinTexEnvParamName(int index)
{
    return NameOf(GetPrimaryNames().texEnvs, index);
}
const char* GetBuiltinInstanceMatrixParamName(int index)
{
    return NameOf(GetPrimaryNames().instanceMatrices, index);
}
