/*
 * Resolves four C decoding libraries at run time into tables of function pointers. Each accessor
 * passes a soname, its own static table and a lambda to Load, which opens the library and gives
 * the lambda a lookup function; the lambda expands the header's function list through
 * VANTU_DECODER_RESOLVE, one dlsym per name. A table is handed out complete or not at all, and the
 * outcome of the first call, failure included, is kept for later calls.
 */
#include "Platform/Audio/AudioKitDecoderLibraries.h"

#include <dlfcn.h>

namespace Platform
{
namespace AudioKit
{
namespace
{
// The library's functions from `soname` (the build's own, VANTU_*_SONAME), or false with the
// table left empty. RTLD_LOCAL: its symbols stay out of the process's global scope.
template <class Table, class Resolve> bool Load(const char* soname, Table& table, Resolve resolve)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    bool all = true;
    resolve(table,
            [handle, &all](const char* name)
            {
                void* symbol = dlsym(handle, name);
                all = all && symbol;
                return symbol;
            });
    if (!all)
        table = Table();
    return all;
}

// The argument must be the function's exact C name: it names the table member, supplies the
// pointer type and, as a string, is what dlsym looks up.
#define VANTU_DECODER_RESOLVE(name) table.name = reinterpret_cast<decltype(&::name)>(find(#name));
} // namespace

const SndFileLibrary* SndFile()
{
    static SndFileLibrary table;
    static const bool loaded =
        Load(VANTU_SNDFILE_SONAME, table,
             [](SndFileLibrary& table, auto find) { VANTU_SNDFILE_FUNCTIONS(VANTU_DECODER_RESOLVE) });
    return loaded ? &table : nullptr;
}

const VorbisFileLibrary* VorbisFile()
{
    static VorbisFileLibrary table;
    static const bool loaded =
        Load(VANTU_VORBISFILE_SONAME, table,
             [](VorbisFileLibrary& table, auto find) { VANTU_VORBISFILE_FUNCTIONS(VANTU_DECODER_RESOLVE) });
    return loaded ? &table : nullptr;
}

const Mpg123Library* Mpg123()
{
    static Mpg123Library table;
    static const bool loaded =
        Load(VANTU_MPG123_SONAME, table,
             [](Mpg123Library& table, auto find) { VANTU_MPG123_FUNCTIONS(VANTU_DECODER_RESOLVE) });
    return loaded ? &table : nullptr;
}

const OpenMptLibrary* OpenMpt()
{
    static OpenMptLibrary table;
    static const bool loaded =
        Load(VANTU_OPENMPT_SONAME, table,
             [](OpenMptLibrary& table, auto find) { VANTU_OPENMPT_FUNCTIONS(VANTU_DECODER_RESOLVE) });
    return loaded ? &table : nullptr;
}
#undef VANTU_DECODER_RESOLVE
} // namespace AudioKit
} // namespace Platform
