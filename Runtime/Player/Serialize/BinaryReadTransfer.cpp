#include "Runtime/Player/Serialize/BinaryReadTransfer.h"

bool BinaryReadTransfer::ReadCount(uint32_t& count, uint64_t minimumElementSize)
{
    count = 0;
    m_Reader.Read4(&count);
    if (m_Reader.IsOutOfBounds())
    {
        count = 0;
        return false;
    }
    // Reports the corruption and marks the reader when the count cannot fit.
    if (!m_Reader.CanRead(uint64_t(count) * minimumElementSize))
    {
        count = 0;
        return false;
    }
    return true;
}

void BinaryReadTransfer::ReadString(std::string& data)
{
    uint32_t length = 0;
    data.clear();
    if (ReadCount(length, 1) && length > 0)
    {
        data.resize(length);
        if (data.size() == length)
            m_Reader.ReadBulk(data.data(), length);
        else
            data.clear();
    }
    m_Reader.Align();
}

void BinaryReadTransfer::TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags)
{
    ReadCount(length, 1);
}

void BinaryReadTransfer::TransferRawDataPayload(uint32_t length, void* buffer)
{
    if (length == 0)
        return;
    if (buffer)
        m_Reader.ReadBulk(buffer, length);
    else
        m_Reader.Skip(length);
    m_Reader.Align();
}
