#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"

void BinaryWriteTransfer::WriteString(const std::string& data)
{
    const uint32_t length = uint32_t(data.size());
    m_Writer.Write4(&length);
    m_Writer.WriteBulk(data.data(), length);
    m_Writer.Align();
}
