#pragma once
// The client side of the lightweight database: requests to a database server reached over the
// peer the client is attached to. A request starts with its message identifier and the
// caller's header bytes (a protocol version, say), then the table name and password; the
// server answers a query with kDatabaseQueryReply and a serialized DataTable, or with
// kDatabaseUnknownTable or kDatabaseIncorrectPassword. Requests go with high priority,
// reliably and in order, on channel 0.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/DataTable.h"
#include "Platform/Network/NetPeer.h"

namespace Platform
{
class LightweightDatabaseClient : public NetPlugin
{
  public:
    // How a row update treats a row that does not exist yet.
    enum UpdateMode : uint8_t
    {
        kUpdateExistingRow = 0,
        kUpdateOrAddRow = 1,
        kAddRow = 2,
    };

    // A query of the whole table: no column subset, filter or row list. False when the client
    // is not attached or the peer could not send.
    bool QueryTable(const std::vector<uint8_t>& header, const std::string& tableName,
                    const std::string& password, const SystemAddress& server);
    // hasRowId: the update names the row (rowId); otherwise the server picks one.
    bool UpdateRow(const std::vector<uint8_t>& header, const std::string& tableName,
                   const std::string& password, UpdateMode mode, bool hasRowId, uint32_t rowId,
                   const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server);

  private:
    bool SendRequest(const BitStream& request, const SystemAddress& server);
};

// What a database server reads from a request (the header is headerSize bytes).
struct DatabaseQueryRequest
{
    std::vector<uint8_t> header;
    std::string tableName;
    std::string password;
    bool Deserialize(BitStream& in, size_t headerSize);
};

struct DatabaseUpdateRequest
{
    std::vector<uint8_t> header;
    std::string tableName;
    std::string password;
    uint8_t mode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCellUpdate> cells;
    bool Deserialize(BitStream& in, size_t headerSize);
};
} // namespace Platform
