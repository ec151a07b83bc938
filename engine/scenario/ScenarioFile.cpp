/*
 * An entry's bytes become plain command data in DecodeEntry, and the reader then steps through the
 * record chain with a cursor. Load gets there through the archive and _LoadFile, LoadEntry with
 * bytes already in memory; on success both end on the first record. Every move to a record goes
 * through _SetCursor, which does no bounds checks of its own and relies on ValidateChain having
 * passed the buffer.
 */
#include "engine/scenario/ScenarioFile.h"

#include <cstring>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/config/scenario_transform.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/GameData.h"
#include "platform/diag.h"

namespace {

// Zero bytes kept after the command data, so a last record's unterminated string
// still ends inside the buffer.
constexpr size_t kPadding = 4;

uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Strings before the wanted one are skipped with their terminators: in a body of "ab", a zero byte
// and "cd", String(1) is "cd", ended by the record, and String(2) is empty.
std::string_view ScriptRecord::String(int index) const {
    std::string_view rest = body;
    for (int i = 0; i < index; ++i) {
        const size_t end = rest.find('\0');
        if (end == std::string_view::npos) return {};
        rest.remove_prefix(end + 1);
    }
    const size_t end = rest.find('\0');
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

CScenarioFile::CScenarioFile() = default;

CScenarioFile::~CScenarioFile() = default;

bool CScenarioFile::ValidateChain(const uint8_t* pData, uint32_t nSize) {
    if (!pData) return false;
    uint32_t at = 0;
    for (;;) {
        // Written as a subtraction so that a large offset cannot wrap. With 40 bytes of data a
        // record may start at 22 at the latest; a step to 23 fails here on the next round.
        if (nSize < RECORD_SIZE || at > nSize - RECORD_SIZE) return false;
        const uint32_t next = Get32(pData + at + offsetof(SCRIPTCOMMAND, dwNext));
        if (next == 0) return true;
        // Each step moves at least one record forward, so the walk ends.
        if (next < RECORD_SIZE || next > nSize - at) return false;
        at += next;
    }
}

bool CScenarioFile::DecodeEntry(const void* pData, size_t nSize, std::unique_ptr<uint8_t[]>* plain,
                                uint32_t* plainSize) {
    plain->reset();
    *plainSize = 0;
    const auto* bytes = static_cast<const uint8_t*>(pData);
    if (!bytes || nSize < HEADER_SIZE || Get32(bytes) != SNR_MAGIC) return false;
    const uint32_t stored = Get32(bytes + 4);
    const uint32_t size = Get32(bytes + 8);
    if (stored < CCompressCodec::HEADER_SIZE || stored > nSize - HEADER_SIZE) return false;
    if (size == 0 || size > krs::scenario::kMaxPlainSize) return false;

    std::vector<uint8_t> block(bytes + HEADER_SIZE, bytes + HEADER_SIZE + stored);
    krs::scenario::UndoByteTransform(krs::scenario::TransformOf(krs::CurrentGame()), block.data(), block.size());
    CCompressCodec codec;
    codec.Scramble(block.data(), static_cast<long>(block.size()));
    std::unique_ptr<uint8_t[]> out(new uint8_t[size + kPadding]);
    const int produced = codec.Uncompress(block.data(), static_cast<long>(block.size()), out.get(), size);
    // A block that unpacks to fewer bytes than the header states is refused too, since the rest of
    // the buffer would be uninitialised.
    if (produced < 0 || static_cast<uint32_t>(produced) != size) return false;
    std::memset(out.get() + size, 0, kPadding);
    if (!ValidateChain(out.get(), size)) return false;
    *plain = std::move(out);
    *plainSize = size;
    return true;
}

std::unique_ptr<uint8_t[]> CScenarioFile::_LoadFile(const char* pszName, uint32_t* plainSize) {
    *plainSize = 0;
    if (!m_Archive.Open(pszName, CFileCtrl::MODE_READ)) return nullptr;
    const long entrySize = m_Archive.GetFileSize();
    uint8_t header[HEADER_SIZE];
    if (entrySize < static_cast<long>(HEADER_SIZE) || !m_Archive.Read(header, sizeof(header))) {
        platform::TraceLog("CScenarioFile::_LoadFile", "not a scenario [%s]", pszName);
        return nullptr;
    }
    // Read only what the header's stored size claims and the entry holds; the checks
    // themselves are DecodeEntry's.
    const uint32_t stored = Get32(header + 4);
    // entrySize is at least HEADER_SIZE here, so the subtraction cannot wrap, and the bound keeps
    // a false stored size from causing an allocation larger than the entry.
    if (Get32(header) != SNR_MAGIC || stored > static_cast<unsigned long>(entrySize) - HEADER_SIZE) {
        platform::TraceLog("CScenarioFile::_LoadFile", "not a scenario [%s]", pszName);
        return nullptr;
    }
    std::vector<uint8_t> entry(HEADER_SIZE + stored);
    std::memcpy(entry.data(), header, HEADER_SIZE);
    if (stored > 0 && !m_Archive.Read(entry.data() + HEADER_SIZE, stored)) return nullptr;
    std::unique_ptr<uint8_t[]> plain;
    if (!DecodeEntry(entry.data(), entry.size(), &plain, plainSize)) {
        platform::TraceLog("CScenarioFile::_LoadFile", "damaged scenario [%s]", pszName);
        return nullptr;
    }
    return plain;
}

void CScenarioFile::_SetCursor(uint32_t offset) {
    m_dwCursor = offset;
    ScriptRecord& r = m_CurrentRecord;
    std::memcpy(&r.cmd, m_lpBuffer.get() + offset, RECORD_SIZE);
    r.offset = offset;
    // The last record runs to the end of the data: at offset 70 of 100 its extent is 30 and its
    // body 12 bytes. The chain check ensures an extent of at least RECORD_SIZE, without which the
    // subtraction below would wrap.
    const uint32_t extent = r.cmd.dwNext != 0 ? r.cmd.dwNext : m_dwPlainSize - offset;
    r.body = std::string_view(reinterpret_cast<const char*>(m_lpBuffer.get()) + offset + RECORD_SIZE,
                              extent - RECORD_SIZE);
}

int CScenarioFile::LoadEntry(const void* pData, size_t nSize) {
    Unload();
    uint32_t size = 0;
    if (!DecodeEntry(pData, nSize, &m_lpBuffer, &size)) return 0;
    // Must be set before _SetCursor, which needs it when the first record is also the last.
    m_dwPlainSize = size;
    m_dwRecordCount = 0;
    _SetCursor(0);
    return 1;
}

int CScenarioFile::Load(int n) {
    const char* name = m_lpData ? m_lpData->GamGetScenarioRecord(n) : nullptr;
    if (!name || name[0] == '\0') return 0;
    Unload();
    uint32_t size = 0;
    m_lpBuffer = _LoadFile(name, &size);
    if (!m_lpBuffer) return 0;
    m_dwPlainSize = size;
    m_dwRecordCount = 0;
    _SetCursor(0);
    // Reached only on success, so a failed load leaves the earlier number in place.
    m_lpData->m_nLoadedScenario = n;
    return 1;
}

int CScenarioFile::Reload(int n) {
    // Unlike Load alone, this drops the loaded scenario even when n has no name.
    Unload();
    return Load(n);
}

void CScenarioFile::Unload() {
    m_lpBuffer.reset();
    m_dwPlainSize = 0;
    m_dwCursor = 0;
    m_dwRecordCount = 0;
    // Its body points into the buffer just freed, so it has to be reset as well.
    m_CurrentRecord = ScriptRecord{};
}

int CScenarioFile::NextRecord() {
    if (!m_lpBuffer) return 0;
    const uint32_t next = m_CurrentRecord.cmd.dwNext;
    if (next == 0) return 0;
    _SetCursor(m_dwCursor + next);  // inside the data: the chain was checked at load
    ++m_dwRecordCount;
    return 1;
}

// Returns 1 even when the chain is shorter: with 3 records, k = 10 stops at index 2.
int CScenarioFile::SeekRecord(uint32_t k) {
    if (!m_lpBuffer) return 0;
    m_dwRecordCount = 0;
    _SetCursor(0);
    for (uint32_t i = 0; i < k; ++i)
        if (!NextRecord()) break;
    return 1;
}

int CScenarioFile::SeekOffset(uint32_t jump) {
    if (!m_lpBuffer) return 0;
    // With records at 0, 20 and 50, a jump of 30 stops at 50; a jump at or before the cursor moves
    // nothing.
    while (jump > m_dwCursor)
        if (!NextRecord()) break;
    return 1;
}
