#pragma once
// Checks the bytes of a managed assembly before the runtime sees them. The runtime trusts the
// structure of what it loads: a damaged file (one byte changed is enough) makes it fail an
// assertion and abort the process, or read past its buffers. This check walks what the runtime
// will read: the PE headers and sections, the CLI header, the metadata root and its streams,
// every row of every metadata table (string, GUID and blob offsets, table and coded indices,
// member lists, the indices that must not be null), the signature blobs the tables name, the
// inheritance chains, the method body headers and every instruction: its opcode, its operand,
// the table row its token names (of the kind the instruction takes) and its branch targets. It
// does not check what the code does with the stack or its types: the runtime's compiler
// reports that as an exception of the method concerned.
#include <cstddef>
#include <cstdint>
#include <string>

// True when the image is well formed; otherwise false, with the first problem found in error.
// Runs in time linear in the size of the image.
bool CheckAssemblyImage(const uint8_t* data, size_t size, std::string& error);
