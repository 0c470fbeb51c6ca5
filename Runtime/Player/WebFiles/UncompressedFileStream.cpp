/*
 * Copies each arriving piece into the blocks and counts what was kept; that count decides which
 * directory entries are complete enough to list. Finish parses the directory strictly and checks
 * the CRC only if no error came up.
 */
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

void UncompressedFileStream::AddEntry(const char* name, uint32_t start, uint32_t end)
{
    if (GetProcessedSize() >= end)
        PushEntry(name, start, end, m_Blocks.GetTable());
}

void UncompressedFileStream::Finish()
{
    if (HasError())
        return;
    ParseDirectoryFromBlocks(m_Blocks.GetTable(), GetProcessedSize(), false);
    if (!HasError())
        CheckCrc();
}

uint32_t UncompressedFileStream::AcceptedLength(uint32_t length)
{
    const uint32_t received = GetProcessedSize();
    // The count never exceeds the total, so this cannot wrap. With total 1000, 900 received and a
    // piece of 150, room is 100 and 50 bytes are dropped.
    const uint32_t room = m_TotalSize - received;
    if (length <= room)
        return length;
    const uint32_t dropped = length - room;
    m_DroppedSize.store(GetDroppedSize() + dropped, std::memory_order_release);
    const uint64_t claimed = uint64_t(received) + GetDroppedSize() + room;
    ErrorString(
        FormatString("Processing more than expected, %d < %d", int(claimed), int(m_TotalSize)).c_str());
    return room;
}

void UncompressedFileStream::AddReceived(uint32_t length)
{
    m_ReceivedSize.store(GetProcessedSize() + length, std::memory_order_release);
}

void UncompressedFileStream::Feed(const uint8_t* data, uint32_t length)
{
    const uint32_t accepted = AcceptedLength(length);
    if (accepted == 0)
        return;
    if (!m_Blocks.Write(m_TotalSize, GetProcessedSize(), data, accepted))
    {
        SetError(kStreamBlocksAllocationError);
        return;
    }
    // Counted only after the copy, so a reader that sees the new size finds the bytes in place.
    AddReceived(accepted);
}
