#pragma once
// The lightweight database's table: named, typed columns and rows of cells, each cell empty or
// holding a number, a text or binary data. A query reply carries one table; its encoding is
// Serialize's, and Deserialize rejects anything that does not fit in what was received.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"

namespace Platform
{
enum DataCellKind : uint8_t
{
    kNumericCell = 0,
    kTextCell = 1,
    kBinaryCell = 2,
};

struct DataCell
{
    bool isEmpty = true;
    DataCellKind kind = kNumericCell;
    double number = 0;
    std::string text;
    std::vector<uint8_t> binary;

    void Set(double value);
    void Set(const std::string& value);
    void Set(const void* data, size_t size);
    void Clear() { *this = DataCell(); }
    bool HasText() const { return !isEmpty && kind == kTextCell; }
    // Bytes of binary data; 0 for other cells.
    size_t GetBinarySize() const { return !isEmpty && kind == kBinaryCell ? binary.size() : 0; }

    bool operator==(const DataCell& other) const;
    bool operator!=(const DataCell& other) const { return !(*this == other); }

    void Serialize(BitStream& out) const;
    bool Deserialize(BitStream& in);
};

// A named cell of a row update.
struct DatabaseCellUpdate
{
    std::string columnName;
    DataCell cell;
};

struct DataTableRow
{
    uint32_t rowId = 0;
    std::vector<DataCell> cells;
};

struct DataTableColumn
{
    std::string name;
    DataCellKind kind = kNumericCell;
};

struct DataTable
{
    std::vector<DataTableColumn> columns;
    std::vector<DataTableRow> rows;

    void Serialize(BitStream& out) const;
    // False on a table that does not fit the remaining bytes; the table is then empty.
    bool Deserialize(BitStream& in);
};
} // namespace Platform
