#pragma once
// Colours: `ColorRGBA`, four bytes r, g, b, a in memory order (as a little-endian 32-bit word,
// r is the lowest byte), and `ColorRGBAf`, four floats for colours handed in from scripts.
#include <cstdint>

struct ColorRGBA
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    // The bytes as one little-endian word: the packed two-channel arithmetic works on these.
    constexpr uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    static constexpr ColorRGBA FromUInt32(uint32_t word)
    {
        return ColorRGBA(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }

    constexpr bool operator==(const ColorRGBA& c) const = default;

    // Serialized as the type "ColorRGBA" (version 2) with one "unsigned int" field "rgba".
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        if (transfer.IsReading())
            *this = FromUInt32(rgba);
    }
};

struct ColorRGBAf
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
