#pragma once
// The sampling settings of a texture (serialized as "GLTextureSettings") and the engine-wide
// anisotropy limits they are applied under.
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct TextureSettings
{
    int m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int m_Aniso = 1;
    float m_MipBias = 0.0f;
    int m_WrapMode = 0; // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }

    void Reset() { *this = TextureSettings(); }
    // Clamps the filter and wrap modes of loaded data; aniso and bias stay as they are.
    void CheckConsistency();
    // Sends the settings to the device for one texture.
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;

    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FilterMode);
        TRANSFER(m_Aniso);
        TRANSFER(m_MipBias);
        TRANSFER(m_WrapMode);
    }
};
