#pragma once
// Colour gradients: up to eight colour keys and eight alpha keys in 16-bit fixed-point time,
// evaluated entirely in integer arithmetic (`GradientNEW` in content files, `Gradient` on the
// script side). Colour key i uses the r, g, b bytes of key i, alpha key i its a byte.
// `OptimizedGradient` is a table the particle code blends through without dividing.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/TransferFlags.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

struct GradientColorKey
{
    ColorRGBAf color;
    float time = 0.0f;
};

struct GradientAlphaKey
{
    float alpha = 0.0f;
    float time = 0.0f;
};

struct OptimizedGradient
{
    static constexpr int kMaxEntries = 16;
    ColorRGBA colors[kMaxEntries];
    uint32_t times[kMaxEntries];
    // factors[j] is the fixed-point reciprocal of the segment ending at times[j]; [0] unused.
    uint32_t factors[kMaxEntries];
    int count = 0;
};

class GradientNEW
{
  public:
    static constexpr int kMaxKeys = 8;

    // Two opaque white keys of each kind at times 0 and 65535.
    GradientNEW();

    // At most eight keys are used; the keys are sorted by time; fewer than two become two
    // equal keys at both ends.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys,
                 int alphaCount);

    // Times outside 0 … 1 (and not-a-number, as 0) give the first or last key's colour.
    ColorRGBA Evaluate(float time) const;
    void BuildOptimizedGradient(OptimizedGradient& out) const;

    // Serialized as "GradientNEW": "key0" … "key7", "ctime0" … "ctime7", "atime0" … "atime7",
    // "m_NumColorKeys", "m_NumAlphaKeys", then aligned. Reading repairs the key counts.
    static const char* GetTypeString() { return "GradientNEW"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                        "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        TRANSFER(m_NumColorKeys);
        TRANSFER(m_NumAlphaKeys);
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCounts();
    }
    // The three directions of Transfer by name.
    void TransferTypeTree(TypeTreeTransfer& transfer);
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferWrite(BinaryWriteTransfer& transfer);

    ColorRGBA m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

  private:
    void RepairKeyCounts();
    void MakeTwoColorKeys();
    void MakeTwoAlphaKeys();
};

typedef GradientNEW Gradient;
