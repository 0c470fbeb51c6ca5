#pragma once
// Checks the bytes of a managed assembly before the runtime sees them. The runtime trusts the
// structure of what it loads: a damaged file (one byte changed is enough) makes it fail an
// assertion and abort the process, or read past its buffers. This check walks what the runtime
// will read: the PE headers and sections, the CLI header, the metadata root and its streams,
// every row of every metadata table (string, GUID and blob offsets, table and coded indices,
// member lists), the signature blobs the tables name, the inheritance chains and the method
// body headers. It does not check the instructions themselves: the runtime's compiler reports
// invalid code as an exception of the method concerned.
#include <cstddef>
#include <cstdint>
#include <string>

// True when the image is well formed; otherwise false, with the first problem found in error.
// Runs in time linear in the size of the image.
bool CheckAssemblyImage(const uint8_t* data, size_t size, std::string& error);
