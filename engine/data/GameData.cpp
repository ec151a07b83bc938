// The game-data object: construction, start-up, defaults, the system file and the
// save slots of both games.
#include "engine/data/GameData.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/config/data_transform.h"
#include "engine/config/game_variant.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameDataMain.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"

namespace {

// A function-local static is built on first use, so the query exists whichever static constructor
// asks for it first.
CGameData::DepthQuery& DepthQueryRef() {
    static CGameData::DepthQuery query;
    return query;
}

struct SaveFiles {
    const char* folder;
    const char* systemFile;
};

SaveFiles CurrentSaveFiles() {
    if (krs::CurrentGame() == krs::Game::Main) return {"Save", "Save\\Selvanor.sav"};
    return {"Save2", "Save2\\Selv_fun.sav"};
}

// The number is padded to three digits and grows beyond them: in the main game slot 7 gives
// Save\save_007.sav and slot 1234 gives Save\save_1234.sav. Negative numbers are turned away by
// the callers.
std::string SlotPath(long n) {
    char path[64];
    snprintf(path, sizeof(path), "%s\\%s%03ld%s", CurrentSaveFiles().folder, "save_", n, ".sav");
    return path;
}

// Far above any block the writers produce (twice the record); a longer file is damaged.
constexpr long kMaxRecordFile = 8 + 2 * static_cast<long>(sizeof(PLAYDATA)) + 4096;

// Unreadable: there, but the permissions (or the system) keep it from being read; it
// is no damage and is never replaced on its account.
enum class ReadResult { Missing, Damaged, Unreadable, Intact };

// Reads one record file into `payload` (exactly `size` bytes when intact). Anything but
// a regular file (a named pipe, a device) counts as damaged without being read; a
// folder of that name as missing, so that it is left alone.
ReadResult ReadRecordFile(const std::string& path, uint32_t magic, DATAHEADER& header, void* payload, long size) {
    std::vector<uint8_t> file;
    switch (platform::fs::ReadRegularFile(path, file, static_cast<size_t>(kMaxRecordFile))) {
        case platform::fs::OpenStatus::Ok: break;
        case platform::fs::OpenStatus::Missing: return ReadResult::Missing;
        case platform::fs::OpenStatus::NotRegular:
            return platform::fs::DirectoryExists(path) ? ReadResult::Missing : ReadResult::Damaged;
        case platform::fs::OpenStatus::Denied: return ReadResult::Unreadable;
        // EFBIG is taken as a file above the limit passed in, which counts as damage. Any other
        // failure counts as unreadable, so a passing I/O error does not get the file replaced.
        // errno has to be tested before another call can change it.
        case platform::fs::OpenStatus::Failed: return errno == EFBIG ? ReadResult::Damaged : ReadResult::Unreadable;
    }
    // The decoder writes header and payload only on success, so with any other result the caller's
    // data stays as it was.
    if (!KRDecodeRecordFile(file.data(), file.size(), magic, payload, static_cast<size_t>(size), &header))
        return ReadResult::Damaged;
    return ReadResult::Intact;
}

// Writes one record file by atomic replace; 1 when the whole file was written.
int WriteRecordFile(CGameData& data, const std::string& path, const char* folder, DATAHEADER& header,
                    const void* payload, long size) {
    platform::fs::CreateDirectory(folder);
    if (platform::fs::FileExists(path)) platform::fs::ClearReadOnly(path);
    // This CRC covers the plain payload. Compress puts a second one at the head of the block, over
    // the zlib stream, and KRDecodeRecordFile depends on both being right.
    header.dwCrc = data.CalcCrc32(payload, static_cast<int>(size));

    // Data that does not compress comes out slightly longer than it went in, and the block's CRC
    // adds 4 bytes, so the buffer allows twice the payload. kMaxRecordFile has to stay above what
    // this can produce, or a written file would later be read as damaged.
    std::vector<uint8_t> file(sizeof(DATAHEADER) + 2 * static_cast<size_t>(size), 0);
    uint8_t* block = file.data() + sizeof(DATAHEADER);
    CCompressCodec codec;
    int length = codec.Compress(payload, size, block, 2 * size);
    if (length < 0) {
        platform::TraceLog("CGameData::WriteRecordFile", "compress failed [%s]", path.c_str());
        return 0;
    }
    // Two layers go over the block, the codec's first and the data transform second; the decoder
    // removes them in the opposite order. The header stays outside both, so its magic can be
    // tested before any decoding.
    codec.Scramble(block, length);
    data._Scramble(block, static_cast<size_t>(length));
    memcpy(file.data(), &header, sizeof(header));
    // Only the header and the bytes Compress produced are written; the rest of the buffer is spare
    // room.
    if (!platform::fs::AtomicWriteFile(path, file.data(), sizeof(DATAHEADER) + static_cast<size_t>(length))) {
        platform::TraceLog("CGameData::WriteRecordFile", "write failed [%s]", path.c_str());
        return 0;
    }
    return 1;
}

// Damaged copies kept beside a file: ".bad" the newest, then ".bad.1" .. ".bad.4".
constexpr int kDamagedCopies = 5;

std::string DamagedCopyName(const std::string& path, int n) {
    return n == 0 ? path + ".bad" : path + ".bad." + std::to_string(n);
}

// Folders count as well, because a folder holding a copy's name blocks that name just as a file
// does.
bool AnyEntry(const std::string& path) {
    return platform::fs::FileExists(path) || platform::fs::DirectoryExists(path);
}

// Keeps a damaged file beside its name before it is replaced, the earlier copies moved
// one number up and the oldest dropped; false when that failed (then the damaged file
// must not be overwritten).
bool KeepDamagedCopy(const std::string& path) {
    const std::string oldest = DamagedCopyName(path, kDamagedCopies - 1);
    // Only a file is dropped here. A folder of that name stays, and the move into it is then
    // skipped.
    if (platform::fs::FileExists(oldest)) platform::fs::RemoveFile(oldest);
    // Going from old to new lets each copy move into the name just vacated: ".bad.3" becomes
    // ".bad.4", then ".bad.2" becomes ".bad.3", down to ".bad" becoming ".bad.1". In the other
    // direction the targets would still be occupied. If a move fails, the newer copies behind it
    // stay where they are and nothing is overwritten.
    for (int n = kDamagedCopies - 2; n >= 0; --n) {
        const std::string from = DamagedCopyName(path, n);
        if (AnyEntry(from) && !AnyEntry(DamagedCopyName(path, n + 1)))
            platform::fs::RenameFile(from, DamagedCopyName(path, n + 1));
    }
    // A ".bad" still there could not be moved up: it is not overwritten either.
    if (!AnyEntry(DamagedCopyName(path, 0)) && platform::fs::RenameFile(path, DamagedCopyName(path, 0))) return true;
    platform::TraceLog("CGameData::KeepDamagedCopy", "cannot keep the damaged file [%s]", path.c_str());
    return false;
}

// Taking the array by reference makes N the real field size; a plain pointer would not compile. A
// field filled to its last byte loses that byte.
template <size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

// Strings read from a file end inside their fields; the page-line count stays in its array.
void TerminateStrings(SYSTEMDATA& s) {
    Terminate(s.m_szFamilyName);
    Terminate(s.m_szGivenName);
    Terminate(s.m_szFontName);
    Terminate(s.m_szRankName);
    Terminate(s.m_szRankMail);
    Terminate(s.m_szRankId);
}

void TerminateStrings(PLAYDATA& p) {
    SCENEBLOCK& scene = p.m_Scene;
    if (scene.m_byPageLines > KR_PAGE_LINES) scene.m_byPageLines = KR_PAGE_LINES;
    Terminate(scene.m_szTitle);
    Terminate(scene.m_szDate);
    Terminate(scene.m_szSeLoop);
    Terminate(scene.m_szSe2Loop);
    for (PAGELINE& line : scene.m_PageLine) {
        Terminate(line.szName);
        Terminate(line.szText);
    }
}

}  // namespace

// A file has to pass in turn the length limits, the magic, the block's CRC, the exact inflated
// size and the payload CRC from the header. Payload and header are written after the last test, so
// a false result leaves both untouched.
bool KRDecodeRecordFile(const uint8_t* file, size_t length, uint32_t magic, void* payload, size_t size,
                        DATAHEADER* header) {
    if (!file || !payload || length < sizeof(DATAHEADER) || length > static_cast<size_t>(kMaxRecordFile) ||
        size == 0 || size > static_cast<size_t>(kMaxRecordFile))
        return false;
    DATAHEADER stored;
    memcpy(&stored, file, sizeof(stored));
    if (stored.dwMagic != magic) return false;
    std::vector<uint8_t> block(file + sizeof(DATAHEADER), file + length);
    // The transform was applied last when writing, so it comes off first; the codec's scrambling
    // is undone after it.
    krs::UndoDataTransform(block.data(), block.size());
    CCompressCodec codec;
    codec.Scramble(block.data(), static_cast<long>(block.size()));
    // Inflating goes into a scratch buffer because size and CRC can be judged only afterwards, and
    // the caller may have passed its live state as payload.
    std::vector<uint8_t> plain(size);
    const int produced =
        codec.Uncompress(block.data(), static_cast<long>(block.size()), plain.data(), static_cast<long>(size));
    // The size must match exactly. A stream that inflates to fewer bytes than the record is
    // refused too, so a record of another size is not half loaded.
    if (produced != static_cast<long>(size) ||
        CCompressCodec::CalcCrc32(plain.data(), static_cast<long>(size)) != stored.dwCrc)
        return false;
    memcpy(payload, plain.data(), size);
    if (header) *header = stored;
    return true;
}

// One object serves the whole program, built by the first call and destroyed at exit.
CGameData* GetGameData() {
    static CGameData data;
    return &data;
}

namespace {
// Constructed before the program's entry runs, as the codec's users expect.
[[maybe_unused]] CGameData* const g_lpGameDataAtStart = GetGameData();
}  // namespace

CGameData::CGameData() {
    m_lpArchive[0] = std::make_unique<CFileCtrlArc>();
    m_lpArchive[1] = std::make_unique<CFileCtrlArc>();
    m_lpCgTable = m_lpCg2Table = m_lpScenarioTable = m_lpDayTable = nullptr;
    _ClearObject();
}

CGameData::~CGameData() { Release(); }

void CGameData::_ClearObject() {
    memset(m_szStartDir, 0, sizeof(m_szStartDir));
    m_hWnd = nullptr;
    m_hInstance = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nDesktopBpp = 0;
    memset(&m_SystemHeader, 0, sizeof(m_SystemHeader));
    memset(&m_System, 0, sizeof(m_System));
    memset(&m_SaveHeader, 0, sizeof(m_SaveHeader));
    memset(&m_Play, 0, sizeof(m_Play));
    // The pointers are dropped here without being freed, so tables still held must go through
    // _FreeTables first.
    m_lpCgTable = m_lpCg2Table = m_lpScenarioTable = m_lpDayTable = nullptr;
    m_nCgCount = m_nCg2Count = m_nScenarioCount = m_nDayCount = 0;
    m_nLoadedScenario = 0;
    m_nCgCategory = m_nCgPage = 0;
    memset(m_wCgViewList, 0, sizeof(m_wCgViewList));
    m_nCostumeHeroine = 0;
    memset(m_wNewItems, 0, sizeof(m_wNewItems));
    m_nTitleBgm = 0;
    m_nMiniGameMode = 0;
    m_nLastSender = 0;
    m_bResume = 0;
    // These must follow the memset of m_System above, which would turn them into 0.
    m_System.m_nWindowX = -1;
    m_System.m_nWindowY = -1;
    // With the flag and the warning records cleared, the next LoadSystemFile decides afresh
    // whether the file may be written, and warnings can appear again.
    m_bKeepSystemFile = false;
    m_bSaveFailureWarned = false;
    m_warnedUnreadable.clear();
}

// Nulling the pointers makes repeated calls harmless, since delete[] accepts null; an explicit
// Release followed by the destructor comes through here twice.
void CGameData::_FreeTables() {
    delete[] m_lpCgTable;
    delete[] m_lpCg2Table;
    delete[] m_lpScenarioTable;
    delete[] m_lpDayTable;
    m_lpCgTable = m_lpCg2Table = m_lpScenarioTable = m_lpDayTable = nullptr;
    m_nCgCount = m_nCg2Count = m_nScenarioCount = m_nDayCount = 0;
}

// Depends on the window width and on the persistent flags, so both should be in place before the
// call. The system data is only read, while the header and play state are replaced completely.
void CGameData::GamNewPlayState() {
    memset(&m_SaveHeader, 0, sizeof(m_SaveHeader));
    memset(&m_Play, 0, sizeof(m_Play));
    m_SaveHeader.dwMagic = KR_SAVE_MAGIC;
    SCENEBLOCK& s = m_Play.m_Scene;
    s.m_wScenarioNo = 1;
    s.m_bySlotOrder[0] = 0;
    s.m_bySlotOrder[1] = 2;
    s.m_bySlotOrder[2] = 1;
    // The three positions are the quarter points of the width: 800 gives 200, 400 and 600. With
    // the width of 0 that Init sets, all three are 0.
    s.m_wSlotX[0] = static_cast<uint16_t>(m_nWidth / 4);
    s.m_wSlotX[1] = static_cast<uint16_t>(m_nWidth / 2);
    s.m_wSlotX[2] = static_cast<uint16_t>(m_nWidth / 4 + m_nWidth / 2);
    s.m_nScrollStep = 10;
    s.m_nScrollDelay = 40;
    // The flags kept in the system file carry over into each new play state. The length is that of
    // m_byFlag, so m_byPersistentFlag must be at least as large.
    memcpy(m_Play.m_byFlag, m_System.m_byPersistentFlag, sizeof(m_Play.m_byFlag));
}

// The tables are freed first because _ClearObject only forgets the pointers. The two archive
// readers are not touched and keep their binding.
void CGameData::Release() {
    _FreeTables();
    _ClearObject();
}

// LoadSystemFile has to run before GamNewPlayState, which copies the persistent flags out of the
// system data. The result is 1 even when no system file could be loaded, since the defaults are
// then in place.
int CGameData::Init() {
    SetWindowInfo(nullptr, nullptr, 0, 0);
    LoadSystemFile();
    GamNewPlayState();
    _FreeTables();
    return 1;
}

// The query is held outside the object, so it survives Release. It is asked only by SetWindowInfo,
// and a query installed later has no effect until the next such call.
void CGameData::SetDesktopDepthQuery(DepthQuery query) { DepthQueryRef() = std::move(query); }

void CGameData::SetWindowInfo(KRWINDOW hWnd, KRINSTANCE hInstance, int nWidth, int nHeight) {
    m_hWnd = hWnd;
    m_hInstance = hInstance;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    if (DepthQueryRef()) {
        int bpp = DepthQueryRef()();
        // A result of 0 or less keeps the depth from an earlier call.
        if (bpp > 0) m_nDesktopBpp = bpp;
    }
}

int CGameData::SetArchive(int index, const char* name) {
    if (index < 0 || index > 1 || !name) return 0;
    return m_lpArchive[index]->SetArchive(name);
}

// The object keeps ownership of the reader, so the caller must not delete it.
CFileCtrlArc* CGameData::GetArchive(int index) {
    if (index < 0 || index > 1) return nullptr;
    return m_lpArchive[index].get();
}

void CGameData::SetStartDirectory(const char* dir) {
    KRCopyField(m_szStartDir, dir);
    std::string lower = platform::ToLower(m_szStartDir);
    KRCopyField(m_szStartDir, lower.c_str());
}

uint32_t CGameData::CalcCrc32(const void* data, int len) const { return CCompressCodec::CalcCrc32(data, len); }

// This layer has one function for each direction, whereas CCompressCodec::Scramble serves for
// both.
void CGameData::_Scramble(void* data, size_t size) const { krs::ApplyDataTransform(data, size); }
void CGameData::_Unscramble(void* data, size_t size) const { krs::UndoDataTransform(data, size); }

void CGameData::_SetDefaultSystem() {
    memset(&m_SystemHeader, 0, sizeof(m_SystemHeader));
    memset(&m_System, 0, sizeof(m_System));
    // The header's CRC stays 0 here; WriteRecordFile fills it in when the record is written.
    m_SystemHeader.dwMagic = KR_SYSTEM_MAGIC;
    SYSTEMDATA& s = m_System;
    s.m_byFullScreen = 1;
    // The fields hold code-page bytes, not UTF-8: the two names are converted to CP936, the font
    // name further down to CP932.
    KRCopyField(s.m_szFamilyName, platform::FromUtf8("姓氏", platform::CodePage::CP936).c_str());
    KRCopyField(s.m_szGivenName, platform::FromUtf8("名字", platform::CodePage::CP936).c_str());
    s.m_byBgmOn = s.m_bySeOn = s.m_byMaleVoiceOn = s.m_byFemaleVoiceOn = 1;
    s.m_byBgmVolume = s.m_bySeVolume = s.m_byMaleVoiceVolume = s.m_byFemaleVoiceVolume = 19;
    s.m_bySaveWindowPos = 1;
    s.m_byReserved1 = 1;
    s.m_nWindowX = -1;
    s.m_nWindowY = -1;
    s.m_wTextSpeed = 33;
    s.m_byTextStyle = 5;
    KRCopyField(s.m_szFontName, platform::FromUtf8("ＭＳ ゴシック", platform::CodePage::CP932).c_str());
    KRCopyField(s.m_szRankName, "UNKNOWN-USER-NAME");
    KRCopyField(s.m_szRankMail, "UNKNOWN-USER-EMAIL");
    KRCopyField(s.m_szRankId, "NO-RESIST");
}

// ---- system file ----

int CGameData::LoadSystemFile() {
    const std::string path = CurrentSaveFiles().systemFile;
    ReadResult result;
    if (krs::CurrentGame() == krs::Game::Main) {
        MAINSYSTEMDATA packed;
        result = ReadRecordFile(path, KR_SYSTEM_MAGIC, m_SystemHeader, &packed, sizeof(packed));
        if (result == ReadResult::Intact) {
            // Fields the main game does not store keep their defaults.
            DATAHEADER header = m_SystemHeader;
            _SetDefaultSystem();
            // _SetDefaultSystem has just zeroed the header, so the one read from the file is put
            // back.
            m_SystemHeader = header;
            UnpackMainSystem(packed, m_System);
        }
    } else {
        // Here the record is the whole SYSTEMDATA, so it is decoded straight into place and needs
        // no defaults underneath.
        result = ReadRecordFile(path, KR_SYSTEM_MAGIC, m_SystemHeader, &m_System, sizeof(m_System));
    }
    if (result == ReadResult::Intact) {
        TerminateStrings(m_System);
        return 1;
    }
    _SetDefaultSystem();
    if (result == ReadResult::Unreadable) {
        // Intact, perhaps, but not ours to read: the run plays on defaults and keeps its hands off it.
        m_bKeepSystemFile = true;
        _WarnUnreadable(path, true);
        return 0;
    }
    if (result == ReadResult::Damaged && !KeepDamagedCopy(path)) {
        // Writing now would destroy the damaged file with no copy kept: this run leaves it.
        m_bKeepSystemFile = true;
        _WarnSaveFailure();
        return 0;
    }
    // Reached when the file is missing, or when it was damaged and has been moved to its ".bad"
    // name, so no old content is lost by writing the defaults.
    SaveSystemFile();
    return 0;
}

int CGameData::SaveSystemFile() {
    // No warning is raised here, because LoadSystemFile calls for one wherever it sets this flag.
    if (m_bKeepSystemFile) return 0;
    const SaveFiles files = CurrentSaveFiles();
    m_SystemHeader.dwMagic = KR_SYSTEM_MAGIC;
    int written;
    if (krs::CurrentGame() == krs::Game::Main) {
        MAINSYSTEMDATA packed;
        PackMainSystem(m_System, packed);
        written = WriteRecordFile(*this, files.systemFile, files.folder, m_SystemHeader, &packed, sizeof(packed));
    } else {
        written = WriteRecordFile(*this, files.systemFile, files.folder, m_SystemHeader, &m_System, sizeof(m_System));
    }
    if (!written) _WarnSaveFailure();
    return written;
}

void CGameData::_WarnSaveFailure() {
    // Settings and progress would be lost without a word: say so, once a run.
    if (m_bSaveFailureWarned) return;
    m_bSaveFailureWarned = true;
    static const std::string text = platform::FromUtf8(
        "无法写入系统文件 %s。\n本次运行的设置和进度可能无法保存（文件夹只读或磁盘已满？）。", platform::CodePage::CP936);
    // The text is a format whose single %s takes the file name; a changed wording must keep
    // exactly one.
    platform::ShowWarning(text.c_str(), CurrentSaveFiles().systemFile);
}

void CGameData::_WarnUnreadable(const std::string& path, bool systemFile) {
    // insert reports in .second whether the path was new, so a path is announced once until
    // _ClearObject empties the set.
    if (!m_warnedUnreadable.insert(path).second) return;
    static const std::string system = platform::FromUtf8(
        "无法读取系统文件 %s（没有权限）。\n本次以默认设置运行，该文件保持不变，本次的设置和进度不会保存。",
        platform::CodePage::CP936);
    static const std::string slot =
        platform::FromUtf8("无法读取存档 %s（没有权限），该存档保持不变。", platform::CodePage::CP936);
    platform::ShowWarning((systemFile ? system : slot).c_str(), path.c_str());
}

// ---- save slots ----

namespace {

// Reads slot n into the play state; the header and play state are only changed
// when the slot is intact.
ReadResult ReadSlot(CGameData& data, const std::string& path) {
    ReadResult result;
    if (krs::CurrentGame() == krs::Game::Main) {
        MAINPLAYDATA packed;
        result = ReadRecordFile(path, KR_SAVE_MAGIC, data.m_SaveHeader, &packed, sizeof(packed));
        // The packed record is filled only for an intact file; with any other result there is
        // nothing to unpack.
        if (result == ReadResult::Intact) UnpackMainPlay(packed, data.m_Play);
    } else {
        result = ReadRecordFile(path, KR_SAVE_MAGIC, data.m_SaveHeader, &data.m_Play, sizeof(data.m_Play));
    }
    if (result == ReadResult::Intact) TerminateStrings(data.m_Play);
    return result;
}

}  // namespace

// On success the slot replaces the current play state; otherwise the state from before the call is
// restored and the result is 0.
int CGameData::LoadSaveSlot(long n) {
    if (n < 0) return 0;
    const DATAHEADER keptHeader = m_SaveHeader;
    // The copy is needed for the damaged case below, which builds a fresh state in m_Play in order
    // to save it.
    const auto kept = std::make_unique<PLAYDATA>(m_Play);
    const std::string path = SlotPath(n);
    ReadResult result = ReadSlot(*this, path);
    if (result == ReadResult::Intact) return 1;
    if (result == ReadResult::Unreadable) _WarnUnreadable(path, false);
    // A damaged slot is first moved to its ".bad" name and then replaced by a new play state under
    // the same number. If the copy cannot be kept, the slot is left alone. This call still returns
    // 0, but a later one can load the replacement.
    if (result == ReadResult::Damaged && KeepDamagedCopy(path)) {
        GamNewPlayState();
        SaveSaveSlot(n);
    }
    m_SaveHeader = keptHeader;
    m_Play = *kept;
    return 0;
}

int CGameData::SaveSaveSlot(long n) {
    if (n < 0) return 0;
    platform::LocalTime t = platform::GetLocalTime();
    static const std::string format = platform::FromUtf8("%4ld年%02ld月%02ld日 %02ld:%02ld", platform::CodePage::CP936);
    // The time goes into the play state itself, so it is stored with the record and PeekSaveSlot
    // can read it back. With a four-digit year the text takes 20 bytes in CP936 plus the
    // terminator.
    snprintf(m_Play.m_Scene.m_szDate, sizeof(m_Play.m_Scene.m_szDate), format.c_str(), static_cast<long>(t.year),
             static_cast<long>(t.month), static_cast<long>(t.day), static_cast<long>(t.hour),
             static_cast<long>(t.minute));

    const SaveFiles files = CurrentSaveFiles();
    // The path is lower-cased; the folder keeps the name start-up gave it, and the
    // file layer finds it under either form.
    std::string path = SlotPath(n);
    platform::LowerInPlace(path);
    m_SaveHeader.dwMagic = KR_SAVE_MAGIC;
    if (krs::CurrentGame() == krs::Game::Main) {
        MAINPLAYDATA packed;
        PackMainPlay(m_Play, packed);
        return WriteRecordFile(*this, path, files.folder, m_SaveHeader, &packed, sizeof(packed));
    }
    return WriteRecordFile(*this, path, files.folder, m_SaveHeader, &m_Play, sizeof(m_Play));
}

// Reads the whole slot into the live play state to reach its title and date, then restores what
// was there. Either output pointer may be null.
int CGameData::PeekSaveSlot(long n, char* lpTitle, char* lpDate) {
    if (n < 0) return 0;
    const std::string path = SlotPath(n);
    const DATAHEADER keptHeader = m_SaveHeader;
    const auto kept = std::make_unique<PLAYDATA>(m_Play);
    ReadResult result = ReadSlot(*this, path);
    // Nothing has to be restored on this path, since a missing slot leaves the header and play
    // state unchanged.
    if (result == ReadResult::Missing) return 0;
    int ok = 0;
    if (result == ReadResult::Intact) {
        // The cast tells KRCopyField that the destination has 36 bytes, so the caller's title and
        // date buffers must be at least that large.
        if (lpTitle) KRCopyField(*reinterpret_cast<char(*)[36]>(lpTitle), m_Play.m_Scene.m_szTitle);
        if (lpDate) KRCopyField(*reinterpret_cast<char(*)[36]>(lpDate), m_Play.m_Scene.m_szDate);
        ok = 1;
    } else if (result == ReadResult::Unreadable) {
        _WarnUnreadable(path, false);
    } else if (KeepDamagedCopy(path)) {
        GamNewPlayState();
        SaveSaveSlot(n);
    }
    // This also runs when the slot was unreadable or damaged and no title was copied, so the
    // caller has to pass a buffer that already holds a terminated string.
    if (lpTitle && lpTitle[0] == '\0') {
        lpTitle[0] = static_cast<char>(0xA1);  // full-width space (CP936)
        lpTitle[1] = static_cast<char>(0xA1);
        lpTitle[2] = '\0';
    }
    m_SaveHeader = keptHeader;
    m_Play = *kept;
    return ok;
}
