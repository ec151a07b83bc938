/*
 * Decodes WAVE sample data through libsndfile into plain 8 or 16 bit PCM with the same channels
 * and rate. The caller's format block gets a generated header, and virtual I/O callbacks present
 * header and data as one file without copying the data. ConvertedSize opens such a file with no
 * data behind it to learn the frame count. ConvertToPcm calls it first, sizes the output by its
 * answer, then opens a second file over the real data and decodes that.
 */
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/convert.h"

namespace platform::audio {

namespace {

// Limits output bytes per input byte. ConvertedSize allows 65536 more on top, so 1000 bytes may
// grow to at most 81536.
constexpr int64_t kMaxExpansion = 16;

// A WAVE file in memory: our own header around the caller's format and data.
// Without data the samples read as zeros (enough for a size query).
struct MemoryWave {
    std::vector<uint8_t> header;
    // Borrowed, so the caller's buffer must outlive the reads.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // Counts through header and data as one range and stays within 0..Size().
    sf_count_t pos = 0;

    sf_count_t Size() const { return static_cast<sf_count_t>(header.size()) + length; }
};

void Put32(uint8_t* p, uint32_t x) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
}

sf_count_t VioLength(void* user) { return static_cast<MemoryWave*>(user)->Size(); }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryWave*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->Size() : 0;
    sf_count_t p = base + offset;
    // Seeking exactly to the end is allowed; a refused seek leaves the position unchanged.
    if (p < 0 || p > m->Size()) return -1;
    m->pos = p;
    return p;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryWave*>(user);
    auto* out = static_cast<uint8_t*>(ptr);
    sf_count_t done = 0;
    const sf_count_t hsize = static_cast<sf_count_t>(m->header.size());
    // One read may span both parts: with a 44-byte header, 10 bytes from position 40 take 4 from
    // the header and 6 from the data. At the end the count comes back short.
    while (done < count && m->pos < m->Size()) {
        if (m->pos < hsize) {
            sf_count_t n = std::min(count - done, hsize - m->pos);
            std::memcpy(out + done, m->header.data() + m->pos, static_cast<size_t>(n));
            done += n;
            m->pos += n;
        } else {
            sf_count_t off = m->pos - hsize;
            sf_count_t n = std::min(count - done, static_cast<sf_count_t>(m->length) - off);
            if (m->data)
                std::memcpy(out + done, m->data + off, static_cast<size_t>(n));
            else
                std::memset(out + done, 0, static_cast<size_t>(n));
            done += n;
            m->pos += n;
        }
    }
    return done;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<MemoryWave*>(user)->pos; }

bool BuildWave(MemoryWave& m, const uint8_t* format, size_t formatBytes, const uint8_t* data, uint32_t length) {
    if (!format || formatBytes < 16 || formatBytes > 0xFFFF) return false;
    // Keeps the 32-bit size fields written below from wrapping.
    if (length > 0x7FFFFFF0u - formatBytes) return false;
    uint32_t fmtSize = static_cast<uint32_t>(formatBytes);
    // RIFF chunks start at even offsets, so an odd format block is followed by a zero byte that
    // its own size field does not count.
    uint32_t pad = fmtSize & 1;
    m.header.assign(12 + 8 + fmtSize + pad + 8, 0);
    uint8_t* h = m.header.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: a 16-byte format with 100 data bytes gives 136
    // for a file of 144.
    Put32(h + 4, 4 + 8 + fmtSize + pad + 8 + length);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, fmtSize);
    std::memcpy(h + 20, format, formatBytes);
    std::memcpy(h + 20 + fmtSize + pad, "data", 4);
    Put32(h + 24 + fmtSize + pad, length);
    m.data = data;
    m.length = length;
    m.pos = 0;
    return true;
}

// libsndfile keeps a pointer to the MemoryWave, so declare that first; it is then destroyed after
// the file is closed.
struct Opened {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    ~Opened() {
        if (file) sf_close(file);
    }
};

SF_VIRTUAL_IO g_vio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

bool OpenWave(MemoryWave& m, Opened& o) {
    o.info = SF_INFO{};
    o.file = sf_open_virtual(&g_vio, SFM_READ, &o.info, &m);
    return o.file && o.info.frames >= 0 && o.info.channels > 0;
}

WaveFormat ReadFormat(const uint8_t* format, size_t formatBytes) {
    WaveFormat f{};
    // A block shorter than WaveFormat leaves the remaining fields zero; extra codec bytes are not
    // copied here.
    std::memcpy(&f, format, std::min(formatBytes, sizeof f));
    return f;
}

}  // namespace

WaveFormat PcmFormatFor(const WaveFormat& source) {
    WaveFormat f{};
    f.formatTag = kFormatPcm;
    f.channels = source.channels;
    f.samplesPerSec = source.samplesPerSec;
    // Compressed formats state few or no bits per sample and decode to 16: 4-bit stereo gets a
    // blockAlign of 4.
    f.bitsPerSample = source.bitsPerSample < 8 ? 16 : source.bitsPerSample;
    f.blockAlign = static_cast<uint16_t>(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    f.extraSize = 0;
    return f;
}

int64_t ConvertedSize(const uint8_t* format, size_t formatBytes, uint32_t length) {
    if (!format || formatBytes < 16) return -1;
    WaveFormat src = ReadFormat(format, formatBytes);
    WaveFormat dst = PcmFormatFor(src);
    // Only what the mixer plays: 8 or 16 bits.
    if (dst.bitsPerSample != 8 && dst.bitsPerSample != 16) return -1;
    // Happens with no channels, or when the 16-bit field wraps (32768 channels of 16 bits).
    // ConvertToPcm divides by this value.
    if (dst.blockAlign == 0) return -1;
    MemoryWave m;
    if (!BuildWave(m, format, formatBytes, nullptr, length)) return -1;
    Opened o;
    if (!OpenWave(m, o)) return -1;
    // The output is sized by the format block's channel count but filled by the decoder's, so a
    // difference could overrun it.
    if (o.info.channels != src.channels) return -1;
    int64_t size = static_cast<int64_t>(o.info.frames) * dst.blockAlign;
    // No codec the games can hold expands more than about ten times; a format
    // block that claims more is damaged, not a reason to allocate gigabytes.
    if (size > static_cast<int64_t>(length) * kMaxExpansion + 65536) return -1;
    return size;
}

// Every failure returns before `out` is touched.
bool ConvertToPcm(const uint8_t* format, size_t formatBytes, const uint8_t* data, uint32_t length,
                  std::vector<uint8_t>& out) {
    int64_t size = ConvertedSize(format, formatBytes, length);
    if (size < 0 || size > 0x7FFFFFFF || !data) return false;
    WaveFormat dst = PcmFormatFor(ReadFormat(format, formatBytes));
    MemoryWave m;
    if (!BuildWave(m, format, formatBytes, data, length)) return false;
    Opened o;
    if (!OpenWave(m, o)) return false;
    // The zero fill is silence for 16-bit output if decoding yields fewer frames than announced;
    // that still counts as success.
    out.assign(static_cast<size_t>(size), 0);
    const sf_count_t frames = static_cast<sf_count_t>(size / dst.blockAlign);
    if (dst.bitsPerSample == 16) {
        sf_readf_short(o.file, reinterpret_cast<short*>(out.data()), frames);
    } else {
        std::vector<short> tmp(static_cast<size_t>(frames) * dst.channels);
        sf_count_t got = sf_readf_short(o.file, tmp.data(), frames);
        // 8-bit WAVE samples are unsigned around 128, so -32768 becomes 0, 0 becomes 128 and 32767
        // becomes 255. A negative frame count is taken as none.
        for (size_t i = 0; i < static_cast<size_t>(std::max<sf_count_t>(got, 0)) * dst.channels; ++i)
            out[i] = static_cast<uint8_t>((tmp[i] >> 8) + 128);
        // Frames that were not decoded get the 8-bit midpoint, because zero would be full negative
        // swing.
        for (size_t i = static_cast<size_t>(std::max<sf_count_t>(got, 0)) * dst.channels; i < out.size(); ++i)
            out[i] = 0x80;
    }
    return true;
}

}  // namespace platform::audio
