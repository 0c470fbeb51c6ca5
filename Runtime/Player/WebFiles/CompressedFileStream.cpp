#include "Runtime/Player/WebFiles/CompressedFileStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Player/WebFiles/LzmaStreamAllocator.h"

namespace
{
uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The dictionary never needs to be larger than the data: no match can reach further back than
// the start. A smaller dictionary spares memory; one still too large is refused.
SRes LimitDictionary(uint8_t props[LZMA_PROPS_SIZE], uint32_t totalSize)
{
    const uint32_t declared = ReadLittleEndian32(props + 1);
    const uint32_t needed = std::max<uint32_t>(totalSize, 1u << 12);
    if (declared <= needed || declared <= kSharedLzmaDictionarySize)
        return declared > kMaxLzmaDictionarySize ? SZ_ERROR_UNSUPPORTED : SZ_OK;
    if (needed > kMaxLzmaDictionarySize)
        return SZ_ERROR_UNSUPPORTED;
    for (int i = 0; i < 4; ++i)
        props[1 + i] = uint8_t(needed >> (8 * i));
    return SZ_OK;
}
} // namespace

CompressedFileStream::CompressedFileStream()
{
    LzmaDec_Construct(&m_Decoder);
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

void CompressedFileStream::ReleaseDecoder()
{
    if (m_DecoderAllocated)
        LzmaDec_Free(&m_Decoder, GetWebStreamLzmaAllocator());
    m_DecoderAllocated = false;
    if (m_OutputBuffer)
        VANTU_FREE(kMemFile, m_OutputBuffer);
    m_OutputBuffer = nullptr;
}

void CompressedFileStream::Finish()
{
    ReleaseDecoder();
}

bool CompressedFileStream::ReadLzmaHeader(const uint8_t*& data, uint32_t& length)
{
    if (length < kLzmaHeaderSize)
    {
        SetError(FormatString("Invalid Vantu Web File (LZMA header to short, got %d, needed %d).",
                              int(length), int(kLzmaHeaderSize)));
        return false;
    }
    const uint32_t totalSize = ReadLittleEndian32(data + LZMA_PROPS_SIZE);
    uint8_t props[LZMA_PROPS_SIZE];
    memcpy(props, data, LZMA_PROPS_SIZE);
    SRes result = LimitDictionary(props, totalSize);
    if (result == SZ_OK)
        result = LzmaDec_Allocate(&m_Decoder, props, LZMA_PROPS_SIZE, GetWebStreamLzmaAllocator());
    if (result != SZ_OK)
    {
        SetError(FormatString(
            "Invalid Vantu Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
            int(result), data[0], data[1], data[2], data[3], data[4]));
        return false;
    }
    m_DecoderAllocated = true;
    LzmaDec_Init(&m_Decoder);
    m_TotalSize = totalSize;
    m_OutputBuffer = static_cast<uint8_t*>(MemoryAllocate(
        kDecompressBufferSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!m_OutputBuffer)
    {
        SetError("Invalid Vantu Web File (Decompression Failure).");
        return false;
    }
    data += kLzmaHeaderSize;
    length -= kLzmaHeaderSize;
    m_HeaderRead = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* data, uint32_t length)
{
    if (HasError())
        return;
    if (!m_HeaderRead && !ReadLzmaHeader(data, length))
        return;
    for (;;)
    {
        const uint32_t processed = GetProcessedSize();
        const uint32_t remaining = m_TotalSize - processed;
        // Whatever follows the last byte (an end mark, padding) is not the stored data.
        if (remaining == 0)
            return;
        SizeT outputSize = std::min(remaining, kDecompressBufferSize);
        const ELzmaFinishMode mode = remaining < kDecompressBufferSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        SizeT inputSize = length;
        ELzmaStatus status;
        const SRes result =
            LzmaDec_DecodeToBuf(&m_Decoder, m_OutputBuffer, &outputSize, data, &inputSize, mode, &status);
        if (result != SZ_OK)
        {
            SetError("Invalid Vantu Web File (Decompression Failure).");
            return;
        }
        if (outputSize == 0)
            return;
        ProcessDecompressed(uint32_t(outputSize));
        if (HasError())
            return;
        m_ProcessedSize.store(processed + uint32_t(outputSize), std::memory_order_release);
        data += inputSize;
        length -= uint32_t(inputSize);
    }
}

void CompressedFileStreamMemory::AddEntry(const char* name, uint32_t start, uint32_t end)
{
    if (GetProcessedSize() >= end)
        PushEntry(name, start, end, m_Blocks.GetTable());
}

void CompressedFileStreamMemory::Finish()
{
    if (!HasError())
    {
        ParseDirectoryFromBlocks(m_Blocks.GetTable(), GetProcessedSize(), false);
        if (!HasError())
            CheckCrc();
    }
    CompressedFileStream::Finish();
}

void CompressedFileStreamMemory::ProcessDecompressed(uint32_t count)
{
    if (!m_Blocks.Write(GetTotalSize(), GetProcessedSize(), GetOutputBuffer(), count))
        SetError(kStreamBlocksAllocationError);
}
