// Byte sources and the decoders: libsndfile (WAV, AIFF), libvorbisfile (Ogg Vorbis), libmpg123
// (MPEG audio), libopenmpt (tracker modules) and user PCM callbacks. Every decoder refuses
// streams whose channel count or rate are out of range, so the mixer never sees them.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "Platform/Audio/AudioKitDecoderLibraries.h"
#include "Platform/Audio/AudioKitInternal.h"

namespace Platform
{
namespace AudioKit
{
namespace
{
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
// A tracker module is read whole into memory before it is opened; larger ones are refused.
constexpr uint64_t kMaxModuleBytes = 64u << 20;

// The rate is taken as long because libvorbisfile and libmpg123 report it so; it is tested here
// before the callers narrow it to int.
bool ValidLayout(int channels, long rate)
{
    return channels >= 1 && channels <= kMaxChannels && rate >= 1 && rate <= kMaxRate;
}

// Reads bytes it does not own, so they must outlive it. m_Cursor stays between 0 and m_Size, which
// keeps the subtraction in Read from wrapping: with 100 bytes and the cursor at 90, a request for
// 32 gets 10, the next one 0.
class MemorySource final : public ByteSource
{
  public:
    MemorySource(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    size_t Read(void* buffer, size_t size) override
    {
        const size_t count = std::min<size_t>(size, m_Size - m_Cursor);
        if (count)
            std::memcpy(buffer, m_Bytes + m_Cursor, count);
        m_Cursor += count;
        return count;
    }
    bool Seek(uint64_t position) override
    {
        if (position > m_Size)
            return false;
        m_Cursor = size_t(position);
        return true;
    }
    uint64_t Tell() const override { return m_Cursor; }
    uint64_t Size() const override { return m_Size; }

  private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Cursor = 0;
};

// A window of m_Length bytes starting m_Offset bytes into an open file. Positions are relative to
// the window: with offset 4096, Seek(100) moves the file to 4196. The source owns the FILE and
// closes it; m_Cursor shadows the file position, so nothing else may move that FILE.
class FileSource final : public ByteSource
{
  public:
    FileSource(FILE* file, uint64_t offset, uint64_t length)
        : m_File(file), m_Offset(offset), m_Length(length)
    {
        fseeko(m_File, off_t(m_Offset), SEEK_SET);
    }
    ~FileSource() override { fclose(m_File); }
    size_t Read(void* buffer, size_t size) override
    {
        const size_t count = size_t(std::min<uint64_t>(size, m_Length - m_Cursor));
        const size_t read = count ? fread(buffer, 1, count, m_File) : 0;
        // Advances by what fread delivered, not by what was asked, so a short read keeps the
        // cursor in step with the file.
        m_Cursor += read;
        return read;
    }
    bool Seek(uint64_t position) override
    {
        if (position > m_Length || fseeko(m_File, off_t(m_Offset + position), SEEK_SET) != 0)
            return false;
        m_Cursor = position;
        return true;
    }
    uint64_t Tell() const override { return m_Cursor; }
    uint64_t Size() const override { return m_Length; }

  private:
    FILE* m_File;
    uint64_t m_Offset, m_Length, m_Cursor = 0;
};

// Adapts the caller's file callbacks to ByteSource. It keeps its own copy of the CreateSoundInfo,
// since the callbacks are needed until the destructor has run the optional userClose.
class UserFileSource final : public ByteSource
{
  public:
    UserFileSource(const CreateSoundInfo& info, void* handle, void* userData, unsigned int size)
        : m_Info(info), m_Handle(handle), m_UserData(userData), m_Size(size)
    {
    }
    ~UserFileSource() override
    {
        if (m_Info.userClose)
            m_Info.userClose(m_Handle, m_UserData);
    }
    size_t Read(void* buffer, size_t size) override
    {
        unsigned int read = 0;
        const Result result =
            m_Info.userRead(m_Handle, buffer, unsigned(std::min<size_t>(size, 1u << 30)), &read, m_UserData);
        // kErrFileEOF is no failure here: the bytes read before the end still count. Other errors
        // deliver nothing and leave the cursor in place.
        if (result != kOk && result != kErrFileEOF)
            return 0;
        read = std::min<unsigned int>(read, unsigned(size));
        m_Cursor += read;
        return read;
    }
    bool Seek(uint64_t position) override
    {
        // userSeek takes an unsigned int, so a position above 4294967295 is refused instead of
        // being cut down to a wrong one. Without userSeek the seek fails, and as TryOpen rewinds
        // first, no decoder opens such a source.
        if (position > std::numeric_limits<unsigned int>::max() || !m_Info.userSeek ||
            m_Info.userSeek(m_Handle, unsigned(position), m_UserData) != kOk)
            return false;
        m_Cursor = position;
        return true;
    }
    uint64_t Tell() const override { return m_Cursor; }
    uint64_t Size() const override { return m_Size; }

  private:
    CreateSoundInfo m_Info;
    void* m_Handle;
    void* m_UserData;
    uint64_t m_Size;
    uint64_t m_Cursor = 0;
};

// --- libsndfile ---
sf_count_t SfLength(void* user)
{
    // The user pointer must have become void* from a ByteSource*, as in the Open methods, and not
    // from a derived class: the cast back is valid only for that same type.
    return sf_count_t(static_cast<ByteSource*>(user)->Size());
}
// Turns whence and offset into an absolute position and returns it, or -1. SEEK_END with offset
// -128 on a 1000-byte source gives 872. A target before the start is caught while still signed, as
// the cast to uint64_t would make it a huge position.
sf_count_t SfSeek(sf_count_t offset, int whence, void* user)
{
    ByteSource* source = static_cast<ByteSource*>(user);
    int64_t base = whence == SEEK_CUR   ? int64_t(source->Tell())
                   : whence == SEEK_END ? int64_t(source->Size())
                                        : 0;
    const int64_t target = base + offset;
    if (target < 0 || !source->Seek(uint64_t(target)))
        return -1;
    return target;
}
sf_count_t SfRead(void* ptr, sf_count_t count, void* user)
{
    return count <= 0 ? 0 : sf_count_t(static_cast<ByteSource*>(user)->Read(ptr, size_t(count)));
}
sf_count_t SfWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t SfTell(void* user)
{
    return sf_count_t(static_cast<ByteSource*>(user)->Tell());
}

// Decodes WAV and AIFF through libsndfile, which pulls its bytes from the source through the
// callbacks above. Open stores the source first, so the destructor frees it whether or not the
// rest of Open succeeds.
class SndFileDecoder final : public Decoder
{
  public:
    // Its library, loaded with the first sound of the format; false when it cannot be.
    static bool Available() { return SndFile() != nullptr; }
    ~SndFileDecoder() override
    {
        // Closed before the source goes, since the library holds the source as its callback data.
        if (m_File)
            SndFile()->sf_close(m_File);
        DestroySource(m_Source);
    }
    bool Open(ByteSource* source)
    {
        m_Source = source;
        SF_VIRTUAL_IO io = {SfLength, SfSeek, SfRead, SfWrite, SfTell};
        SF_INFO info{};
        m_File = SndFile()->sf_open_virtual(&io, SFM_READ, &info, source);
        if (!m_File || !ValidLayout(info.channels, info.samplerate) || info.frames < 0)
            return false;
        // libsndfile reads more containers than are wanted here; 8SVX, for one, also begins with
        // FORM and so passes OpenDecoder's check. The main type settles it.
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_AIFF && major != SF_FORMAT_WAVEX &&
            major != SF_FORMAT_RF64)
            return false;
        channels = info.channels;
        rate = info.samplerate;
        frames = uint64_t(info.frames);
        type = major == SF_FORMAT_AIFF ? kTypeAIFF : kTypeWAV;
        // Describes only how the samples are stored; Read delivers floats in all cases. Encodings
        // without a case, such as ADPCM, are reported as 16-bit PCM.
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            format = kFormatPCM8;
            break;
        case SF_FORMAT_PCM_24:
            format = kFormatPCM24;
            break;
        case SF_FORMAT_PCM_32:
            format = kFormatPCM32;
            break;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            format = kFormatPCMFloat;
            break;
        default:
            format = kFormatPCM16;
        }
        return true;
    }
    size_t Read(float* out, size_t count) override
    {
        const sf_count_t read = SndFile()->sf_readf_float(m_File, out, sf_count_t(count));
        return read > 0 ? size_t(read) : 0;
    }
    bool Seek(uint64_t frame) override
    {
        return SndFile()->sf_seek(m_File, sf_count_t(frame), SEEK_SET) >= 0;
    }

  private:
    ByteSource* m_Source = nullptr;
    SNDFILE* m_File = nullptr;
};

// --- libvorbisfile ---
size_t OvRead(void* ptr, size_t size, size_t count, void* user)
{
    // As with fread, the result counts whole items, not bytes: 22 bytes read with a size of 4 are
    // reported as 5. A zero size would divide by zero.
    if (size == 0)
        return 0;
    return static_cast<ByteSource*>(user)->Read(ptr, size * count) / size;
}
int OvSeek(void* user, ogg_int64_t offset, int whence)
{
    // libvorbisfile expects fseek's 0 or -1, while SfSeek returns the new position.
    return SfSeek(sf_count_t(offset), whence, user) < 0 ? -1 : 0;
}
long OvTell(void* user)
{
    return long(static_cast<ByteSource*>(user)->Tell());
}

// Decodes Ogg Vorbis through libvorbisfile and interleaves its planar output. channels and rate
// are taken at open time and stay fixed, even when a chained stream changes later.
class VorbisDecoder final : public Decoder
{
  public:
    // Its library, loaded with the first sound of the format; false when it cannot be.
    static bool Available() { return VorbisFile() != nullptr; }
    ~VorbisDecoder() override
    {
        if (m_Open)
            VorbisFile()->ov_clear(&m_File);
        DestroySource(m_Source);
    }
    bool Open(ByteSource* source)
    {
        m_Source = source;
        // There is no close callback: ov_clear leaves the source alone, and the destructor
        // destroys it afterwards.
        ov_callbacks callbacks = {OvRead, OvSeek, nullptr, OvTell};
        if (VorbisFile()->ov_open_callbacks(source, &m_File, nullptr, 0, callbacks) != 0)
            return false;
        // Set only after a successful open, so that the destructor runs ov_clear only on a file
        // the library has set up.
        m_Open = true;
        vorbis_info* info = VorbisFile()->ov_info(&m_File, -1);
        if (!info || !ValidLayout(info->channels, info->rate))
            return false;
        channels = info->channels;
        rate = int(info->rate);
        // Link -1 asks for the total over the whole chain; an error comes back negative and is
        // stored as 0 frames.
        const ogg_int64_t total = VorbisFile()->ov_pcm_total(&m_File, -1);
        frames = total > 0 ? uint64_t(total) : 0;
        type = kTypeOggVorbis;
        return true;
    }
    size_t Read(float* out, size_t count) override
    {
        size_t done = 0;
        while (done < count)
        {
            float** pcm = nullptr;
            int section = 0;
            // One call yields at most 4096 frames and often fewer, hence the loop. pcm points into
            // the library's own buffers, so the samples are copied out before the next call.
            const long got = VorbisFile()->ov_read_float(&m_File, &pcm,
                                                         int(std::min<size_t>(count - done, 4096)), &section);
            if (got <= 0)
                break;
            // A chained stream may change its layout: its extra channels are dropped, missing ones
            // repeat the first.
            vorbis_info* info = VorbisFile()->ov_info(&m_File, section);
            const int have = info ? info->channels : channels;
            // For a mono section in a stereo stream have is 1, so channel 1 takes pcm[0] as well.
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < channels; ++c)
                    out[(done + f) * channels + c] = pcm[c < have ? c : 0][f];
            done += size_t(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return VorbisFile()->ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0; }

  private:
    ByteSource* m_Source = nullptr;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

// --- libmpg123 ---
mpg123_ssize_t MpgRead(void* user, void* buffer, size_t size)
{
    return mpg123_ssize_t(static_cast<ByteSource*>(user)->Read(buffer, size));
}
off_t MpgSeek(void* user, off_t offset, int whence)
{
    return off_t(SfSeek(sf_count_t(offset), whence, user));
}

// Decodes MPEG audio through libmpg123 as 32-bit float at the stream's own rate. The order in Open
// matters: allowed formats, reader callbacks, opening, querying the format, fixing it, then the
// scan.
class MpegDecoder final : public Decoder
{
  public:
    // Its library, loaded with the first sound of the format; false when it cannot be.
    static bool Available() { return Mpg123() != nullptr; }
    ~MpegDecoder() override
    {
        if (m_Handle)
        {
            Mpg123()->mpg123_close(m_Handle);
            Mpg123()->mpg123_delete(m_Handle);
        }
        DestroySource(m_Source);
    }
    bool Open(ByteSource* source)
    {
        m_Source = source;
        static std::once_flag once;
        std::call_once(once, [] { Mpg123()->mpg123_init(); });
        int error = 0;
        m_Handle = Mpg123()->mpg123_new(nullptr, &error);
        if (!m_Handle)
            return false;
        Mpg123()->mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // A new handle accepts many output encodings. Clearing them and adding only float for each
        // supported rate makes the library deliver samples that Read can store straight into its
        // float buffer.
        Mpg123()->mpg123_format_none(m_Handle);
        const long* rates = nullptr;
        size_t count = 0;
        Mpg123()->mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            Mpg123()->mpg123_format(m_Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (Mpg123()->mpg123_replace_reader_handle(m_Handle, MpgRead, MpgSeek, nullptr) != MPG123_OK ||
            Mpg123()->mpg123_open_handle(m_Handle, source) != MPG123_OK)
            return false;
        long r = 0;
        int ch = 0, encoding = 0;
        if (Mpg123()->mpg123_getformat(m_Handle, &r, &ch, &encoding) != MPG123_OK || !ValidLayout(ch, r))
            return false;
        // The format stays fixed from here on.
        Mpg123()->mpg123_format_none(m_Handle);
        // With a single format allowed, later frames of another layout cannot change the output's
        // frame size, on which Read's arithmetic rests.
        Mpg123()->mpg123_format(m_Handle, r, ch, MPG123_ENC_FLOAT_32);
        channels = ch;
        rate = int(r);
        // Parses all frames so that mpg123_length is exact instead of an estimate; the price is a
        // pass over the whole source at open.
        Mpg123()->mpg123_scan(m_Handle);
        const off_t length = Mpg123()->mpg123_length(m_Handle);
        frames = length > 0 ? uint64_t(length) : 0;
        type = kTypeMPEG;
        return true;
    }
    size_t Read(float* out, size_t count) override
    {
        size_t done = 0;
        while (done < count)
        {
            size_t bytes = 0;
            const int result =
                Mpg123()->mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(out + done * channels),
                                      (count - done) * channels * sizeof(float), &bytes);
            // Bytes are counted before the result is examined, because a call can return data
            // together with an end or format code. A stereo frame takes 8 bytes, so 4096 bytes add
            // 512 frames.
            done += bytes / (channels * sizeof(float));
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK || bytes == 0)
                break;
        }
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        return Mpg123()->mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0;
    }

  private:
    ByteSource* m_Source = nullptr;
    mpg123_handle* m_Handle = nullptr;
};

// Only MPEG audio with an ID3 tag or a frame sync at its start is handed to libmpg123, which
// otherwise searches any bytes for something it can play.
bool LooksLikeMpeg(const uint8_t* head, size_t size)
{
    if (size >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
        return true;
    // A frame header begins with eleven set bits: the whole first byte and the top three bits of
    // the second. 0xFF 0xFB passes, since 0xFB & 0xE0 is 0xE0; 0xFF 0x1B does not.
    return size >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0;
}

// --- libopenmpt ---
void MptLog(const char*, void*) {}
// Tells libopenmpt neither to log nor to store an error; Open learns of a failure from the null
// module.
int MptError(int, void*)
{
    return OPENMPT_ERROR_FUNC_RESULT_NONE;
}

// Renders tracker modules through libopenmpt at a fixed 48000 Hz in stereo. Unlike the decoders
// above it keeps no source: Open reads the bytes into m_Bytes and destroys the source at once, on
// failure as well.
class ModuleDecoder final : public Decoder
{
  public:
    // Its library, loaded with the first sound of the format; false when it cannot be.
    static bool Available() { return OpenMpt() != nullptr; }
    static constexpr int kRate = 48000;
    ~ModuleDecoder() override
    {
        if (m_Module)
            OpenMpt()->openmpt_module_destroy(m_Module);
    }
    bool Open(ByteSource* source)
    {
        const uint64_t size = source->Size();
        // Evaluated left to right: the size limit is checked before memory is taken, and a source
        // that delivers fewer bytes than its size is refused.
        bool ok = size > 0 && size <= kMaxModuleBytes && m_Bytes.Resize(size_t(size)) && source->Seek(0) &&
                  source->Read(m_Bytes.Data(), size_t(size)) == size;
        DestroySource(source);
        if (!ok)
            return false;
        m_Module = OpenMpt()->openmpt_module_create_from_memory2(
            m_Bytes.Data(), m_Bytes.Size(), MptLog, nullptr, MptError, nullptr, nullptr, nullptr, nullptr);
        if (!m_Module)
            return false;
        channels = 2;
        rate = kRate;
        const double seconds = OpenMpt()->openmpt_module_get_duration_seconds(m_Module);
        // A module that never ends, or plays for more than a day, is refused.
        if (!(seconds > 0.0 && seconds < 86400.0))
            return false;
        // Rounded down to whole frames: 90.5 seconds give 4344000.
        frames = uint64_t(seconds * kRate);
        const char* typeName = OpenMpt()->openmpt_module_get_metadata(m_Module, "type");
        // Copied, because the library's string is freed on the next line.
        const std::string name = typeName ? typeName : "";
        OpenMpt()->openmpt_free_string(typeName);
        type = name == "it" ? kTypeIT : name == "xm" ? kTypeXM : name == "s3m" ? kTypeS3M : kTypeMOD;
        return true;
    }
    size_t Read(float* out, size_t count) override
    {
        return OpenMpt()->openmpt_module_read_interleaved_float_stereo(m_Module, kRate, count, out);
    }
    bool Seek(uint64_t frame) override
    {
        OpenMpt()->openmpt_module_set_position_seconds(m_Module, double(frame) / kRate);
        return true;
    }

  private:
    KitBuffer<uint8_t> m_Bytes{kMemoryDecode};
    openmpt_module* m_Module = nullptr;
};

// Plays samples that the caller's pcmReadCallback produces. It has no source and no Open; the
// constructor sets the layout straight from the CreateSoundInfo.
class UserPCMDecoder final : public Decoder
{
  public:
    UserPCMDecoder(Sound* sound, const CreateSoundInfo& info) : m_Sound(sound), m_Info(info)
    {
        channels = info.numChannels;
        rate = info.defaultFrequency;
        // length counts bytes of interleaved 32-bit floats: 352800 bytes in stereo are 352800 / 8
        // = 44100 frames.
        frames = uint64_t(info.length) / (uint64_t(channels) * 4);
        format = kFormatPCMFloat;
        type = kTypeRaw;
    }
    size_t Read(float* out, size_t count) override
    {
        // The callback fills as many floats as it is asked; at most 16384 bytes per call.
        size_t done = 0;
        // m_Cursor is at most frames, so the difference cannot wrap; at the end count becomes 0
        // and the callback is not called.
        count = size_t(std::min<uint64_t>(count, frames - m_Cursor));
        while (done < count)
        {
            // Dividing by the channel count keeps pieces to whole frames, at most 2048 of them in
            // stereo.
            const size_t piece = std::min<size_t>(count - done, 4096 / size_t(channels));
            if (m_Info.pcmReadCallback(m_Sound, out + done * channels, unsigned(piece * channels * 4)) != kOk)
                break;
            done += piece;
        }
        m_Cursor += done;
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        if (frame > frames)
            return false;
        m_Cursor = frame;
        if (m_Info.pcmSetPositionCallback)
            m_Info.pcmSetPositionCallback(m_Sound, 0, unsigned(frame), kTimePCM);
        return true;
    }

  private:
    Sound* m_Sound;
    CreateSoundInfo m_Info;
    uint64_t m_Cursor = 0;
};

// Owns the source from the call on: it ends up held by the returned decoder or destroyed. When
// Open fails, deleting the decoder is enough, because Open has by then stored or destroyed the
// source. The rewind is needed as an earlier attempt may have moved the position that all views
// share.
template <class D> Decoder* TryOpen(ByteSource* source)
{
    if (!D::Available() || !source->Seek(0))
    {
        DestroySource(source);
        return nullptr;
    }
    D* decoder = KitNew<D>(kMemoryDecode);
    if (!decoder)
    {
        DestroySource(source);
        return nullptr;
    }
    if (!decoder->Open(source))
    {
        KitDelete(decoder, kMemoryDecode);
        return nullptr;
    }
    return decoder;
}
} // namespace

ByteSource* CreateMemorySource(const uint8_t* bytes, size_t size)
{
    return KitNew<MemorySource>(kMemoryStream, bytes, size);
}

// A length of 0 means up to the end of the file: with 1000 bytes and offset 200 it gives 800,
// while length 900 is refused. The offset is checked first so that size - offset cannot wrap, and
// comparing with that difference avoids a sum that could overflow.
ByteSource* CreateFileSource(const char* path, uint64_t offset, uint64_t length, Result* error)
{
    FILE* file = fopen(path, "rb");
    if (!file)
    {
        *error = kErrFileNotFound;
        return nullptr;
    }
    fseeko(file, 0, SEEK_END);
    const uint64_t size = uint64_t(ftello(file));
    if (offset > size || (length && length > size - offset))
    {
        fclose(file);
        *error = kErrFileBad;
        return nullptr;
    }
    return KitNew<FileSource>(kMemoryStream, file, offset, length ? length : size - offset);
}

ByteSource* CreateUserFileSource(const CreateSoundInfo& info, const char* name, Result* error)
{
    if (!info.userOpen || !info.userRead)
    {
        *error = kErrInvalidParam;
        return nullptr;
    }
    unsigned int size = 0;
    void* handle = nullptr;
    // Passed by address, so userOpen can replace it; the source hands the resulting value to the
    // later callbacks.
    void* userData = info.userData;
    const Result result = info.userOpen(name, 0, &size, &handle, &userData);
    if (result != kOk)
    {
        *error = result;
        return nullptr;
    }
    return KitNew<UserFileSource>(kMemoryStream, info, handle, userData, size);
}

// Deletes from kMemoryStream, so a source of whichever class has to be allocated from that pool.
void DestroySource(ByteSource* source)
{
    KitDelete(source, kMemoryStream);
}

// The bytes that start the source, for choosing the decoder.
static size_t ReadHead(ByteSource* source, uint8_t* head, size_t size)
{
    if (!source->Seek(0))
        return 0;
    const size_t read = source->Read(head, size);
    source->Seek(0);
    return read;
}

// Opening tries one decoder after another on the same source; each attempt gets its own view of
// it so that a failed one cannot take the source with it.
class SharedSource final : public ByteSource
{
  public:
    explicit SharedSource(ByteSource* inner) : m_Inner(inner) {}
    size_t Read(void* buffer, size_t size) override { return m_Inner->Read(buffer, size); }
    bool Seek(uint64_t position) override { return m_Inner->Seek(position); }
    uint64_t Tell() const override { return m_Inner->Tell(); }
    uint64_t Size() const override { return m_Inner->Size(); }
    ~SharedSource() override
    {
        if (m_Owner)
            DestroySource(m_Inner);
    }
    // False while a decoder is being tried, so a failed one destroys just the view. OpenDecoder
    // sets it on success; from then on deleting the decoder deletes the view and with it the real
    // source.
    bool m_Owner = false;

  private:
    ByteSource* m_Inner;
};

// Takes the source over in all cases: on failure it is destroyed here and error is set. The first
// bytes choose the decoders to try; suggested only rules out two types or asks for MPEG.
Decoder* OpenDecoder(ByteSource* source, SoundType suggested, Result* error)
{
    if (suggested == kTypeHardware || suggested == kTypeXMA)
    {
        DestroySource(source);
        *error = kErrFormat;
        return nullptr;
    }
    uint8_t head[16] = {};
    const size_t headSize = ReadHead(source, head, sizeof(head));
    // Twelve bytes cover the identifier, the chunk size and the form type that start WAV and AIFF
    // files; a shorter source counts as neither.
    const bool riff = headSize >= 12 && (!std::memcmp(head, "RIFF", 4) || !std::memcmp(head, "RF64", 4) ||
                                         !std::memcmp(head, "FORM", 4));
    const bool ogg = headSize >= 4 && !std::memcmp(head, "OggS", 4);
    enum Kind
    {
        kSnd,
        kOgg,
        kMpeg,
        kModule
    };
    // A RIFF or Ogg header leaves a single candidate. Data that looks like MPEG, or is suggested
    // as such, is tried as a module too once libmpg123 has refused it.
    std::vector<Kind> order;
    if (riff)
        order.push_back(kSnd);
    else if (ogg)
        order.push_back(kOgg);
    else if (suggested == kTypeMPEG || LooksLikeMpeg(head, headSize))
        order = {kMpeg, kModule};
    else
        order = {kModule};

    for (Kind kind : order)
    {
        SharedSource* view = KitNew<SharedSource>(kMemoryStream, source);
        if (!view)
            break;
        Decoder* decoder = nullptr;
        switch (kind)
        {
        case kSnd:
            decoder = TryOpen<SndFileDecoder>(view);
            break;
        case kOgg:
            decoder = TryOpen<VorbisDecoder>(view);
            break;
        case kMpeg:
            decoder = TryOpen<MpegDecoder>(view);
            break;
        case kModule:
            decoder = TryOpen<ModuleDecoder>(view);
            break;
        }
        if (decoder)
        {
            // The module decoder has read everything and let its view go.
            if (kind == kModule)
                DestroySource(source);
            else
                view->m_Owner = true;
            return decoder;
        }
    }
    // Reached when the attempts have failed or no view could be allocated. The views did not own
    // the source, so it is freed here, once.
    DestroySource(source);
    *error = kErrFormat;
    return nullptr;
}

Decoder* CreateUserPCMDecoder(Sound* sound, const CreateSoundInfo& info)
{
    return KitNew<UserPCMDecoder>(kMemoryDecode, sound, info);
}

void DestroyDecoder(Decoder* decoder)
{
    KitDelete(decoder, kMemoryDecode);
}
} // namespace AudioKit
} // namespace Platform
