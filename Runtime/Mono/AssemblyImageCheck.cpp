/*
 * Decides whether the bytes of a managed assembly are well formed before anything relies on them:
 * PE headers, metadata streams and tables, signatures, inheritance and nesting chains, and the IL
 * of the method bodies. CheckAssemblyImage hands the buffer to an ImageChecker, whose Run goes
 * through the stages in a fixed order and stops at the first failure. Earlier stages fill in the
 * section list, heaps, row counts and column widths, and later stages index with them without
 * testing them again, so the order matters. Signature checks pass a cursor by reference from one
 * method to the next, and the first failure's text is what the caller gets.
 */
#include "Runtime/Mono/AssemblyImageCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/FormatString.h"

namespace
{
// One slot for each bit of the 64-bit mask that says which tables are present, so a bit number can
// index the per-table arrays directly.
const int kTableCount = 64;
// One more than the highest table number above kNoTable's gap, 0x2C, and also the number of
// entries in kSchemas. A new table needs its enum value, its schema and this count changed
// together.
const int kKnownTables = 0x2D;
// Bounds the recursion of CheckType and CheckMethodSignature, because a long run of pointer or
// array bytes would otherwise use one stack frame per byte. Depth 64 still passes and 65 fails.
const int kMaxSignatureDepth = 64;

// The values are the table numbers of the file format: the bit in the table stream's mask, the
// high byte of a token, and the index into kSchemas and the row arrays. kNoTable marks a tag with
// no table. At 0xFF it lies beyond those arrays, so it has to be tested for before it is used as
// an index.
enum Table
{
    kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05,
    kMethodDef = 0x06, kParamPtr = 0x07, kParam = 0x08, kInterfaceImpl = 0x09, kMemberRef = 0x0A,
    kConstant = 0x0B, kCustomAttribute = 0x0C, kFieldMarshal = 0x0D, kDeclSecurity = 0x0E,
    kClassLayout = 0x0F, kFieldLayout = 0x10, kStandAloneSig = 0x11, kEventMap = 0x12, kEventPtr = 0x13,
    kEvent = 0x14, kPropertyMap = 0x15, kPropertyPtr = 0x16, kProperty = 0x17, kMethodSemantics = 0x18,
    kMethodImpl = 0x19, kModuleRef = 0x1A, kTypeSpec = 0x1B, kImplMap = 0x1C, kFieldRVA = 0x1D,
    kEncLog = 0x1E, kEncMap = 0x1F, kAssembly = 0x20, kAssemblyProcessor = 0x21, kAssemblyOS = 0x22,
    kAssemblyRef = 0x23, kAssemblyRefProcessor = 0x24, kAssemblyRefOS = 0x25, kFile = 0x26,
    kExportedType = 0x27, kManifestResource = 0x28, kNestedClass = 0x29, kGenericParam = 0x2A,
    kMethodSpec = 0x2B, kGenericParamConstraint = 0x2C,
    kNoTable = 0xFF,
};

// Coded index kinds: their tag width and the tables the tags select.
enum Coded
{
    kTypeDefOrRef, kHasConstant, kHasCustomAttribute, kHasFieldMarshal, kHasDeclSecurity,
    kMemberRefParent, kHasSemantics, kMethodDefOrRef, kMemberForwarded, kImplementation,
    kCustomAttributeType, kResolutionScope, kTypeOrMethodDef, kCodedCount,
};

// A coded index keeps a tag in its low bits and a one-based row number above them. With two tag
// bits, 0x0D splits into tag 1 and row 3, which for kTypeDefOrRef means row 3 of kTypeRef.
struct CodedKind
{
    int tagBits;
    // Can be smaller than the number of values the tag bits can hold: five bits give 32 tags, of
    // which 22 are assigned. CheckRows refuses tags from this count upwards.
    int count;
    uint8_t tables[22];
};

// Entries follow the order of the Coded enum, and a table's position within its entry is the tag
// value. Reordering either one changes how every index of that kind is decoded.
const CodedKind kCodedKinds[kCodedCount] = {
    {2, 3, {kTypeDef, kTypeRef, kTypeSpec}},
    {2, 3, {kField, kParam, kProperty}},
    {5, 22, {kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule,
             kDeclSecurity, kProperty, kEvent, kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef,
             kFile, kExportedType, kManifestResource, kGenericParam, kGenericParamConstraint, kMethodSpec}},
    {1, 2, {kField, kParam}},
    {2, 3, {kTypeDef, kMethodDef, kAssembly}},
    {3, 5, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
    {1, 2, {kEvent, kProperty}},
    {1, 2, {kMethodDef, kMemberRef}},
    {1, 2, {kField, kMethodDef}},
    {2, 3, {kFile, kAssemblyRef, kExportedType}},
    {3, 5, {kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable}},
    {2, 4, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
    {1, 2, {kTypeDef, kMethodDef}},
};

// Column kinds of the table schemas. Below 0x40: a simple index into that table; 0x40 + n:
// coded index of kind n.
enum Column : uint8_t
{
    // The three ranges must stay apart, since CheckRows and ColumnSize tell the kinds of column
    // apart by comparing with 0x40 and kU16. The thirteen coded kinds take 0x40 to 0x4C.
    kU16 = 0x80, kU32, kString, kGuid, kBlob, kEnd,
};
constexpr uint8_t CodedColumn(Coded kind)
{
    return uint8_t(0x40 + kind);
}

// What a blob column holds, for the signature check.
enum BlobKind : uint8_t
{
    // kBlobData means that only the blob's length is checked and its contents are left alone. The
    // other kinds pick a signature grammar in CheckBlob.
    kBlobData, kBlobFieldSig, kBlobMethodSig, kBlobMemberRefSig, kBlobStandAloneSig, kBlobPropertySig,
    kBlobTypeSpec, kBlobMethodSpec,
};

struct Schema
{
    // Ends with kEnd. The longest rows, kAssembly and kAssemblyRef, have nine columns, so ten
    // entries just hold them with the end mark.
    uint8_t columns[10];
    // Applies to any blob column of the row. The tables that name a signature kind here have a
    // single blob column, so one value per table is enough.
    BlobKind blobKind;
};

// Indexed by table number, so the entries must stay in the order of the Table enum. The columns
// also fix the row size: with two-byte indices a kMethodDef row takes 4 + 2 + 2 + 2 + 2 + 2 = 14
// bytes.
const Schema kSchemas[kKnownTables] = {
    {{kU16, kString, kGuid, kGuid, kGuid, kEnd}, kBlobData},
    {{CodedColumn(kResolutionScope), kString, kString, kEnd}, kBlobData},
    {{kU32, kString, kString, CodedColumn(kTypeDefOrRef), kField, kMethodDef, kEnd}, kBlobData},
    {{kField, kEnd}, kBlobData},
    {{kU16, kString, kBlob, kEnd}, kBlobFieldSig},
    {{kMethodDef, kEnd}, kBlobData},
    {{kU32, kU16, kU16, kString, kBlob, kParam, kEnd}, kBlobMethodSig},
    {{kParam, kEnd}, kBlobData},
    {{kU16, kU16, kString, kEnd}, kBlobData},
    {{kTypeDef, CodedColumn(kTypeDefOrRef), kEnd}, kBlobData},
    {{CodedColumn(kMemberRefParent), kString, kBlob, kEnd}, kBlobMemberRefSig},
    {{kU16, CodedColumn(kHasConstant), kBlob, kEnd}, kBlobData},
    {{CodedColumn(kHasCustomAttribute), CodedColumn(kCustomAttributeType), kBlob, kEnd}, kBlobData},
    {{CodedColumn(kHasFieldMarshal), kBlob, kEnd}, kBlobData},
    {{kU16, CodedColumn(kHasDeclSecurity), kBlob, kEnd}, kBlobData},
    {{kU16, kU32, kTypeDef, kEnd}, kBlobData},
    {{kU32, kField, kEnd}, kBlobData},
    {{kBlob, kEnd}, kBlobStandAloneSig},
    {{kTypeDef, kEvent, kEnd}, kBlobData},
    {{kEvent, kEnd}, kBlobData},
    {{kU16, kString, CodedColumn(kTypeDefOrRef), kEnd}, kBlobData},
    {{kTypeDef, kProperty, kEnd}, kBlobData},
    {{kProperty, kEnd}, kBlobData},
    {{kU16, kString, kBlob, kEnd}, kBlobPropertySig},
    {{kU16, kMethodDef, CodedColumn(kHasSemantics), kEnd}, kBlobData},
    {{kTypeDef, CodedColumn(kMethodDefOrRef), CodedColumn(kMethodDefOrRef), kEnd}, kBlobData},
    {{kString, kEnd}, kBlobData},
    {{kBlob, kEnd}, kBlobTypeSpec},
    {{kU16, CodedColumn(kMemberForwarded), kString, kModuleRef, kEnd}, kBlobData},
    {{kU32, kField, kEnd}, kBlobData},
    {{kU32, kU32, kEnd}, kBlobData},
    {{kU32, kEnd}, kBlobData},
    {{kU32, kU16, kU16, kU16, kU16, kU32, kBlob, kString, kString, kEnd}, kBlobData},
    {{kU32, kEnd}, kBlobData},
    {{kU32, kU32, kU32, kEnd}, kBlobData},
    {{kU16, kU16, kU16, kU16, kU32, kBlob, kString, kString, kBlob, kEnd}, kBlobData},
    {{kU32, kAssemblyRef, kEnd}, kBlobData},
    {{kU32, kU32, kU32, kAssemblyRef, kEnd}, kBlobData},
    {{kU32, kString, kBlob, kEnd}, kBlobData},
    {{kU32, kU32, kString, kString, CodedColumn(kImplementation), kEnd}, kBlobData},
    {{kU32, kU32, kString, CodedColumn(kImplementation), kEnd}, kBlobData},
    {{kTypeDef, kTypeDef, kEnd}, kBlobData},
    {{kU16, kU16, CodedColumn(kTypeOrMethodDef), kString, kEnd}, kBlobData},
    {{CodedColumn(kMethodDefOrRef), kBlob, kEnd}, kBlobMethodSpec},
    {{kGenericParam, CodedColumn(kTypeDefOrRef), kEnd}, kBlobData},
};

// The columns that start a run of rows of another table, which may point one past its end.
bool IsMemberList(int table, int column)
{
    // An owner whose run is empty at the end of the target table has no row to name. With 10
    // fields in the image, a last type without fields stores 11, which CheckRows accepts for these
    // columns and no others.
    return (table == kTypeDef && (column == 4 || column == 5)) || (table == kMethodDef && column == 5) ||
           ((table == kEventMap || table == kPropertyMap) && column == 1);
}

uint32_t Read16(const uint8_t* p)
{
    // Puts the value together byte by byte, so it works at odd addresses and on a host of either
    // byte order. There is no bounds test here: the caller must know that the bytes exist.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Read32(const uint8_t* p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

// The fields are ordered for MapRVA's use and not as in the file, so CheckPE has to pick the
// header offsets in this order when it fills one in.
struct Section
{
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
};

// A view into the image's bytes that owns nothing. A stream the image doesn't have stays at null
// and size 0, which the index checks allow for.
struct Heap
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Reads a compressed unsigned integer of a signature or blob length; false past the end.
bool ReadCompressed(const uint8_t*& p, const uint8_t* end, uint32_t& value)
{
    // The cursor moves only on success. The top bits of the first byte give the length of the
    // number, and each form checks its own byte count before it reads further.
    if (p >= end)
        return false;
    if ((p[0] & 0x80) == 0)
    {
        value = p[0];
        p += 1;
        return true;
    }
    // Fourteen bits of value over two bytes, high part first: 0x81 0x20 gives 1 * 256 + 32 = 288.
    if ((p[0] & 0xC0) == 0x80)
    {
        if (end - p < 2)
            return false;
        value = uint32_t(p[0] & 0x3F) << 8 | p[1];
        p += 2;
        return true;
    }
    // Twenty-nine bits over four bytes, again high part first: 0xC0 0x00 0x40 0x00 gives 16384.
    if ((p[0] & 0xE0) == 0xC0)
    {
        if (end - p < 4)
            return false;
        value = uint32_t(p[0] & 0x1F) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        p += 4;
        return true;
    }
    // A first byte with its top three bits set starts none of the three forms.
    return false;
}

// The columns whose coded or simple index must name a row: the runtime looks the row up
// without checking for the null index (table, column).
const uint8_t kRequiredIndices[][2] = {
    {kTypeRef, 0},
    {kInterfaceImpl, 0},
    {kInterfaceImpl, 1},
    {kMemberRef, 0},
    {kConstant, 1},
    {kCustomAttribute, 0},
    {kCustomAttribute, 1},
    {kFieldMarshal, 0},
    {kDeclSecurity, 1},
    {kClassLayout, 2},
    {kFieldLayout, 1},
    {kEventMap, 0},
    {kPropertyMap, 0},
    {kMethodSemantics, 1},
    {kMethodSemantics, 2},
    {kMethodImpl, 0},
    {kMethodImpl, 1},
    {kMethodImpl, 2},
    {kImplMap, 1},
    {kFieldRVA, 1},
    {kGenericParam, 2},
    {kMethodSpec, 0},
    {kGenericParamConstraint, 0},
    {kGenericParamConstraint, 1},
};

// What follows an instruction's opcode in the code stream.
enum Operand : uint8_t
{
    // The order of these values matters twice in CheckCode: they index its operand size table, and
    // the token kinds are recognised as the range from kOpMethod to kOpAnyToken.
    kOpNone,
    kOpInt8,
    kOpInt16,
    kOpInt32,
    kOpInt64,
    kOpBranch8,
    kOpBranch32,
    // The fixed operand is just the four-byte case count. The jump table after it varies in
    // length, and CheckCode steps over it separately.
    kOpSwitch,
    // Metadata tokens, by what they must name.
    kOpMethod,
    kOpField,
    kOpType,
    kOpString,
    kOpSignature,
    kOpAnyToken,
    kOpInvalid,
};

// The operand of each one-byte opcode (0xFE starts a two-byte opcode).
Operand OneByteOperand(uint8_t op)
{
    // Opcodes that fit none of the ranges or cases here, such as 0x24, reach the default and
    // become kOpInvalid, which fails the method. An opcode put under the wrong operand would make
    // CheckCode lose its place for the rest of the body.
    if (op <= 0x0D || (op >= 0x14 && op <= 0x1E) || op == 0x25 || op == 0x26 || op == 0x2A ||
        (op >= 0x46 && op <= 0x6E) || op == 0x76 || op == 0x7A || (op >= 0x82 && op <= 0x8B) || op == 0x8E ||
        (op >= 0x90 && op <= 0xA2) || (op >= 0xB3 && op <= 0xBA) || op == 0xC3 ||
        (op >= 0xD1 && op <= 0xDC) || op == 0xDF || op == 0xE0)
        return kOpNone;
    if ((op >= 0x0E && op <= 0x13) || op == 0x1F)
        return kOpInt8;
    // 0x20 carries a 32-bit integer and 0x22 a 32-bit float. The walk only needs the width, so
    // they share a kind, as the 64-bit pair below does.
    if (op == 0x20 || op == 0x22)
        return kOpInt32;
    if (op == 0x21 || op == 0x23)
        return kOpInt64;
    if ((op >= 0x2B && op <= 0x37) || op == 0xDE)
        return kOpBranch8;
    if ((op >= 0x38 && op <= 0x44) || op == 0xDD)
        return kOpBranch32;
    switch (op)
    {
    case 0x45:
        return kOpSwitch;
    case 0x27:
    case 0x28:
    case 0x6F:
    case 0x73:
        return kOpMethod;
    case 0x29:
        return kOpSignature;
    case 0x70:
    case 0x71:
    case 0x74:
    case 0x75:
    case 0x79:
    case 0x81:
    case 0x8C:
    case 0x8D:
    case 0x8F:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0xC2:
    case 0xC6:
        return kOpType;
    case 0x72:
        return kOpString;
    case 0x7B:
    case 0x7C:
    case 0x7D:
    case 0x7E:
    case 0x7F:
    case 0x80:
        return kOpField;
    case 0xD0:
        // Loads a runtime handle, which may stand for a type, a method or a field, so the token is
        // not tied to one of them.
        return kOpAnyToken;
    default:
        return kOpInvalid;
    }
}

Operand TwoByteOperand(uint8_t op)
{
    // Takes the byte after the 0xFE prefix. Its numbering is separate from the one-byte opcodes:
    // 0x06 here takes a method token, while a plain 0x06 has no operand.
    if (op <= 0x05 || op == 0x0F || op == 0x11 || op == 0x13 || op == 0x14 || op == 0x17 || op == 0x18 ||
        op == 0x1A || op == 0x1D || op == 0x1E)
        return kOpNone;
    if (op == 0x06 || op == 0x07)
        return kOpMethod;
    if (op >= 0x09 && op <= 0x0E)
        return kOpInt16;
    if (op == 0x12 || op == 0x19)
        return kOpInt8;
    if (op == 0x15 || op == 0x16 || op == 0x1C)
        return kOpType;
    return kOpInvalid;
}

// Checks one image once: the tables and heaps found by one stage are left in the members for the
// next. It keeps pointers into the caller's buffer and copies none of it, so the buffer must stay
// alive and unchanged while Run works.
class ImageChecker
{
  public:
    ImageChecker(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Run();
    std::string error;

  private:
    // Returns false so that a check can fail in one statement. The first text wins because the
    // innermost check runs first and knows most: when a custom modifier names a missing type, that
    // message stays and the modifier's more general one is dropped.
    bool Fail(const std::string& text)
    {
        if (error.empty())
            error = text;
        return false;
    }
    // The file offset of an RVA range inside one section's raw data.
    bool MapRVA(uint32_t rva, uint32_t length, uint32_t& offset) const;
    bool CheckPE();
    bool CheckMetadataRoot();
    bool CheckTables();
    bool CheckRows();
    bool CheckLists();
    bool CheckInheritance();
    bool CheckMethodBodies();
    bool CheckCode(uint32_t method, const uint8_t* code, uint32_t codeSize);
    // Unlike the other checks it records no error text. CheckCode reports the failure, since it
    // knows the method and the IL offset.
    bool CheckToken(uint32_t token, uint8_t operand);
    bool IsFieldMemberRef(uint32_t row) const;
    bool CheckBlob(uint32_t index, BlobKind kind);

    uint32_t ColumnSize(uint8_t column) const;
    uint32_t Cell(int table, uint32_t row, int column) const;
    bool CheckTypeDefOrRefEncoded(uint32_t value);
    bool CheckType(const uint8_t*& p, const uint8_t* end, int depth);
    bool CheckCustomModifiers(const uint8_t*& p, const uint8_t* end);
    bool CheckMethodSignature(const uint8_t*& p, const uint8_t* end, int depth);
    bool CheckRetOrParam(const uint8_t*& p, const uint8_t* end, int depth, bool isReturn);
    bool CheckLocals(const uint8_t*& p, const uint8_t* end);

    const uint8_t* m_Data;
    size_t m_Size;
    std::vector<Section> m_Sections;
    uint32_t m_MetadataOffset = 0;
    uint32_t m_MetadataSize = 0;
    Heap m_Strings, m_UserStrings, m_Blob, m_Guid, m_TableStream;
    // Stays 0 for a table the image doesn't have, so loops over its rows do nothing and any index
    // into it other than null is out of range.
    uint32_t m_Rows[kTableCount] = {};
    uint32_t m_RowSize[kTableCount] = {};
    // Byte offset of each column within its row. It depends on the index widths of this image, so
    // CheckTables works it out once and Cell looks it up.
    uint32_t m_ColumnOffset[kTableCount][10] = {};
    const uint8_t* m_TableData[kTableCount] = {};
    // Bits 1, 2 and 4 widen the string, GUID and blob indices to four bytes, and bit 0x40
    // announces the extra word after the row counts.
    uint8_t m_HeapSizes = 0;
};

// For a section at address 0x2000 with raw offset 0x200 and raw size 0x400, RVA 0x2050 gives file
// offset 0x250. A range of 0x20 bytes from 0x23F0 fails, because 0x3F0 + 0x20 goes past 0x400. The
// range has to fit in the one section that holds its start.
bool ImageChecker::MapRVA(uint32_t rva, uint32_t length, uint32_t& offset) const
{
    for (const Section& section : m_Sections)
    {
        // The larger of the two sizes decides which section an address belongs to, and then the
        // raw size decides whether the file has bytes for it. An address in the part that is only
        // zero-filled at load finds its section but fails the second test.
        const uint64_t extent = std::max(section.virtualSize, section.rawSize);
        if (rva < section.virtualAddress || uint64_t(rva) - section.virtualAddress >= extent)
            continue;
        // Kept in 64 bits so that adding the length cannot wrap round and let a huge range
        // through.
        const uint64_t inSection = uint64_t(rva) - section.virtualAddress;
        if (inSection + length > section.rawSize)
            return false;
        offset = uint32_t(section.rawOffset + inSection);
        return uint64_t(offset) + length <= m_Size;
    }
    return false;
}

bool ImageChecker::CheckPE()
{
    // 0x40 bytes cover the header up to the end of the four-byte field at 0x3C, which is read
    // next.
    if (m_Size < 0x40 || m_Data[0] != 'M' || m_Data[1] != 'Z')
        return Fail("not a PE image (no MZ header)");
    const uint32_t pe = Read32(m_Data + 0x3C);
    // 24 bytes are the four of the signature and the 20 of the COFF header, so the two COFF fields
    // below can be read without another test.
    if (uint64_t(pe) + 24 > m_Size || std::memcmp(m_Data + pe, "PE\0\0", 4) != 0)
        return Fail("the PE signature is missing or out of the file");
    const uint8_t* coff = m_Data + pe + 4;
    const uint32_t sectionCount = Read16(coff + 2);
    const uint32_t optionalSize = Read16(coff + 16);
    const uint64_t optional = uint64_t(pe) + 24;
    if (optional + optionalSize > m_Size || optionalSize < 2)
        return Fail("the PE optional header is out of the file");
    const uint32_t magic = Read16(m_Data + optional);
    // Offset of the data directories in the optional header, which differs between the 32-bit and
    // the 64-bit form. Zero stands for an unknown form.
    const uint32_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
    if (!directories)
        return Fail("the PE optional header has an unknown magic number");
    // The CLI header is data directory 14.
    const uint64_t cliEntry = directories + 14 * 8;
    // For the 32-bit form the entry starts at 96 + 112 = 208, so the header needs at least 216
    // bytes. The directory count sits just before the directories and must be 15 or more to
    // include number 14. The size is tested first, as it also covers the read of that count.
    if (cliEntry + 8 > optionalSize || Read32(m_Data + optional + directories - 4) < 15)
        return Fail("the PE image has no CLI header directory");
    const uint32_t cliRVA = Read32(m_Data + optional + cliEntry);
    const uint32_t cliSize = Read32(m_Data + optional + cliEntry + 4);
    const uint64_t sections = optional + optionalSize;
    if (sectionCount == 0 || sectionCount > 96 || sections + uint64_t(sectionCount) * 40 > m_Size)
        return Fail("the PE section table is out of the file");
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const uint8_t* s = m_Data + sections + i * 40;
        // The header stores virtual size, virtual address, raw size and raw offset from byte 8 on.
        // They are read out of that order to match the fields of Section.
        Section section{Read32(s + 12), Read32(s + 8), Read32(s + 20), Read32(s + 16)};
        if (uint64_t(section.rawOffset) + section.rawSize > m_Size)
            return Fail(FormatString("PE section %u lies outside the file", i));
        m_Sections.push_back(section);
    }
    uint32_t cli = 0;
    // MapRVA searches m_Sections, so this can only come after the section loop. 72 bytes is the
    // size of the CLI header, and mapping all of it at once covers the field reads that follow.
    if (cliSize < 72 || !MapRVA(cliRVA, 72, cli))
        return Fail("the CLI header is outside the image's sections");
    const uint32_t metadataRVA = Read32(m_Data + cli + 8);
    m_MetadataSize = Read32(m_Data + cli + 12);
    // The minimum of 32 bytes lets CheckMetadataRoot read the fixed start of the root without
    // testing first.
    if (m_MetadataSize < 32 || !MapRVA(metadataRVA, m_MetadataSize, m_MetadataOffset))
        return Fail("the metadata lies outside the image's sections");
    // Resources and the strong-name signature, when present, must lie in the image too.
    for (uint32_t entry : {24u, 32u})
    {
        // Each entry is an address followed by a length. Address 0 means that the image doesn't
        // have this part, and its length is then ignored.
        const uint32_t rva = Read32(m_Data + cli + entry);
        const uint32_t length = Read32(m_Data + cli + entry + 4);
        uint32_t ignored = 0;
        if (rva && !MapRVA(rva, length, ignored))
            return Fail("a CLI header directory lies outside the image's sections");
    }
    return true;
}

bool ImageChecker::CheckMetadataRoot()
{
    const uint8_t* root = m_Data + m_MetadataOffset;
    const uint8_t* end = root + m_MetadataSize;
    if (Read32(root) != 0x424A5342)
        return Fail("the metadata root has a wrong signature");
    const uint32_t versionLength = Read32(root + 12);
    // After 16 fixed bytes and the version text come two bytes of flags and two of stream count,
    // hence the extra 4. A text length of 12 puts the count at byte 30. The length must keep the
    // stream headers on a four-byte boundary.
    if (versionLength > 255 || versionLength % 4 != 0 || 16 + uint64_t(versionLength) + 4 > m_MetadataSize)
        return Fail("the metadata version text has a wrong length");
    const uint8_t* p = root + 16 + versionLength;
    const uint32_t streams = Read16(p + 2);
    p += 4;
    for (uint32_t i = 0; i < streams; ++i)
    {
        // Eight bytes of offset and size plus at least one byte of name. The difference is signed,
        // so a cursor that padding has moved beyond the end fails here too.
        if (end - p < 9)
            return Fail("the metadata stream headers run past the metadata");
        const uint32_t offset = Read32(p);
        const uint32_t size = Read32(p + 4);
        const char* name = reinterpret_cast<const char*>(p + 8);
        // A name may take 32 bytes with its terminator, or less when the metadata ends sooner. If
        // strnlen finds no terminator in that room it returns the room itself, which is the
        // failure tested for next.
        const size_t room = std::min<size_t>(32, size_t(end - (p + 8)));
        const size_t length = strnlen(name, room);
        if (length == room)
            return Fail("a metadata stream name is not terminated");
        if (uint64_t(offset) + size > m_MetadataSize)
            return Fail(FormatString("the metadata stream %s lies outside the metadata", name));
        // Stream offsets count from the metadata root and not from the start of the file. Streams
        // with other names are passed over, and if a name occurs twice the later one replaces the
        // earlier.
        const Heap heap{root + offset, size};
        const std::string streamName(name, length);
        if (streamName == "#Strings")
            m_Strings = heap;
        else if (streamName == "#US")
            m_UserStrings = heap;
        else if (streamName == "#Blob")
            m_Blob = heap;
        else if (streamName == "#GUID")
            m_Guid = heap;
        else if (streamName == "#~" || streamName == "#-")
            m_TableStream = heap;
        // The name is stored with its terminator and padded to four bytes: "#~" takes (2 + 4) & ~3
        // = 4 bytes and "#Strings" takes 12.
        p += 8 + ((length + 4) & ~size_t(3));
    }
    if (!m_TableStream.data)
        return Fail("the metadata has no table stream");
    // With a zero as the last byte, a string starting anywhere in the heap ends inside it. That is
    // why CheckRows needs only to compare string indices with the heap size.
    if (m_Strings.size && m_Strings.data[m_Strings.size - 1] != 0)
        return Fail("the string heap does not end with a terminator");
    if (m_Guid.size % 16 != 0)
        return Fail("the GUID heap size is not a multiple of 16");
    return true;
}

// Gives meaningful widths only once m_HeapSizes and all the row counts are read, because the width
// of an index depends on how many rows its target has.
uint32_t ImageChecker::ColumnSize(uint8_t column) const
{
    switch (column)
    {
    case kU16:
        return 2;
    case kU32:
        return 4;
    case kString:
        return (m_HeapSizes & 1) ? 4 : 2;
    case kGuid:
        return (m_HeapSizes & 2) ? 4 : 2;
    case kBlob:
        return (m_HeapSizes & 4) ? 4 : 2;
    default:
        break;
    }
    // A table of 65535 rows is still indexed with two bytes, and one of 65536 needs four.
    if (column < 0x40)
        return m_Rows[column] < 0x10000 ? 2 : 4;
    const CodedKind& kind = kCodedKinds[column - 0x40];
    // One width serves all the tables a coded index can select, so the largest of them decides.
    // Two tag bits leave 14 for the row: 16383 rows fit in two bytes and 16384 do not. Unassigned
    // tags are left out, as kNoTable is no index into m_Rows.
    uint32_t most = 0;
    for (int i = 0; i < kind.count; ++i)
        if (kind.tables[i] != kNoTable)
            most = std::max(most, m_Rows[kind.tables[i]]);
    return most < (1u << (16 - kind.tagBits)) ? 2 : 4;
}

bool ImageChecker::CheckTables()
{
    const uint8_t* p = m_TableStream.data;
    const uint8_t* end = p + m_TableStream.size;
    if (m_TableStream.size < 24)
        return Fail("the table stream is too short");
    m_HeapSizes = p[6];
    // Bit n says that table n is present. Row counts are stored only for the tables present, one
    // after another in table order, so the loop below moves its cursor only on set bits.
    const uint64_t valid = uint64_t(Read32(p + 8)) | uint64_t(Read32(p + 12)) << 32;
    p += 24;
    for (int table = 0; table < kTableCount; ++table)
    {
        if (!(valid >> table & 1))
            continue;
        // Without a schema the row size is unknown, and so is the place where any following table
        // starts.
        if (table >= kKnownTables)
            return Fail(FormatString("the metadata has an unknown table 0x%02x", table));
        if (end - p < 4)
            return Fail("the table row counts run past the table stream");
        m_Rows[table] = Read32(p);
        // A token has 24 bits for the row number, so a larger table would have rows that no token
        // can name.
        if (m_Rows[table] >= 0x01000000)
            return Fail(FormatString("table 0x%02x has too many rows", table));
        p += 4;
    }
    // The #- form carries an extra word after the row counts.
    if (m_HeapSizes & 0x40)
        p += 4;
    // A second loop is needed because widths depend on tables that come later: the base type
    // column of kTypeDef can only be sized once the row count of kTypeSpec is known.
    for (int table = 0; table < kKnownTables; ++table)
    {
        uint32_t size = 0;
        int column = 0;
        for (; kSchemas[table].columns[column] != kEnd; ++column)
        {
            m_ColumnOffset[table][column] = size;
            size += ColumnSize(kSchemas[table].columns[column]);
        }
        m_RowSize[table] = size;
        const uint64_t bytes = uint64_t(size) * m_Rows[table];
        if (bytes > uint64_t(end - p))
            return Fail(FormatString("table 0x%02x runs past the table stream", table));
        // The tables lie back to back in table order, so each one starts where the one before it
        // ends.
        m_TableData[table] = p;
        p += bytes;
    }
    if (m_Rows[kModule] != 1)
        return Fail("the metadata does not have exactly one module row");
    return true;
}

// The row is counted from zero here, while indices and tokens stored in the image count from one,
// so callers holding such a number pass row - 1. Nothing is range-checked: the row must be below
// m_Rows[table].
uint32_t ImageChecker::Cell(int table, uint32_t row, int column) const
{
    const uint8_t* p = m_TableData[table] + size_t(row) * m_RowSize[table] + m_ColumnOffset[table][column];
    return ColumnSize(kSchemas[table].columns[column]) == 2 ? Read16(p) : Read32(p);
}

// Signatures pack a type reference as a row shifted left by two with the tag below: 0x49 is tag 1
// and row 18, the 18th type reference. Tag 3 is tested first because it selects no table.
bool ImageChecker::CheckTypeDefOrRefEncoded(uint32_t value)
{
    const uint32_t tag = value & 3;
    const uint32_t row = value >> 2;
    if (tag == 3 || row == 0 || row > m_Rows[kCodedKinds[kTypeDefOrRef].tables[tag]])
        return Fail("a signature names a type that does not exist");
    return true;
}

// Takes any number of modifiers, including none, and leaves the cursor on the first byte that is
// not one. Each is a marker byte followed by an encoded type.
bool ImageChecker::CheckCustomModifiers(const uint8_t*& p, const uint8_t* end)
{
    while (p < end && (*p == 0x1F || *p == 0x20))
    {
        ++p;
        uint32_t token = 0;
        if (!ReadCompressed(p, end, token) || !CheckTypeDefOrRefEncoded(token))
            return Fail("a signature has a damaged custom modifier");
    }
    return true;
}

// Consumes exactly one type and leaves the cursor behind it, which lets the callers read lists of
// types one after another. Compound types call back into this method with a greater depth: 0x1D
// 0x08, an array of 32-bit integers, is two levels.
bool ImageChecker::CheckType(const uint8_t*& p, const uint8_t* end, int depth)
{
    if (depth > kMaxSignatureDepth)
        return Fail("a signature nests too deeply");
    if (!CheckCustomModifiers(p, end))
        return false;
    if (p >= end)
        return Fail("a signature ends inside a type");
    const uint8_t element = *p++;
    uint32_t value = 0;
    switch (element)
    {
    // These element types are complete in their one byte, so nothing follows to be checked.
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
    case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x16: case 0x18: case 0x19: case 0x1C:
        return true;
    case 0x01: // void only behind a pointer here
        return true;
    case 0x0F: // pointer
    case 0x1D: // single-dimension array
        return CheckType(p, end, depth + 1);
    case 0x11: // value type
    case 0x12: // class
        return ReadCompressed(p, end, value) ? CheckTypeDefOrRefEncoded(value)
                                              : Fail("a signature ends inside a type token");
    case 0x13: // generic parameter of the type
    case 0x1E: // generic parameter of the method
        return ReadCompressed(p, end, value) || Fail("a signature ends inside a generic parameter");
    case 0x14: // array
    {
        if (!CheckType(p, end, depth + 1))
            return false;
        // After the element type come the rank, a counted list of sizes and a counted list of
        // lower bounds. 0x14 0x08 0x02 0x00 0x00 is a two-dimensional array of 32-bit integers
        // with neither list. Each list may be shorter than the rank but not longer.
        uint32_t rank = 0, sizes = 0, bounds = 0;
        if (!ReadCompressed(p, end, rank) || rank == 0 || rank > 32 || !ReadCompressed(p, end, sizes) ||
            sizes > rank)
            return Fail("a signature has a damaged array shape");
        for (uint32_t i = 0; i < sizes; ++i)
            if (!ReadCompressed(p, end, value))
                return Fail("a signature has a damaged array shape");
        if (!ReadCompressed(p, end, bounds) || bounds > rank)
            return Fail("a signature has a damaged array shape");
        for (uint32_t i = 0; i < bounds; ++i)
            if (!ReadCompressed(p, end, value))
                return Fail("a signature has a damaged array shape");
        return true;
    }
    case 0x15: // generic instance
    {
        // Layout: class or value type marker, the generic type, the argument count, the arguments.
        // 0x15 0x12 0x05 0x01 0x0E is type reference 1 with a string as its only argument.
        if (p >= end || (*p != 0x11 && *p != 0x12))
            return Fail("a signature has a damaged generic instance");
        ++p;
        uint32_t count = 0;
        // An argument takes at least one byte, so a count above the bytes left is refused before
        // the loop starts. The other counted lists of types use the same test.
        if (!ReadCompressed(p, end, value) || !CheckTypeDefOrRefEncoded(value) ||
            !ReadCompressed(p, end, count) || count == 0 || count > uint32_t(end - p))
            return Fail("a signature has a damaged generic instance");
        for (uint32_t i = 0; i < count; ++i)
            if (!CheckType(p, end, depth + 1))
                return false;
        return true;
    }
    case 0x1B: // function pointer
        // The depth goes along, because a function pointer's signature can itself contain function
        // pointers.
        return CheckMethodSignature(p, end, depth + 1);
    default:
        return Fail(FormatString("a signature has an unknown element type 0x%02x", element));
    }
}

// Handles what may stand around a type in a return value, parameter, field or property but not
// inside another type: the typed reference and the by-reference mark. Void is refused unless
// isReturn is set, also after a by-reference mark.
bool ImageChecker::CheckRetOrParam(const uint8_t*& p, const uint8_t* end, int depth, bool isReturn)
{
    if (!CheckCustomModifiers(p, end))
        return false;
    if (p < end && *p == 0x16) // typed reference
    {
        ++p;
        return true;
    }
    if (p < end && *p == 0x10) // by reference
        ++p;
    if (p < end && *p == 0x01 && !isReturn)
        return Fail("a signature has a parameter of type void");
    return CheckType(p, end, depth);
}

// Reads the calling convention, a type parameter count for generic methods, the parameter count,
// the return type and then the parameters. 0x20 0x01 0x01 0x08 is an instance method that returns
// void and takes one 32-bit integer.
bool ImageChecker::CheckMethodSignature(const uint8_t*& p, const uint8_t* end, int depth)
{
    if (p >= end)
        return Fail("a method signature is empty");
    const uint8_t convention = *p++;
    if ((convention & 0x0F) > 5 || (convention & 0x80))
        return Fail("a method signature has an unknown calling convention");
    uint32_t value = 0;
    if ((convention & 0x10) && (!ReadCompressed(p, end, value) || value == 0))
        return Fail("a generic method signature has no type parameters");
    uint32_t parameters = 0;
    // The count leaves out the return type, which is checked by itself before the parameter loop.
    if (!ReadCompressed(p, end, parameters) || parameters > uint32_t(end - p))
        return Fail("a method signature has a damaged parameter count");
    if (!CheckRetOrParam(p, end, depth, true))
        return false;
    for (uint32_t i = 0; i < parameters; ++i)
    {
        // The varargs sentinel may come before any parameter of a call site.
        if (p < end && *p == 0x41)
            ++p;
        if (!CheckRetOrParam(p, end, depth, false))
            return false;
    }
    return true;
}

// Expects the cursor behind the 0x07 marker that CheckBlob has already taken. A local can be
// pinned as well as by reference, in that order, so the loop reads these marks itself instead of
// calling CheckRetOrParam.
bool ImageChecker::CheckLocals(const uint8_t*& p, const uint8_t* end)
{
    uint32_t count = 0;
    if (!ReadCompressed(p, end, count) || count > uint32_t(end - p))
        return Fail("a local variable signature has a damaged count");
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!CheckCustomModifiers(p, end))
            return false;
        if (p < end && *p == 0x16)
        {
            ++p;
            continue;
        }
        if (p < end && *p == 0x45) // pinned
            ++p;
        if (p < end && *p == 0x10)
            ++p;
        if (!CheckType(p, end, 0))
            return false;
    }
    return true;
}

bool ImageChecker::CheckBlob(uint32_t index, BlobKind kind)
{
    // With an empty heap the null index 0 is still allowed, and the next test then accepts it
    // without reading anything.
    if (index >= std::max<uint32_t>(m_Blob.size, 1))
        return Fail("a blob index lies outside the blob heap");
    if (!m_Blob.size)
        return true;
    const uint8_t* p = m_Blob.data + index;
    const uint8_t* heapEnd = m_Blob.data + m_Blob.size;
    uint32_t length = 0;
    if (!ReadCompressed(p, heapEnd, length) || length > uint32_t(heapEnd - p))
        return Fail("a blob runs past the blob heap");
    // From here on the limit is the end of this blob and not of the heap, so a signature that is
    // too short fails instead of running on into the next blob.
    const uint8_t* end = p + length;
    switch (kind)
    {
    case kBlobData:
        return true;
    case kBlobFieldSig:
        if (p >= end || *p++ != 0x06)
            return Fail("a field signature has a wrong kind");
        return CheckRetOrParam(p, end, 0, false);
    case kBlobMethodSig:
        return CheckMethodSignature(p, end, 0);
    case kBlobMemberRefSig:
        // Member references cover both fields and methods, and the first byte decides.
        // IsFieldMemberRef later relies on the same byte.
        if (p < end && *p == 0x06)
            return ++p, CheckRetOrParam(p, end, 0, false);
        return CheckMethodSignature(p, end, 0);
    case kBlobStandAloneSig:
        // 0x07 starts a list of local variables and 0x06 a field. Anything else is taken as the
        // signature of an indirect call.
        if (p < end && *p == 0x07)
            return ++p, CheckLocals(p, end);
        if (p < end && *p == 0x06)
            return ++p, CheckRetOrParam(p, end, 0, false);
        return CheckMethodSignature(p, end, 0);
    case kBlobPropertySig:
    {
        // The mask removes bit 0x20, which marks an instance property, so 0x08 and 0x28 both pass.
        if (p >= end || (*p & 0xDF) != 0x08)
            return Fail("a property signature has a wrong kind");
        ++p;
        uint32_t parameters = 0;
        if (!ReadCompressed(p, end, parameters) || parameters > uint32_t(end - p))
            return Fail("a property signature has a damaged parameter count");
        // Runs once more than the parameter count: round 0 is the property's own type, stored
        // ahead of the parameters.
        for (uint32_t i = 0; i <= parameters; ++i)
            if (!CheckRetOrParam(p, end, 0, i == 0))
                return false;
        return true;
    }
    case kBlobTypeSpec:
        return CheckType(p, end, 0);
    case kBlobMethodSpec:
    {
        uint32_t count = 0;
        if (p >= end || *p++ != 0x0A || !ReadCompressed(p, end, count) || count == 0 ||
            count > uint32_t(end - p))
            return Fail("a generic method instance signature is damaged");
        for (uint32_t i = 0; i < count; ++i)
            if (!CheckType(p, end, 0))
                return false;
        return true;
    }
    }
    return true;
}

bool ImageChecker::CheckRows()
{
    // Tables are taken in number order, so the signatures of kMemberRef have passed CheckBlob
    // before kCustomAttribute, kMethodImpl and kMethodSpec ask IsFieldMemberRef about them.
    for (int table = 0; table < kKnownTables; ++table)
    {
        const Schema& schema = kSchemas[table];
        for (uint32_t row = 0; row < m_Rows[table]; ++row)
        {
            for (int column = 0; schema.columns[column] != kEnd; ++column)
            {
                const uint8_t kind = schema.columns[column];
                const uint32_t value = Cell(table, row, column);
                const char* problem = nullptr;
                // Equality tests for the heap columns come first, then the numeric ranges for
                // simple and coded indices. Plain kU16 and kU32 values match no branch and pass
                // with any value.
                if (kind == kString)
                    problem = value >= std::max<uint32_t>(m_Strings.size, 1) ? "a string index" : nullptr;
                else if (kind == kGuid)
                    problem = value > m_Guid.size / 16 ? "a GUID index" : nullptr;
                else if (kind == kBlob)
                {
                    if (!CheckBlob(value, schema.blobKind))
                    {
                        // Fail keeps the first text it is given, so the blob's message is copied
                        // out and cleared to make room for one that also names the table and row.
                        const std::string detail = error;
                        error.clear();
                        return Fail(FormatString("table 0x%02x row %u: %s", table, row + 1, detail.c_str()));
                    }
                }
                else if (kind < 0x40)
                    // Member lists may point one past the last row.
                    problem = value > m_Rows[kind] + (IsMemberList(table, column) ? 1 : 0) ? "a table index"
                                                                                           : nullptr;
                else if (kind < kU16)
                {
                    const CodedKind& coded = kCodedKinds[kind - 0x40];
                    // A custom attribute parent has five tag bits: 0x66 gives tag 6, kMemberRef,
                    // and target row 3.
                    const uint32_t tag = value & ((1u << coded.tagBits) - 1);
                    const uint32_t target = value >> coded.tagBits;
                    // The null index is all zero: the runtime looks up row 0 of a tagged table.
                    if (tag >= uint32_t(coded.count) || coded.tables[tag] == kNoTable ||
                        (target == 0 && tag != 0))
                        problem = "a coded index tag";
                    else if (target > m_Rows[coded.tables[tag]])
                        problem = "a coded index";
                    else if (coded.tables[tag] == kMemberRef && target != 0 &&
                             (kind == CodedColumn(kMethodDefOrRef) ||
                              kind == CodedColumn(kCustomAttributeType)) &&
                             IsFieldMemberRef(target))
                        problem = "a method index naming a field";
                }
                if (problem)
                {
                    return Fail(FormatString("table 0x%02x row %u column %d: %s is out of range", table,
                                             row + 1, column + 1, problem));
                }
            }
        }
    }
    return true;
}

// Checks what a single cell cannot show: the order of member lists, field flags against the rows
// they promise, and indices that may not be null. It needs CheckRows to have bounded the indices
// first.
bool ImageChecker::CheckLists()
{
    struct List
    {
        int owner;
        int column;
        int target;
    };
    const List lists[] = {{kTypeDef, 4, kField},    {kTypeDef, 5, kMethodDef},    {kMethodDef, 5, kParam},
                          {kEventMap, 1, kEvent}, {kPropertyMap, 1, kProperty}};
    for (const List& list : lists)
    {
        // An owner's run ends where the next owner's begins, so the starts may repeat but not
        // fall. Starts of 1, 4, 4, 9 give rows 1 to 3, an empty run, rows 4 to 8, and row 9 to the
        // end. A start below the one before would give a run of negative length.
        uint32_t previous = 1;
        for (uint32_t row = 0; row < m_Rows[list.owner]; ++row)
        {
            const uint32_t first = Cell(list.owner, row, list.column);
            if (first < previous || first == 0)
                return Fail(FormatString("table 0x%02x row %u: its member list goes backwards", list.owner,
                                         row + 1));
            previous = first;
        }
    }
    // The simple index columns that must name a row (not one past the last).
    for (uint32_t row = 0; row < m_Rows[kNestedClass]; ++row)
        for (int column = 0; column < 2; ++column)
        {
            // CheckInheritance uses both columns as positions in its arrays, so this has to pass
            // first.
            const uint32_t value = Cell(kNestedClass, row, column);
            if (value == 0 || value > m_Rows[kTypeDef])
                return Fail("a nested class names a type that does not exist");
        }
    // A field's flags promise rows of other tables that the runtime then looks up unchecked.
    std::vector<uint8_t> hasConstant(size_t(m_Rows[kField]) + 1, 0), hasRVA(size_t(m_Rows[kField]) + 1, 0);
    for (uint32_t row = 0; row < m_Rows[kConstant]; ++row)
    {
        const uint32_t parent = Cell(kConstant, row, 1);
        // Tag 0 of this coded index is kField. Constants of parameters and properties are passed
        // over, since only field flags are compared here.
        if ((parent & 3) == 0 && (parent >> 2) <= m_Rows[kField])
            hasConstant[parent >> 2] = 1;
    }
    for (uint32_t row = 0; row < m_Rows[kFieldRVA]; ++row)
    {
        const uint32_t field = Cell(kFieldRVA, row, 1);
        if (field <= m_Rows[kField])
            hasRVA[field] = 1;
    }
    for (uint32_t row = 0; row < m_Rows[kField]; ++row)
    {
        const uint32_t flags = Cell(kField, row, 0);
        const bool literal = (flags & 0x40) != 0;
        // Flag and row are compared both ways, so a row without its flag fails just like a flag
        // without its row. A public constant has flags 0x8056, made of public, static 0x10,
        // literal 0x40 and has-default 0x8000, and must therefore have a row in kConstant.
        if ((flags & 7) == 7 || (flags & 0x4800) != 0 || (literal && (flags & 0x10) == 0) ||
            ((flags & 0x8000) != 0) != (hasConstant[row + 1] != 0) || (literal && !hasConstant[row + 1]) ||
            ((flags & 0x100) != 0) != (hasRVA[row + 1] != 0))
            return Fail(FormatString("field %u has flags that do not match the tables", row + 1));
    }
    for (const auto& required : kRequiredIndices)
    {
        const uint8_t kind = kSchemas[required[0]].columns[required[1]];
        // A coded index is null when nothing is left above its tag, so the tag bits are shifted
        // out before the comparison. A simple index is compared as it is.
        const uint32_t tagBits = kind >= 0x40 && kind < kU16 ? kCodedKinds[kind - 0x40].tagBits : 0;
        for (uint32_t row = 0; row < m_Rows[required[0]]; ++row)
            if ((Cell(required[0], row, required[1]) >> tagBits) == 0)
                return Fail(FormatString("table 0x%02x row %u column %d: a required index is null",
                                         required[0], row + 1, required[1] + 1));
    }
    return true;
}

// A cycle would make anything that follows base or enclosing types loop for ever. The work stays
// proportional to the number of types, because a chain that meets a type already known to end
// stops there.
bool ImageChecker::CheckInheritance()
{
    const uint32_t types = m_Rows[kTypeDef];
    // Each type's next type in a chain (0: none): its base type within this image, then the
    // type that encloses it. Every chain must end; each type is walked once (0 not seen yet,
    // 1 on the chain being walked, 2 known to end).
    std::vector<uint32_t> baseOf(size_t(types) + 1, 0), enclosingOf(size_t(types) + 1, 0);
    for (uint32_t row = 0; row < types; ++row)
    {
        const uint32_t extends = Cell(kTypeDef, row, 3);
        // Tag 0 is a type of this image. A base given as a type reference or type specification
        // leaves 0 here, which ends the chain.
        if ((extends & 3) == 0)
            baseOf[row + 1] = extends >> 2;
    }
    for (uint32_t nested = 0; nested < m_Rows[kNestedClass]; ++nested)
        enclosingOf[Cell(kNestedClass, nested, 0)] = Cell(kNestedClass, nested, 1);
    for (const std::vector<uint32_t>* next : {&baseOf, &enclosingOf})
    {
        std::vector<uint8_t> state(size_t(types) + 1, 0);
        for (uint32_t row = 1; row <= types; ++row)
        {
            uint32_t current = row;
            while (current && state[current] == 0)
            {
                state[current] = 1;
                current = (*next)[current];
            }
            // The walk came back to a type it had marked itself. With type 1 based on 2, 2 on 3
            // and 3 on 2, it marks 1, 2 and 3, meets 2 again and reports type 2.
            if (current && state[current] == 1)
                return Fail(FormatString(next == &baseOf ? "type %u inherits from itself"
                                                         : "type %u is nested in itself",
                                         current));
            // Walks the same chain again to turn its marks from 1 to 2. Left at 1, they would look
            // like a cycle to the next chain that joins this one.
            for (current = row; current && state[current] == 1; current = (*next)[current])
                state[current] = 2;
        }
    }
    return true;
}

bool ImageChecker::CheckMethodBodies()
{
    for (uint32_t row = 0; row < m_Rows[kMethodDef]; ++row)
    {
        const uint32_t rva = Cell(kMethodDef, row, 0);
        // Address 0 means that the method has no IL body in the image, as with an abstract method.
        if (!rva)
            continue;
        uint32_t offset = 0;
        if (!MapRVA(rva, 1, offset))
            return Fail(FormatString("method %u has its body outside the image", row + 1));
        const uint8_t first = m_Data[offset];
        // The short form is a single byte: two bits of format and six of code size. 0x0A gives 2
        // bytes of code. It has no local variables or exception clauses, so nothing more is
        // checked after the code.
        if ((first & 3) == 2)
        {
            if (!MapRVA(rva, 1 + (first >> 2), offset))
                return Fail(FormatString("method %u has its code outside the image", row + 1));
            if (!CheckCode(row + 1, m_Data + offset + 1, first >> 2))
                return false;
            continue;
        }
        if ((first & 3) != 3 || !MapRVA(rva, 12, offset))
            return Fail(FormatString("method %u has a damaged body header", row + 1));
        const uint8_t* header = m_Data + offset;
        const uint32_t flags = Read16(header);
        const uint32_t codeSize = Read32(header + 4);
        const uint32_t localsToken = Read32(header + 8);
        // The top four bits of the flags hold the header size in four-byte units: 0x3013 gives 3,
        // so 12 bytes. A smaller value would not cover the fields just read.
        if ((flags >> 12) < 3 || codeSize > m_Size)
            return Fail(FormatString("method %u has a damaged body header", row + 1));
        const uint32_t headerSize = (flags >> 12) * 4;
        if (!MapRVA(rva, headerSize + codeSize, offset))
            return Fail(FormatString("method %u has its code outside the image", row + 1));
        if (!CheckCode(row + 1, m_Data + offset + headerSize, codeSize))
            return false;
        if (localsToken && ((localsToken >> 24) != kStandAloneSig || (localsToken & 0xFFFFFF) == 0 ||
                            (localsToken & 0xFFFFFF) > m_Rows[kStandAloneSig]))
            return Fail(FormatString("method %u names local variables that do not exist", row + 1));
        // Exception clause sections follow the code, 4-byte aligned.
        uint64_t section = (uint64_t(rva) + headerSize + codeSize + 3) & ~uint64_t(3);
        bool more = (flags & 0x8) != 0;
        while (more)
        {
            if (section > 0xFFFFFFFFu || !MapRVA(uint32_t(section), 4, offset))
                return Fail(FormatString("method %u has exception clauses outside the image", row + 1));
            const uint8_t kind = m_Data[offset];
            const bool fat = (kind & 0x40) != 0;
            // The large form keeps a 24-bit size in the three bytes after the kind, and the small
            // form keeps it in one byte. In both the size includes the section's own four-byte
            // header.
            const uint32_t size = fat ? (Read32(m_Data + offset) >> 8) : m_Data[offset + 1];
            const uint32_t clauseSize = fat ? 24 : 12;
            // A small section with two clauses has size 4 + 2 * 12 = 28. The minimum of 4 also
            // means that each round moves forward, so the loop over the sections ends.
            if ((kind & 0x3F) != 1 || size < 4 || (size - 4) % clauseSize != 0 ||
                !MapRVA(uint32_t(section), size, offset))
                return Fail(FormatString("method %u has damaged exception clauses", row + 1));
            for (uint32_t clause = 0; clause < (size - 4) / clauseSize; ++clause)
            {
                const uint8_t* c = m_Data + offset + 4 + clause * clauseSize;
                // Held in 64 bits because the large form has 32-bit offsets and lengths, whose sum
                // could wrap and seem to lie inside the code.
                uint64_t tryOffset, tryLength, handlerOffset, handlerLength;
                if (fat)
                {
                    tryOffset = Read32(c + 4);
                    tryLength = Read32(c + 8);
                    handlerOffset = Read32(c + 12);
                    handlerLength = Read32(c + 16);
                }
                else
                {
                    tryOffset = Read16(c + 2);
                    tryLength = c[4];
                    handlerOffset = Read16(c + 5);
                    handlerLength = c[7];
                }
                if (tryOffset + tryLength > codeSize || handlerOffset + handlerLength > codeSize)
                    return Fail(FormatString("method %u has an exception clause outside its code", row + 1));
            }
            more = (kind & 0x80) != 0;
            // Needs no new alignment: the size is 4 plus a multiple of 12 or 24, so the next
            // section starts on a four-byte boundary again.
            section += size;
        }
    }
    return true;
}

// Takes a row counted from one, as tokens and coded indices store it, which the caller must have
// checked against the table. A blob that cannot be read counts as not being a field.
bool ImageChecker::IsFieldMemberRef(uint32_t row) const
{
    const uint32_t index = Cell(kMemberRef, row - 1, 2);
    if (index >= m_Blob.size)
        return false;
    const uint8_t* p = m_Blob.data + index;
    uint32_t length = 0;
    // The blob was checked as a member signature: its first byte says which kind.
    return ReadCompressed(p, m_Blob.data + m_Blob.size, length) && length > 0 &&
           p < m_Blob.data + m_Blob.size && *p == 0x06;
}

// A token of an instruction must name an existing row of a table that the instruction takes:
// the runtime's compiler looks the row up without these checks, and a method token where a
// field is expected (or a row past the table's end) crashes it.
bool ImageChecker::CheckToken(uint32_t token, uint8_t operand)
{
    // The high byte is the table and the rest is the row: 0x0A000005 is row 5 of kMemberRef.
    const uint32_t table = token >> 24, row = token & 0xFFFFFF;
    if (operand == kOpString)
    {
        // For a string the lower part is a byte offset into the user string heap and not a row, so
        // 0 is not refused as it is for the tables below.
        if (table != 0x70 || row >= m_UserStrings.size)
            return false;
        const uint8_t* p = m_UserStrings.data + row;
        uint32_t length = 0;
        return ReadCompressed(p, m_UserStrings.data + m_UserStrings.size, length) &&
               length <= uint32_t(m_UserStrings.data + m_UserStrings.size - p);
    }
    if (table >= uint32_t(kKnownTables) || row == 0 || row > m_Rows[table])
        return false;
    const bool type = table == kTypeDef || table == kTypeRef || table == kTypeSpec;
    const bool method =
        table == kMethodDef || table == kMethodSpec || (table == kMemberRef && !IsFieldMemberRef(row));
    // A member reference can stand for either kind, so the table number alone doesn't settle it
    // and the signature has to be looked at.
    const bool field = table == kField || (table == kMemberRef && IsFieldMemberRef(row));
    switch (operand)
    {
    case kOpMethod:
        return method;
    case kOpField:
        return field;
    case kOpType:
        return type;
    case kOpSignature:
    {
        if (table != kStandAloneSig)
            return false;
        const uint32_t index = Cell(kStandAloneSig, row - 1, 0);
        if (index >= m_Blob.size)
            return false;
        const uint8_t* p = m_Blob.data + index;
        uint32_t length = 0;
        // An indirect call needs a method signature. Fields and local variable lists share this
        // table, so their markers 0x06 and 0x07 are turned away.
        return ReadCompressed(p, m_Blob.data + m_Blob.size, length) && length > 0 &&
               p < m_Blob.data + m_Blob.size && *p != 0x06 && *p != 0x07;
    }
    default:
        return type || method || field;
    }
}

// Walks the instructions: each opcode must exist and its operand lie inside the code, every
// token must name what the instruction takes, and every branch must land on an instruction.
bool ImageChecker::CheckCode(uint32_t method, const uint8_t* code, uint32_t codeSize)
{
    // Marks the offsets where an instruction begins. Branches can point forward to code not yet
    // walked, so their targets are collected and compared with these marks after the loop.
    std::vector<uint8_t> starts(size_t(codeSize) + 1, 0);
    std::vector<uint32_t> targets;
    uint32_t at = 0;
    while (at < codeSize)
    {
        starts[at] = 1;
        const uint32_t instruction = at;
        Operand operand = kOpInvalid;
        if (code[at] == 0xFE)
        {
            if (codeSize - at < 2)
                return Fail(FormatString("method %u has an instruction cut off at its end", method));
            operand = TwoByteOperand(code[at + 1]);
            at += 2;
        }
        else
            operand = OneByteOperand(code[at++]);
        // Indexed by Operand, so its entries must follow that enum: tokens take four bytes, and a
        // switch counts only its four-byte case count.
        static const uint8_t kOperandSize[] = {0, 1, 2, 4, 8, 1, 4, 4, 4, 4, 4, 4, 4, 4, 0};
        if (operand == kOpInvalid)
            return Fail(
                FormatString("method %u has an unknown instruction at IL offset %u", method, instruction));
        const uint32_t size = kOperandSize[operand];
        // Compares with the bytes left instead of adding the size to the offset. The offset never
        // passes codeSize, so the subtraction cannot go below zero.
        if (codeSize - at < size)
            return Fail(FormatString("method %u has an instruction cut off at its end", method));
        const uint8_t* value = code + at;
        at += size;
        if (operand == kOpBranch8 || operand == kOpBranch32)
        {
            const int64_t offset =
                operand == kOpBranch8 ? int64_t(int8_t(value[0])) : int64_t(int32_t(Read32(value)));
            // Branch offsets count from the end of the instruction, and the cursor has already
            // moved there. 0x2B 0xFE at offset 0 gives 2 - 2 = 0, a jump to itself. The sum is
            // signed and 64 bits wide, so backward jumps before the start show up as negative.
            const int64_t target = int64_t(at) + offset;
            if (target < 0 || target >= int64_t(codeSize))
                return Fail(
                    FormatString("method %u branches outside its code at IL offset %u", method, instruction));
            targets.push_back(uint32_t(target));
        }
        else if (operand == kOpSwitch)
        {
            const uint32_t count = Read32(value);
            // Dividing the bytes left by four avoids multiplying a count from the file, which
            // could overflow 32 bits.
            if (count > (codeSize - at) / 4)
                return Fail(FormatString("method %u has a switch table cut off at its end", method));
            // Switch offsets count from the end of the whole table: a two-case switch at offset 0
            // measures from 1 + 4 + 8 = 13.
            const uint32_t next = at + count * 4;
            for (uint32_t i = 0; i < count; ++i)
            {
                const int64_t target = int64_t(next) + int32_t(Read32(code + at + i * 4));
                if (target < 0 || target >= int64_t(codeSize))
                    return Fail(FormatString("method %u branches outside its code at IL offset %u", method,
                                             instruction));
                targets.push_back(uint32_t(target));
            }
            at = next;
        }
        else if (operand >= kOpMethod && operand <= kOpAnyToken && !CheckToken(Read32(value), operand))
            return Fail(FormatString("method %u has an instruction at IL offset %u whose token 0x%08x names "
                                     "nothing it can take",
                                     method, instruction, Read32(value)));
    }
    // A target inside an operand would have its bytes decoded as different instructions from those
    // checked above.
    for (uint32_t target : targets)
        if (!starts[target])
            return Fail(FormatString("method %u branches into the middle of an instruction", method));
    return true;
}

bool ImageChecker::Run()
{
    // Each stage uses what the ones before it found or bounded, and the short circuit keeps a
    // later stage from running on an image that has already failed.
    return CheckPE() && CheckMetadataRoot() && CheckTables() && CheckRows() && CheckLists() &&
           CheckInheritance() && CheckMethodBodies();
}
} // namespace

// Returns true for an image that passes and leaves the error text untouched then, so the caller
// should look at it only after false. The buffer is needed only for the length of the call.
bool CheckAssemblyImage(const uint8_t* data, size_t size, std::string& error)
{
    if (!data || size == 0)
    {
        error = "the file is empty";
        return false;
    }
    ImageChecker checker(data, size);
    if (checker.Run())
        return true;
    error = checker.error;
    return false;
}
