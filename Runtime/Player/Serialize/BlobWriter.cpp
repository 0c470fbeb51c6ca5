#include "Runtime/Player/Serialize/BlobWriter.h"

namespace
{
uint32_t ByteSwap(uint32_t value)
{
    return __builtin_bswap32(value);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

bool IsWidePointerPlatform(int32_t targetPlatform)
{
    switch (targetPlatform)
    {
    case 19:
    case 20:
    case 22:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform)
    : m_Options(options), m_Output(output), m_TargetPlatform(targetPlatform),
      m_WideOffsets(IsWidePointerPlatform(targetPlatform)), m_Swap((options & kSwapEndianess) != 0)
{
}

uint32_t BlobWriter::AlignedOutputSize(uint32_t alignment) const
{
    return AlignUp(uint32_t(m_Output.size()), alignment);
}

void BlobWriter::PushBlock(uint32_t size, const void* source, uint32_t alignment)
{
    const uint32_t position = AlignedOutputSize(alignment);
    m_Blocks.push_back({position, 0, source, size});
    // New bytes are zero, and resizing past the capacity reserves exactly what is needed.
    m_Output.resize(position + size);
    m_PushPending = false;
}

void BlobWriter::AlignCursor(uint32_t alignment)
{
    BlobBlock& top = m_Blocks.back();
    top.cursor = AlignUp(top.position + top.cursor, alignment) - top.position;
}

void BlobWriter::WriteOffsetField(bool nonNull, BlobLink* link, uint32_t alignment)
{
    m_PushPending = nonNull;
    const uint32_t target = AlignedOutputSize(alignment);
    BlobBlock& top = m_Blocks.back();
    const uint32_t field = top.position + top.cursor;
    WriteWord(field, nonNull ? target - field : 0, 0);
    if (link)
        *link = nonNull ? BlobLink{field, target, uint32_t(m_Output.size())} : BlobLink();
    top.cursor += m_WideOffsets ? 8 : 4;
    if (IsRunningPlatform())
        top.cursor += 4;
}

void BlobWriter::WriteWord(uint32_t position, uint32_t low, uint32_t high)
{
    uint32_t words[2] = {low, high};
    if (m_Swap)
    {
        words[0] = ByteSwap(m_WideOffsets ? high : low);
        words[1] = ByteSwap(low);
    }
    memcpy(m_Output.data() + position, words, m_WideOffsets ? 8 : 4);
}
