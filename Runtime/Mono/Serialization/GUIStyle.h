#pragma once
// How script fields and skins store the GUI's style records (Runtime/IMGUI/GUIStyleRecord.h):
// read, written and described as type trees, field by field.
#include "Runtime/IMGUI/GUIStyleRecord.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;

// Names of the eight states, in serialized order.
extern const char* const kGUIStyleStateNames[GUIStyle::kStateCount];

void TransferRectOffsetRead(RectOffset& offset, BinaryReadTransfer& transfer);
void TransferRectOffsetWrite(const RectOffset& offset, BinaryWriteTransfer& transfer);
// "m_Left", "m_Right", "m_Top", "m_Bottom" below the current node.
void TransferRectOffsetTypeTree(RectOffset& offset, TypeTreeTransfer& transfer);

void TransferGUIStyleRead(GUIStyle& style, BinaryReadTransfer& transfer);
void TransferGUIStyleWrite(const GUIStyle& style, BinaryWriteTransfer& transfer);
// The style's nodes below the current node.
void TransferGUIStyleTypeTree(GUIStyle& style, TypeTreeTransfer& transfer);
