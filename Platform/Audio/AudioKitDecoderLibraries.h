#pragma once
// The decoders' libraries, each loaded with the first sound of its format instead of with the
// process: libsndfile brings the FLAC, Opus, Vorbis and MP3 encoders with it, libopenmpt its own
// decoders, and a game whose sounds are all of one format (or that has none) never pays for
// the others' dynamic linking and mapped pages. A library that cannot be loaded, or lacks one of
// the functions, is not used at all: its format is refused as one no decoder reads.
#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

namespace Platform
{
namespace AudioKit
{
// clang-format off
#define VANTU_SNDFILE_FUNCTIONS(X) X(sf_close) X(sf_open_virtual) X(sf_readf_float) X(sf_seek)
#define VANTU_VORBISFILE_FUNCTIONS(X) \
    X(ov_clear) X(ov_info) X(ov_open_callbacks) X(ov_pcm_seek) X(ov_pcm_total) X(ov_read_float)
#define VANTU_MPG123_FUNCTIONS(X) \
    X(mpg123_close) X(mpg123_delete) X(mpg123_format) X(mpg123_format_none) X(mpg123_getformat) \
    X(mpg123_init) X(mpg123_length) X(mpg123_new) X(mpg123_open_handle) X(mpg123_param) X(mpg123_rates) \
    X(mpg123_read) X(mpg123_replace_reader_handle) X(mpg123_scan) X(mpg123_seek)
#define VANTU_OPENMPT_FUNCTIONS(X) \
    X(openmpt_free_string) X(openmpt_module_create_from_memory2) X(openmpt_module_destroy) \
    X(openmpt_module_get_duration_seconds) X(openmpt_module_get_metadata) \
    X(openmpt_module_read_interleaved_float_stereo) X(openmpt_module_set_position_seconds)
// clang-format on

#define VANTU_DECODER_POINTER(name) decltype(&::name) name = nullptr;
struct SndFileLibrary
{
    VANTU_SNDFILE_FUNCTIONS(VANTU_DECODER_POINTER)
};
struct VorbisFileLibrary
{
    VANTU_VORBISFILE_FUNCTIONS(VANTU_DECODER_POINTER)
};
struct Mpg123Library
{
    VANTU_MPG123_FUNCTIONS(VANTU_DECODER_POINTER)
};
struct OpenMptLibrary
{
    VANTU_OPENMPT_FUNCTIONS(VANTU_DECODER_POINTER)
};
#undef VANTU_DECODER_POINTER

// Each loads its library on the first call (thread-safe) and answers null when it cannot; a
// loaded library stays for the process.
const SndFileLibrary* SndFile();
const VorbisFileLibrary* VorbisFile();
const Mpg123Library* Mpg123();
const OpenMptLibrary* OpenMpt();
} // namespace AudioKit
} // namespace Platform
