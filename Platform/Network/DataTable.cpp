/*
 * Holds and compares table cells and moves whole tables through a BitStream. A table is written as
 * its column count and columns, then its row count and rows, each row being its ID and one
 * self-describing cell per column. Reading follows the same order and checks each count against
 * the unread bytes before making room for it.
 */
#include "Platform/Network/DataTable.h"

namespace Platform
{
void DataCell::Set(double value)
{
    // Drops the value of the former kind, so that a cell holds one payload at a time.
    Clear();
    isEmpty = false;
    kind = kNumericCell;
    number = value;
}

void DataCell::Set(const std::string& value)
{
    Clear();
    isEmpty = false;
    kind = kTextCell;
    text = value;
}

void DataCell::Set(const void* data, size_t size)
{
    Clear();
    isEmpty = false;
    kind = kBinaryCell;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    binary.assign(bytes, bytes + size);
}

bool DataCell::operator==(const DataCell& other) const
{
    // Two empty cells are equal whatever their kind, and an empty cell never equals a filled one.
    if (isEmpty || other.isEmpty)
        return isEmpty == other.isEmpty;
    if (kind != other.kind)
        return false;
    switch (kind)
    {
    case kNumericCell:
        return number == other.number;
    case kTextCell:
        return text == other.text;
    default:
        return binary == other.binary;
    }
}

void DataCell::Serialize(BitStream& out) const
{
    // 0xFF lies outside the cell kinds and marks an empty cell, whose kind is not sent.
    out.WriteUInt8(isEmpty ? 0xFF : kind);
    if (isEmpty)
        return;
    if (kind == kNumericCell)
        out.WriteDouble(number);
    else if (kind == kTextCell)
        out.WriteString(text);
    else
    {
        out.WriteUInt32(uint32_t(binary.size()));
        out.WriteBytes(binary.data(), binary.size());
    }
}

bool DataCell::Deserialize(BitStream& in)
{
    Clear();
    uint8_t tag;
    if (!in.ReadUInt8(tag))
        return false;
    if (tag == 0xFF)
        return true;
    if (tag == kNumericCell)
    {
        if (!in.ReadDouble(number))
            return false;
    }
    else if (tag == kTextCell)
    {
        if (!in.ReadString(text))
            return false;
    }
    else if (tag == kBinaryCell)
    {
        uint32_t size;
        // The size is checked before the resize, so a false length cannot cause a huge allocation.
        if (!in.ReadUInt32(size) || size > in.GetUnreadSize())
            return false;
        binary.resize(size);
        in.ReadBytes(binary.data(), size);
    }
    else
        return false;
    // Set last, so a cell whose reading fails stays empty.
    isEmpty = false;
    kind = DataCellKind(tag);
    return true;
}

void DataTable::Serialize(BitStream& out) const
{
    out.WriteUInt32(uint32_t(columns.size()));
    for (const DataTableColumn& column : columns)
    {
        out.WriteString(column.name);
        out.WriteUInt8(column.kind);
    }
    out.WriteUInt32(uint32_t(rows.size()));
    for (const DataTableRow& row : rows)
    {
        out.WriteUInt32(row.rowId);
        // The reader expects exactly one cell per column, so a short row is filled up with empty
        // cells and surplus cells are left out.
        for (size_t i = 0; i < columns.size(); ++i)
            (i < row.cells.size() ? row.cells[i] : DataCell()).Serialize(out);
    }
}

bool DataTable::Deserialize(BitStream& in)
{
    columns.clear();
    rows.clear();
    uint32_t columnCount, rowCount;
    // Every column takes at least 5 bytes and every cell at least 1, which bounds the counts.
    bool ok = in.ReadUInt32(columnCount) && columnCount <= in.GetUnreadSize() / 5;
    for (uint32_t i = 0; ok && i < columnCount; ++i)
    {
        DataTableColumn column;
        uint8_t kind = 0;
        ok = in.ReadString(column.name) && in.ReadUInt8(kind) && kind <= kBinaryCell;
        column.kind = DataCellKind(kind);
        columns.push_back(column);
    }
    // A row takes 4 bytes for its ID and at least 1 per cell: with 3 columns and 70 unread bytes,
    // at most 70 / 7 = 10 rows can follow.
    ok = ok && in.ReadUInt32(rowCount) && rowCount <= in.GetUnreadSize() / (4 + columnCount);
    for (uint32_t r = 0; ok && r < rowCount; ++r)
    {
        DataTableRow row;
        ok = in.ReadUInt32(row.rowId);
        // With no cells after a failed ID, the loop below has nothing to read.
        row.cells.resize(ok ? columnCount : 0);
        for (DataCell& cell : row.cells)
            if (!(ok = ok && cell.Deserialize(in)))
                break;
        rows.push_back(std::move(row));
    }
    if (!ok)
    {
        columns.clear();
        rows.clear();
    }
    return ok;
}
} // namespace Platform
