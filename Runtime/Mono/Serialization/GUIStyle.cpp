/*
 * Stores a GUI style as a fixed sequence of values and describes the same sequence as type tree
 * nodes. The read, write and type tree functions share one order: name, states, the four offsets,
 * font, then text and layout settings. The raw Read4 and Write4 calls carry no field names, so
 * position alone gives those values their meaning. A field added, moved or aligned differently in
 * one of the three functions has to change in the other two as well.
 */
#include "Runtime/Mono/Serialization/GUIStyle.h"

#include "Runtime/Mono/Serialization/MonoValueTransfers.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

const char* const kGUIStyleStateNames[GUIStyle::kStateCount] = {
    "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};

namespace
{
const char* const kRectOffsetNames[4] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
const char* const kOffsetNames[4] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
const char* const kColorNames[4] = {"r", "g", "b", "a"};

RectOffset& Offset(GUIStyle& style, int index)
{
    // The order has to match kOffsetNames and the list in TransferGUIStyleWrite: index 2, for
    // example, is padding here and "m_Padding" there.
    RectOffset* offsets[4] = {&style.border, &style.margin, &style.padding, &style.overflow};
    return *offsets[index];
}

void ReadBool(bool& value, BlockReader& reader)
{
    uint8_t byte = 0;
    reader.Read1(&byte);
    // Any non-zero byte counts as true while WriteBool stores 0 or 1, so a stored 5 reads as true
    // and is written back as 1.
    value = byte != 0;
}

void WriteBool(bool value, BlockWriter& writer)
{
    const uint8_t byte = value ? 1 : 0;
    writer.Write1(&byte);
}

void ReadName(std::string& name, BinaryReadTransfer& transfer)
{
    // The name can have any length, so the reader aligns after it just as the writer does. Without
    // the matching step the states would be read from the wrong position.
    transfer.Transfer(name, "m_Name");
    transfer.Align();
}

void PPtrNode(TypeTreeTransfer& transfer, const char* name, const char* type)
{
    // The reference is described as two four-byte ints, 8 bytes in all, the size
    // MinimumMonoValueBytes gives for an object reference.
    transfer.BeginField(name, type, nullptr, 0);
    AddMonoTypeTreeLeaf(transfer, "m_FileID", "int", 4, 1);
    AddMonoTypeTreeLeaf(transfer, "m_PathID", "int", 4, 1);
    transfer.EndField();
}
} // namespace

void TransferRectOffsetRead(RectOffset& offset, BinaryReadTransfer& transfer)
{
    for (int32_t* value : {&offset.left, &offset.right, &offset.top, &offset.bottom})
        transfer.GetReader().Read4(value);
}

void TransferRectOffsetWrite(const RectOffset& offset, BinaryWriteTransfer& transfer)
{
    for (const int32_t* value : {&offset.left, &offset.right, &offset.top, &offset.bottom})
        transfer.GetWriter().Write4(value);
}

void TransferRectOffsetTypeTree(RectOffset& offset, TypeTreeTransfer& transfer)
{
    int32_t* values[4] = {&offset.left, &offset.right, &offset.top, &offset.bottom};
    // Each leaf also gets the address of its int, which the other leaves in these functions are
    // added without.
    for (int i = 0; i < 4; ++i)
        AddMonoTypeTreeLeaf(transfer, kRectOffsetNames[i], "int", 4, 0, values[i]);
}

void TransferGUIStyleRead(GUIStyle& style, BinaryReadTransfer& transfer)
{
    BlockReader& reader = transfer.GetReader();
    ReadName(style.name, transfer);
    for (GUIStyleState& state : style.states)
    {
        // By the type tree a state is a reference of two ints followed by four floats, 8 + 16 = 24
        // bytes, so the eight states take 192.
        TransferPPtrRead(state.background, transfer);
        for (float& channel : state.textColor)
            reader.Read4(&channel);
    }
    for (int i = 0; i < 4; ++i)
        TransferRectOffsetRead(Offset(style, i), transfer);
    TransferPPtrRead(style.font, transfer);
    for (int32_t* value : {&style.fontSize, &style.fontStyle, &style.alignment})
        reader.Read4(value);
    ReadBool(style.wordWrap, reader);
    ReadBool(style.richText, reader);
    // The two flags take one byte each, so the position is aligned before the next four-byte
    // value. The writer and the type tree align at the same point.
    reader.Align();
    reader.Read4(&style.clipping);
    reader.Read4(&style.imagePosition);
    for (float* value :
         {&style.contentOffset[0], &style.contentOffset[1], &style.fixedWidth, &style.fixedHeight})
        reader.Read4(value);
    ReadBool(style.stretchWidth, reader);
    ReadBool(style.stretchHeight, reader);
    reader.Align();
}

void TransferGUIStyleWrite(const GUIStyle& style, BinaryWriteTransfer& transfer)
{
    BlockWriter& writer = transfer.GetWriter();
    // The style is const, so Transfer is given a local copy of the name.
    std::string name = style.name;
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    for (const GUIStyleState& state : style.states)
    {
        TransferPPtrWrite(state.background, transfer);
        for (const float& channel : state.textColor)
            writer.Write4(&channel);
    }
    // Offset needs a mutable style, so the members are listed here again, in the order the reader
    // gets from Offset.
    for (const RectOffset* offset : {&style.border, &style.margin, &style.padding, &style.overflow})
        TransferRectOffsetWrite(*offset, transfer);
    TransferPPtrWrite(style.font, transfer);
    for (const int32_t* value : {&style.fontSize, &style.fontStyle, &style.alignment})
        writer.Write4(value);
    WriteBool(style.wordWrap, writer);
    WriteBool(style.richText, writer);
    writer.Align();
    writer.Write4(&style.clipping);
    writer.Write4(&style.imagePosition);
    for (const float* value :
         {&style.contentOffset[0], &style.contentOffset[1], &style.fixedWidth, &style.fixedHeight})
        writer.Write4(value);
    WriteBool(style.stretchWidth, writer);
    WriteBool(style.stretchHeight, writer);
    writer.Align();
}

void TransferGUIStyleTypeTree(GUIStyle& style, TypeTreeTransfer& transfer)
{
    transfer.Transfer(style.name, "m_Name");
    transfer.Align();
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        transfer.BeginField(kGUIStyleStateNames[i], "GUIStyleState", nullptr, 0);
        PPtrNode(transfer, "m_Background", "PPtr<Texture2D>");
        transfer.BeginField("m_TextColor", "ColorRGBA", nullptr, 0);
        for (const char* channel : kColorNames)
            AddMonoTypeTreeLeaf(transfer, channel, "float", 4, 1);
        transfer.EndField();
        // The EndField above closes the colour, this one closes the state. Each BeginField needs
        // its own EndField, or later nodes would land below the wrong parent.
        transfer.EndField();
    }
    for (int i = 0; i < 4; ++i)
    {
        transfer.BeginField(kOffsetNames[i], "RectOffset", nullptr, 0);
        TransferRectOffsetTypeTree(Offset(style, i), transfer);
        transfer.EndField();
    }
    PPtrNode(transfer, "m_Font", "PPtr<Font>");
    for (const char* name : {"m_FontSize", "m_FontStyle", "m_Alignment"})
        AddMonoTypeTreeLeaf(transfer, name, "int", 4, 0);
    AddMonoTypeTreeLeaf(transfer, "m_WordWrap", "bool", 1, 0);
    AddMonoTypeTreeLeaf(transfer, "m_RichText", "bool", 1, 0);
    transfer.Align();
    AddMonoTypeTreeLeaf(transfer, "m_TextClipping", "int", 4, 0);
    AddMonoTypeTreeLeaf(transfer, "m_ImagePosition", "int", 4, 0);
    transfer.BeginField("m_ContentOffset", "Vector2f", nullptr, 0);
    // The flag goes on the "m_ContentOffset" node, which is current only while its field is open,
    // so this has to stay between BeginField and EndField.
    transfer.GetCurrentNode()->m_MetaFlag |= 0x200000;
    AddMonoTypeTreeLeaf(transfer, "x", "float", 4, 0);
    AddMonoTypeTreeLeaf(transfer, "y", "float", 4, 0);
    transfer.EndField();
    AddMonoTypeTreeLeaf(transfer, "m_FixedWidth", "float", 4, 0);
    AddMonoTypeTreeLeaf(transfer, "m_FixedHeight", "float", 4, 0);
    AddMonoTypeTreeLeaf(transfer, "m_StretchWidth", "bool", 1, 0);
    AddMonoTypeTreeLeaf(transfer, "m_StretchHeight", "bool", 1, 0);
    transfer.Align();
}
