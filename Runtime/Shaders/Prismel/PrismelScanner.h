#pragma once
// The scanner of shader texts: cuts a text into the tokens of the grammar (PrismelGrammar.y),
// counting lines for every message. One process-wide instance: one scan at a time.
#include <cstddef>
#include <cstdint>

// Makes a private copy of the bytes (followed by two zero bytes), sets the line to 1 and the
// mode to the initial mode.
void PrismelScanText(const char* text, size_t length);
// The next token, its value in the grammar's token value; 0 at the end of the input.
int PrismelNextToken();
int32_t PrismelCurrentLine();
// Frees the copy.
void PrismelEndScan();
