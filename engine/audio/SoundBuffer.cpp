/*
 * Loads a WAVE file or a block of PCM into a platform buffer and plays it. CreateFromFile parses
 * the chunks into m_Desc, then either loads the sound whole or, for long PCM, fills a ring that is
 * topped up from the open file. Play starts the refill thread, which runs RefillPass at intervals
 * until the data has been played, an error occurs or another thread ends it. m_Lock guards what
 * callers and that thread share; it is released while the thread is joined. Loading begins with
 * Release, so an object can be loaded again.
 */
#include "engine/audio/SoundBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/audio/AcmConverter.h"
#include "engine/config/game_variant.h"
#include "platform/audio/convert.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Both layouts make a ring of 352800 bytes: 8 times 44100 or 4 times 88200. For 16-bit stereo at
// 44100 Hz that is two seconds, with segments of 250 or 500 ms. The periods of 80 and 150 ms give
// about three passes per segment, so a late pass still finds its turn.
constexpr STREAMLAYOUT kExtendedLayout = {8, 44100, 80, false};
constexpr STREAMLAYOUT kMainLayout = {4, 88200, 150, true};
static_assert(kExtendedLayout.nSegments * kExtendedLayout.dwSegmentSize == SOUND_RING_SIZE);
static_assert(kMainLayout.nSegments * kMainLayout.dwSegmentSize == SOUND_RING_SIZE);

// Larger than any sound the games ship; keeps a damaged size from exhausting memory.
constexpr int64_t kMaxWholeBytes = 256ll << 20;
// Checked before the format bytes are allocated, as the size comes from the file.
constexpr uint32_t kMaxFormatBytes = 0x10000;

// When off, Play marks a stream as running without starting a thread, and the passes are made by
// calling RunRefillPass.
std::atomic<bool> g_refillThreads{true};

bool ReadU32(FILE* fp, uint32_t& v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, fp) != 4) return false;
    // Least significant byte first: 24 08 00 00 in hex gives 2084. The top byte is widened before
    // the shift, since as an int it could run into the sign bit.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ReadId(FILE* fp, char id[4]) { return std::fread(id, 1, 4, fp) == 4; }

// Printable ASCII with the space included, which "fmt " needs.
bool IsIdByte(int c) { return c >= 0x20 && c <= 0x7E; }

// RIFF pads an odd-sized chunk to an even length, but some writers leave the pad
// out: the byte after the chunk is taken as padding unless a chunk id starts there.
void SkipPadByte(FILE* fp, uint32_t size) {
    if (!(size & 1)) return;
    uint8_t next[4];
    const size_t got = std::fread(next, 1, 4, fp);
    bool pad = got > 0;
    if (got == 4 && next[0] != 0 && IsIdByte(next[0]) && IsIdByte(next[1]) && IsIdByte(next[2]) && IsIdByte(next[3]))
        pad = false;
    // Goes back over the bytes looked at, less the pad byte. Four bytes read with a pad move back
    // 3, without a pad 4; at the end of the file nothing was read and nothing moves.
    fseeko(fp, -static_cast<off_t>(got) + (pad ? 1 : 0), SEEK_CUR);
}

bool SkipChunk(FILE* fp, uint32_t size) {
    // A seek past the end of the file can succeed; the next chunk id then fails to read and ends
    // the parse.
    if (fseeko(fp, static_cast<off_t>(size), SEEK_CUR) != 0) return false;
    SkipPadByte(fp, size);
    return true;
}

// With an align of 4, 10 becomes 12 and 12 stays. The align must not be 0, which callers check
// beforehand.
uint32_t RoundUp(uint32_t size, uint32_t align) {
    uint32_t r = size % align;
    return r ? size + (align - r) : size;
}

}  // namespace

const STREAMLAYOUT& GetStreamLayout() {
    return krs::CurrentGame() == krs::Game::Main ? kMainLayout : kExtendedLayout;
}

void CSoundBuffer::SetRefillThreads(bool bEnabled) { g_refillThreads.store(bEnabled); }

CSoundBuffer::CSoundBuffer() {
    m_Desc = WAVEDESCRIPTION{};
    // A copy, so the segment table below and the refill passes work with the same layout for the
    // life of the object.
    m_Layout = GetStreamLayout();
    // The entries from nSegments on hold the ring size, so entry b + 1 is the end of segment b
    // even for the last one. Four segments give 0, 88200, 176400, 264600 and then 352800.
    for (int i = 0; i <= SOUND_MAX_SEGMENTS; ++i)
        m_dwSegmentStart[i] = i < m_Layout.nSegments ? i * m_Layout.dwSegmentSize : SOUND_RING_SIZE;
}

CSoundBuffer::~CSoundBuffer() { Release(); }

int CSoundBuffer::SetDevice(platform::audio::Device* lpDevice) {
    if (!lpDevice) return 0;
    m_lpDevice = lpDevice;
    return 1;
}

void CSoundBuffer::CloseDescription() {
    if (m_Desc.fp) std::fclose(m_Desc.fp);
    m_Desc = WAVEDESCRIPTION{};
}

void CSoundBuffer::Release() {
    // Without a buffer there is nothing for Stop's waits to settle: every load begins
    // with a Release, and a fresh buffer would wait a millisecond for nothing.
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        held = m_pBuffer != nullptr;
    }
    // Called with the lock released, because Stop takes m_Lock itself and a std::mutex cannot be
    // taken twice by one thread.
    if (held) Stop();
    {
        // A stream that finished by itself leaves its thread to be joined here.
        std::unique_lock<std::mutex> lock(m_Lock);
        // The thread must be gone before the buffer and the staging block are dropped, since a
        // pass uses both.
        EndThread(lock);
        m_pBuffer.reset();
        m_bStreaming = m_bEnd = m_bLoop = false;
        m_nEndSegment = m_nWriteSegment = 0;
        m_dwBufferSize = 0;
        m_bPaused = false;
        m_lWantedVolume = m_lLastVolume = 0;
        m_PlayFormat = platform::audio::WaveFormat{};
        m_Staging.clear();
        m_Staging.shrink_to_fit();
    }
    // Closed after the thread has been joined, as a pass reads from this file.
    CloseDescription();
}

// Reads chunks up to "data" and returns 1 there, so a "note" chunk counts only if it comes
// earlier. On failure the file may still be open in m_Desc; CreateFromFile closes it.
int CSoundBuffer::ParseWave(const char* lpszPath) {
    FILE* fp = platform::fs::OpenFile(lpszPath, "rb");
    if (!fp) return 0;
    m_Desc.fp = fp;
    std::snprintf(m_Desc.szPath, sizeof m_Desc.szPath, "%s", lpszPath);
    if (fseeko(fp, 0, SEEK_END) != 0) return 0;
    m_Desc.llFileLength = ftello(fp);
    m_Desc.llFileStart = 0;
    if (m_Desc.llFileLength < 12 || fseeko(fp, 0, SEEK_SET) != 0) return 0;

    char id[4];
    uint32_t size = 0;
    char form[4];
    if (!ReadId(fp, id) || !ReadU32(fp, size) || !ReadId(fp, form)) return 0;
    if (std::memcmp(id, "RIFF", 4) != 0 || std::memcmp(form, "WAVE", 4) != 0) return 0;

    const bool main = krs::CurrentGame() == krs::Game::Main;
    bool haveNote = false;
    uint32_t note = 0;
    bool first = true;
    while (ReadId(fp, id)) {
        // The id has already been read, so four bytes back is the start of the chunk.
        int64_t chunkPos = ftello(fp) - 4;
        if (!ReadU32(fp, size)) break;
        const int64_t contents = ftello(fp);
        const bool isFmt = std::memcmp(id, "fmt ", 4) == 0;
        if (main && first && !isFmt) return 0;  // this game wants "fmt " first
        // In the main game a second "fmt " falls through to the skip below; in the others the last
        // one before the data counts.
        if (isFmt && (first || !main)) {
            if (size > kMaxFormatBytes || contents + size > m_Desc.llFileLength) return 0;
            // A short chunk is filled up with zeros to the size of the structure, so that copying
            // a WaveFormat out of it stays within the vector.
            m_Desc.format.assign(std::max<uint32_t>(size, sizeof(platform::audio::WaveFormat)), 0);
            if (size && std::fread(m_Desc.format.data(), 1, size, fp) != size) return 0;
            SkipPadByte(fp, size);
            m_Desc.llFormatPos = chunkPos;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (m_Desc.format.empty()) return 0;  // data before any format
            m_Desc.llDataPos = chunkPos;
            m_Desc.llDataStart = contents;
            // A size beyond the end of the file is held to what the file has.
            int64_t avail = m_Desc.llFileLength - contents;
            // A chunk that claims 1000 bytes with 600 left in the file counts as 600.
            int64_t dataSize = std::min<int64_t>(size, std::max<int64_t>(avail, 0));
            m_Desc.llDataEnd = contents + dataSize;
            m_Desc.llCurrentPos = contents;
            m_Desc.dwSourceSize = static_cast<uint32_t>(dataSize);
            // The note gives an absolute offset; one outside the data means the start.
            m_Desc.llLoopStart = (haveNote && note != 0 && note >= contents && note < m_Desc.llDataEnd)
                                     ? note
                                     : contents;
            platform::audio::WaveFormat src;
            std::memcpy(&src, m_Desc.format.data(), sizeof src);
            if (src.formatTag == platform::audio::kFormatPcm) {
                m_Desc.llPcmSize = dataSize;
            } else {
                CAcmConverter acm;
                // The result is -1 if the format cannot be converted; CreateFromFile refuses that.
                m_Desc.llPcmSize = acm.GetConvertedSize(
                    reinterpret_cast<const platform::audio::WaveFormat*>(m_Desc.format.data()),
                    m_Desc.dwSourceSize, m_Desc.format.size());
            }
            return 1;
        } else if (std::memcmp(id, "note", 4) == 0) {
            if (size >= 4) {
                if (!ReadU32(fp, note)) break;
                haveNote = true;
                if (!SkipChunk(fp, size - 4)) break;
            } else if (!SkipChunk(fp, size)) {
                break;
            }
        } else if (!SkipChunk(fp, size)) {
            break;
        }
        first = false;
    }
    return 0;
}

void CSoundBuffer::BuildPlayFormat(const platform::audio::WaveFormat& source) {
    m_PlayFormat = platform::audio::PcmFormatFor(source);
}

int CSoundBuffer::CreatePlatformBuffer(uint32_t dwSize) {
    if (!m_lpDevice) return 0;
    m_pBuffer.reset();
    // Set up as a local first; buffer and size are then stored together under the lock.
    auto buffer = m_lpDevice->CreateBuffer(m_PlayFormat, dwSize);
    if (!buffer) return 0;
    buffer->Stop();
    buffer->SetVolume(0);
    buffer->SetPan(0);
    buffer->SetFrequency(0);
    buffer->SetCurrentPosition(0);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_pBuffer = std::move(buffer);
    m_dwBufferSize = dwSize;
    return 1;
}

int CSoundBuffer::FillBuffer(const uint8_t* lpData, uint32_t dwBytes) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_pBuffer) return 0;
    void* a1 = nullptr;
    void* a2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!m_pBuffer->Lock(0, m_dwBufferSize, &a1, &n1, &a2, &n2)) return 0;
    // Copy what both sides hold; the rest of the buffer is silence.
    uint32_t n = std::min(dwBytes, n1);
    std::memcpy(a1, lpData, n);
    // Silence is 0x80 in unsigned 8-bit samples and 0 in wider signed ones. The tail exists when
    // the size was rounded up to whole blocks.
    std::memset(static_cast<uint8_t*>(a1) + n, m_PlayFormat.bitsPerSample == 8 ? 0x80 : 0, n1 - n);
    if (!m_pBuffer->Unlock(a1, n1, a2, n2)) return 0;
    return 1;
}

int CSoundBuffer::CreateFromFile(const char* lpszPath, int nMode) {
    Release();
    if (!lpszPath || !ParseWave(lpszPath)) {
        CloseDescription();
        return 0;
    }
    platform::audio::WaveFormat src;
    // Copied out because the format is held as plain bytes; ParseWave made sure there are enough
    // of them.
    std::memcpy(&src, m_Desc.format.data(), sizeof src);
    BuildPlayFormat(src);
    // A size that cannot be computed or a zero block align is refused outright.
    if (m_Desc.llPcmSize < 0 || m_Desc.llPcmSize > kMaxWholeBytes || m_PlayFormat.blockAlign == 0 ||
        src.blockAlign == 0) {
        Release();
        return 0;
    }
    const bool pcm = src.formatTag == platform::audio::kFormatPcm;
    FILE* fp = m_Desc.fp;
    std::vector<uint8_t> block;
    uint32_t dataBytes = 0;

    // Compressed sound is loaded whole in either mode: a refill pass copies file bytes straight
    // into the ring, which works for PCM alone.
    if (nMode == 1 || !pcm) {
        uint32_t size = RoundUp(static_cast<uint32_t>(m_Desc.llPcmSize), m_PlayFormat.blockAlign);
        if (!CreatePlatformBuffer(size)) {
            Release();
            return 0;
        }
        if (fseeko(fp, static_cast<off_t>(m_Desc.llDataStart), SEEK_SET) != 0) {
            Release();
            return 0;
        }
        if (pcm) {
            dataBytes = static_cast<uint32_t>(m_Desc.llPcmSize);
            block.resize(dataBytes);
            if (dataBytes && std::fread(block.data(), 1, dataBytes, fp) != dataBytes) {
                Release();
                return 0;
            }
        } else {
            std::vector<uint8_t> source(m_Desc.dwSourceSize);
            if (m_Desc.dwSourceSize && std::fread(source.data(), 1, source.size(), fp) != source.size()) {
                Release();
                return 0;
            }
            CAcmConverter acm;
            uint32_t converted = 0;
            uint8_t* out = acm.ConvertToPcm(reinterpret_cast<const platform::audio::WaveFormat*>(m_Desc.format.data()),
                                            m_Desc.dwSourceSize, source.data(), &converted,
                                            m_Desc.format.size());
            if (!out) {
                Release();
                return 0;
            }
            block.assign(out, out + converted);
            // The converter hands over the block, so it is freed here after the copy.
            delete[] out;
            dataBytes = converted;
        }
        m_Desc.llCurrentPos = m_Desc.llDataStart + m_Desc.dwSourceSize;
    } else {
        uint32_t size = static_cast<uint32_t>(m_Desc.llPcmSize);
        // PCM of exactly 352800 bytes still fits whole; one byte more makes it a stream.
        if (m_Desc.llPcmSize > static_cast<int64_t>(SOUND_RING_SIZE)) {
            m_bStreaming = true;
            // The ring starts full, so its last segment holds the newest data, and segment 0 is
            // the first to be refilled once it has been played.
            m_nEndSegment = m_Layout.nSegments - 1;
            m_nWriteSegment = 0;
            m_bEnd = false;
            size = SOUND_RING_SIZE;
        }
        size = RoundUp(size, m_PlayFormat.blockAlign);
        if (!CreatePlatformBuffer(size)) {
            Release();
            return 0;
        }
        dataBytes = static_cast<uint32_t>(std::min<int64_t>(size, m_Desc.llPcmSize));
        block.resize(dataBytes);
        if (fseeko(fp, static_cast<off_t>(m_Desc.llDataStart), SEEK_SET) != 0 ||
            (dataBytes && std::fread(block.data(), 1, dataBytes, fp) != dataBytes)) {
            Release();
            return 0;
        }
        // Must match the position of the file pointer: the refill reads on from here without a
        // seek.
        m_Desc.llCurrentPos = m_Desc.llDataStart + dataBytes;
        if (m_bStreaming) m_Staging.assign(m_Layout.dwSegmentSize, 0);
    }
    if (!FillBuffer(block.data(), dataBytes)) {
        Release();
        return 0;
    }
    return 1;
}

// Loads the block whole whatever its length. There is no file behind it, so it never becomes a
// stream and needs no refill thread.
int CSoundBuffer::CreateFromMemory(const void* lpPcm, uint32_t dwSize, const platform::audio::WaveFormat& format) {
    Release();
    m_Desc.format.assign(reinterpret_cast<const uint8_t*>(&format),
                         reinterpret_cast<const uint8_t*>(&format) + sizeof format);
    m_Desc.dwSourceSize = dwSize;
    m_Desc.llPcmSize = dwSize;
    BuildPlayFormat(format);
    if (!lpPcm || m_PlayFormat.blockAlign == 0 || dwSize > kMaxWholeBytes) {
        Release();
        return 0;
    }
    uint32_t size = RoundUp(dwSize, m_PlayFormat.blockAlign);
    if (!CreatePlatformBuffer(size) || !FillBuffer(static_cast<const uint8_t*>(lpPcm), dwSize)) {
        Release();
        return 0;
    }
    return 1;
}

bool CSoundBuffer::HasBuffer() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_pBuffer != nullptr;
}

int CSoundBuffer::Play(int bLoop) {
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!m_pBuffer) return 0;
    bool ok;
    // A stream plays the platform buffer as a loop even when the sound itself does not repeat,
    // because the ring has to go round. m_bLoop tells the refill whether to wrap in the file.
    if (m_bStreaming || bLoop) {
        m_bLoop = bLoop != 0;
        ok = m_pBuffer->Play(true);
    } else {
        m_bLoop = false;
        ok = m_pBuffer->Play(false);
    }
    if (ok && m_bStreaming && !m_bRunning) {
        // A thread that ended by itself is still joinable, and assigning a new std::thread over it
        // would terminate the program.
        EndThread(lock);  // a finished earlier thread
        ok = StartThread();
    }
    if (!ok) {
        StopLocked(false, lock);
        return 0;
    }
    return 1;
}

// Called with m_Lock held, so the new thread's first pass waits until Play has returned.
bool CSoundBuffer::StartThread() {
    m_bRunning = true;
    m_bPaused = false;
    if (!g_refillThreads.load()) return true;
    try {
        m_Thread = std::thread(&CSoundBuffer::ThreadMain, this);
    } catch (...) {
        m_bRunning = false;
        return false;
    }
    return true;
}

void CSoundBuffer::EndThread(std::unique_lock<std::mutex>& lock) {
    m_bRunning = false;
    if (!m_Thread.joinable()) return;
    m_Sleep.Interrupt();
    // The thread takes m_Lock in each round, so joining it with the lock held would deadlock.
    // Other callers can get in meanwhile: values read before this call may have changed after it.
    lock.unlock();
    m_Thread.join();
    lock.lock();
}

// Expects the lock held and returns with it held.
int CSoundBuffer::StopLocked(bool bRewind, std::unique_lock<std::mutex>& lock) {
    m_bLoop = false;
    platform::Sleep(1);
    if (!m_pBuffer) {
        EndThread(lock);
        return 0;
    }
    // Muted before the stop. The volume stays at the minimum afterwards and Play does not raise
    // it, so a caller that plays again must set it.
    m_pBuffer->SetVolume(platform::audio::kVolumeMin);
    m_lLastVolume = platform::audio::kVolumeMin;
    platform::Sleep(1);
    if (!m_pBuffer->Stop()) return 0;
    platform::Sleep(1);
    if (bRewind) {
        platform::Sleep(1);
        if (!m_pBuffer->SetCurrentPosition(0)) return 0;
    }
    // Cleared while the lock is held, so no further pass runs.
    m_bPaused = false;
    EndThread(lock);
    return 1;
}

int CSoundBuffer::Stop() {
    std::unique_lock<std::mutex> lock(m_Lock);
    return StopLocked(false, lock);
}

int CSoundBuffer::Rewind() {
    std::unique_lock<std::mutex> lock(m_Lock);
    return StopLocked(true, lock);
}

// The refill thread is not ended: it keeps its rhythm and skips the passes while m_bPaused is set.
int CSoundBuffer::Pause() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_pBuffer) return 0;
    if (!m_pBuffer->Stop()) return 0;
    m_bPaused = true;
    return 1;
}

int CSoundBuffer::Resume() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_pBuffer) return 0;
    // Uses the same rule as Play, so a stream goes on round its ring.
    if (!m_pBuffer->Play(m_bLoop || m_bStreaming)) return 0;
    m_bPaused = false;
    return 1;
}

int CSoundBuffer::SetVolume(int32_t lVolume) {
    // Both calls take m_Lock for themselves, so this must not be called with it held. A value
    // already in force is not sent again, and the wanted volume changes only on success.
    if (lVolume != GetVolume() && !SetVolumeDirect(lVolume)) return 0;
    m_lWantedVolume = lVolume;
    return 1;
}

int32_t CSoundBuffer::GetVolume() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_pBuffer) return VOLUME_UNKNOWN;
    return m_pBuffer->GetVolume();
}

// Changes what is heard but not m_lWantedVolume, which suits the steps of a fade.
int CSoundBuffer::SetVolumeDirect(int32_t lVolume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_pBuffer || !m_pBuffer->SetVolume(lVolume)) return 0;
    m_lLastVolume = lVolume;
    return 1;
}

int CSoundBuffer::IsPlaying() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_pBuffer && (m_pBuffer->GetStatus() & platform::audio::kStatusPlaying) ? 1 : 0;
}

// ---- the refill thread ----

void CSoundBuffer::ThreadMain() {
    using steady = std::chrono::steady_clock;
    // The lock covers the pass and not the sleep, so other threads can change volume, pause or
    // stop in between.
    for (;;) {
        const auto start = steady::now();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_bRunning) break;
            if (!m_bPaused) {
                ++m_dwPasses;
                if (m_RefillHook) m_RefillHook();
                if (!RefillPass()) {
                    FinishStream();
                    // A thread cannot join itself; the next Play, Stop or Release does that.
                    m_bRunning = false;
                    break;
                }
            }
        }
        uint32_t ms = m_Layout.dwPeriod;
        if (m_Layout.bPeriodFromStart) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count();
            // With a period of 150 ms, a pass that took 12 ms is followed by 138 ms of sleep, and
            // one of 150 ms or more by 1 ms. The other layout sleeps its full period after the
            // pass.
            ms = spent >= static_cast<long long>(ms) ? 1 : static_cast<uint32_t>(ms - spent);
        }
        m_Sleep.SleepFor(ms);
    }
}

// One round of ThreadMain without the sleep. Returns 1 while the stream runs, also when a pause
// made it do nothing, and 0 once it has ended.
int CSoundBuffer::RunRefillPass() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_bRunning || m_bPaused) return m_bRunning ? 1 : 0;
    ++m_dwPasses;
    if (m_RefillHook) m_RefillHook();
    if (!RefillPass()) {
        FinishStream();
        m_bRunning = false;
        return 0;
    }
    return 1;
}

void CSoundBuffer::SetRefillHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // The hook is called with m_Lock held, so it must not call methods of this buffer that take
    // the lock.
    m_RefillHook = std::move(hook);
}

uint32_t CSoundBuffer::GetPassCount() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_dwPasses;
}

// Returns 1 to go on, whether or not a segment was due, and 0 when the stream is over or a step
// failed. The caller holds m_Lock.
int CSoundBuffer::RefillPass() {
    if (!m_bStreaming || !m_pBuffer) return 0;
    uint32_t play = 0;
    if (!m_pBuffer->GetCurrentPosition(&play, nullptr)) return 0;
    const int n = m_Layout.nSegments;
    const uint32_t segment = m_Layout.dwSegmentSize;
    const int b = (m_nWriteSegment + 1) % n;
    // A segment is rewritten once the play position is in the one after it. With 88200-byte
    // segments and segment 0 next, position 50000 is too early, while 100000 lies in segment 1 and
    // lets segment 0 be filled.
    if (play < m_dwSegmentStart[b] || play > m_dwSegmentStart[b + 1]) return 1;

    // Silence first, so whatever the file does not fill, from a short tail to a whole segment
    // after the end, plays as nothing.
    std::fill(m_Staging.begin(), m_Staging.end(), m_PlayFormat.bitsPerSample == 8 ? 0x80 : 0);
    FILE* fp = m_Desc.fp;
    if (m_Desc.llCurrentPos >= m_Desc.llDataEnd) {
        // m_nEndSegment is the last segment given data. Say it is 2 of 4: silence goes into 3 and
        // 0, and when play enters 2 the mark moves on to 3. When play enters 3, segment 2 has been
        // heard in full and the stream ends.
        if (b == m_nEndSegment && !m_bEnd) {
            m_nEndSegment = (m_nEndSegment + 1) % n;
            m_bEnd = true;
        } else if (b == m_nEndSegment && m_bEnd) {
            return 0;
        }
    } else {
        // Fill the whole segment, wrapping to the loop start as often as the
        // loop region needs (it may be shorter than a segment).
        uint32_t filled = 0;
        while (filled < segment) {
            int64_t left = m_Desc.llDataEnd - m_Desc.llCurrentPos;
            uint32_t want = static_cast<uint32_t>(std::min<int64_t>(left, segment - filled));
            if (want && std::fread(m_Staging.data() + filled, 1, want, fp) != want) return 0;
            filled += want;
            m_Desc.llCurrentPos += want;
            if (m_Desc.llCurrentPos < m_Desc.llDataEnd) continue;
            // Without a loop the rest of the segment keeps its silence, and the next pass takes
            // the branch above.
            if (!m_bLoop) break;
            if (fseeko(fp, static_cast<off_t>(m_Desc.llLoopStart), SEEK_SET) != 0) return 0;
            // Below llDataEnd, so the next read gets at least one byte and the loop comes to an
            // end. A loop region of 10000 bytes is read several times to fill 44100.
            m_Desc.llCurrentPos = m_Desc.llLoopStart;
        }
        m_nEndSegment = m_nWriteSegment;
    }

    void* a1 = nullptr;
    void* a2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!m_pBuffer->Lock(m_dwSegmentStart[m_nWriteSegment], segment, &a1, &n1, &a2, &n2)) return 0;
    // The file was read before the platform buffer was locked, so that lock lasts for a memory
    // copy and not for disk access.
    std::memcpy(a1, m_Staging.data(), std::min(n1, segment));
    if (!m_pBuffer->Unlock(a1, n1, a2, n2)) return 0;
    m_nWriteSegment = (m_nWriteSegment + 1) % n;
    return 1;
}

// Runs with m_Lock held.
void CSoundBuffer::FinishStream() {
    m_bLoop = false;
    if (!m_pBuffer) return;
    m_pBuffer->SetVolume(platform::audio::kVolumeMin);
    platform::Sleep(1);
    if (!m_pBuffer->Stop()) return;
    // From here on IsPlaying and Play return 0, and the sound must be loaded again to be heard.
    // The file stays open until Release.
    m_pBuffer.reset();
}
