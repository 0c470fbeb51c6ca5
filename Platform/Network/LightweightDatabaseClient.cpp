/*
 * Builds the requests of the lightweight database and reads them back on the server's side. Both
 * kinds of request share a head, written and read by one pair of helpers, and add their own fields
 * after it. The finished stream goes to the attached peer, so the result of a request tells
 * whether the peer took it, not how the server answered.
 */
#include "Platform/Network/LightweightDatabaseClient.h"

namespace Platform
{
namespace
{
void WriteRequestHead(BitStream& out, uint8_t identifier, const std::vector<uint8_t>& header,
                      const std::string& tableName, const std::string& password)
{
    // The header bytes go without a length, so the reader has to be told their number as
    // headerSize.
    out.WriteUInt8(identifier);
    out.WriteBytes(header.data(), header.size());
    out.WriteString(tableName);
    out.WriteString(password);
}

bool ReadRequestHead(BitStream& in, size_t headerSize, std::vector<uint8_t>& header, std::string& tableName,
                     std::string& password)
{
    uint8_t identifier;
    // The identifier is read only to get past it; its value is not compared here. The header size
    // is checked before the vector grows to it.
    if (!in.ReadUInt8(identifier) || headerSize > in.GetUnreadSize())
        return false;
    header.resize(headerSize);
    return in.ReadBytes(header.data(), headerSize) && in.ReadString(tableName) && in.ReadString(password);
}
} // namespace

bool LightweightDatabaseClient::QueryTable(const std::vector<uint8_t>& header, const std::string& tableName,
                                           const std::string& password, const SystemAddress& server)
{
    BitStream request;
    WriteRequestHead(request, kDatabaseQueryRequest, header, tableName, password);
    // Three zero counts, 6 bytes in all, say that nothing narrows the query.
    request.WriteUInt8(0);  // columns of the subset
    request.WriteUInt8(0);  // filters
    request.WriteUInt32(0); // row IDs
    return SendRequest(request, server);
}

bool LightweightDatabaseClient::UpdateRow(const std::vector<uint8_t>& header, const std::string& tableName,
                                          const std::string& password, UpdateMode mode, bool hasRowId,
                                          uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells,
                                          const SystemAddress& server)
{
    BitStream request;
    WriteRequestHead(request, kDatabaseUpdateRow, header, tableName, password);
    request.WriteUInt8(mode);
    request.WriteUInt8(hasRowId ? 1 : 0);
    // The ID is present only when the flag before it is 1; the reader decides by that flag whether
    // to take 4 more bytes.
    if (hasRowId)
        request.WriteUInt32(rowId);
    request.WriteUInt8(uint8_t(cells.size()));
    for (const DatabaseCellUpdate& update : cells)
    {
        request.WriteString(update.columnName);
        update.cell.Serialize(request);
    }
    return SendRequest(request, server);
}

bool LightweightDatabaseClient::SendRequest(const BitStream& request, const SystemAddress& server)
{
    NetPeer* peer = GetPeer();
    return peer && peer->Send(request, kHighPriority, kReliableOrdered, 0, server);
}

bool DatabaseQueryRequest::Deserialize(BitStream& in, size_t headerSize)
{
    // Stops after the password; the subset, filter and row counts that QueryTable writes stay
    // unread in the stream.
    return ReadRequestHead(in, headerSize, header, tableName, password);
}

bool DatabaseUpdateRequest::Deserialize(BitStream& in, size_t headerSize)
{
    uint8_t named = 0, count = 0;
    if (!ReadRequestHead(in, headerSize, header, tableName, password) || !in.ReadUInt8(mode) ||
        !in.ReadUInt8(named))
        return false;
    hasRowId = named != 0;
    // Without a named row, rowId keeps the value it had before the call.
    if ((hasRowId && !in.ReadUInt32(rowId)) || !in.ReadUInt8(count))
        return false;
    // The count is a single byte, so this makes at most 255 entries. If one of them cannot be
    // read, the call fails with the cells partly filled.
    cells.resize(count);
    for (DatabaseCellUpdate& update : cells)
        if (!in.ReadString(update.columnName) || !update.cell.Deserialize(in))
            return false;
    return true;
}
} // namespace Platform
