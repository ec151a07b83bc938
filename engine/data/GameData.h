// The game data: settings and everything kept across plays (system record), the
// current play (play state), the loaded tables and the values that carry the game
// flow between screens. One static object, reached with GetGameData().
//
// Both games use the extended edition's records in memory; the main game's smaller
// file layout (flags and seen marks as bits) is produced and read only when its
// files are written and read (GameDataMain.h), chosen by krs::CurrentGame().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CFileCtrlArc;

// Opaque handles of the main window and the program module; the window layer
// defines what they point at.
using KRWINDOW = void*;
using KRINSTANCE = void*;

#pragma pack(push, 1)

// Magic and CRC-32 in front of each stored record.
struct DATAHEADER {
    uint32_t dwMagic;
    uint32_t dwCrc;
};
static_assert(sizeof(DATAHEADER) == 8);
static_assert(offsetof(DATAHEADER, dwMagic) == 0 && offsetof(DATAHEADER, dwCrc) == 4);

inline constexpr uint32_t KR_SYSTEM_MAGIC = 0x1A535953;  // "SYS\x1A"
inline constexpr uint32_t KR_SAVE_MAGIC = 0x1A564153;    // "SAV\x1A"
inline constexpr uint32_t KR_TABLE_MAGIC = 0x1A4C4254;   // "TBL\x1A"

// One line of the current message page.
struct PAGELINE {
    uint16_t wKind;
    int32_t nX;
    int32_t nY;
    int32_t nColumns;
    int32_t nRows;
    int32_t nSize;
    int32_t nHalf;
    int32_t nPitch;
    int32_t crText;
    int32_t crShadow;
    char szName[17];
    char szText[200];
};
static_assert(sizeof(PAGELINE) == 255);
static_assert(offsetof(PAGELINE, wKind) == 0);
static_assert(offsetof(PAGELINE, nX) == 2 && offsetof(PAGELINE, nY) == 6 && offsetof(PAGELINE, nColumns) == 10);
static_assert(offsetof(PAGELINE, nRows) == 14 && offsetof(PAGELINE, nSize) == 18 && offsetof(PAGELINE, nHalf) == 22);
static_assert(offsetof(PAGELINE, nPitch) == 26 && offsetof(PAGELINE, crText) == 30 && offsetof(PAGELINE, crShadow) == 34);
static_assert(offsetof(PAGELINE, szName) == 38 && offsetof(PAGELINE, szText) == 55);

inline constexpr int KR_PAGE_LINES = 25;

// The scenario player's scene inside the play state.
struct SCENEBLOCK {
    uint16_t m_wScenarioNo;
    uint32_t m_dwCommandIndex;
    uint16_t m_wChainScenario;
    uint16_t m_wNextScenario;
    uint16_t m_wEndingNo;
    uint8_t m_byBgm;
    uint8_t m_bySubBgm;
    uint8_t m_bySlotOrder[3];
    uint16_t m_wSlotX[3];
    uint16_t m_wCharaId[3];
    uint16_t m_wBgId;
    int32_t m_rcBgView[4];  // left, top, right, bottom
    uint16_t m_wDayId;
    uint32_t m_nScrollStep;
    uint32_t m_nScrollDelay;
    char m_szTitle[36];
    char m_szDate[36];
    char m_szSeLoop[24];
    char m_szSe2Loop[24];
    uint8_t m_byReserved[48];
    uint8_t m_byPageLines;
    PAGELINE m_PageLine[KR_PAGE_LINES];
};
static_assert(sizeof(SCENEBLOCK) == 6601);
static_assert(offsetof(SCENEBLOCK, m_wScenarioNo) == 0 && offsetof(SCENEBLOCK, m_dwCommandIndex) == 2);
static_assert(offsetof(SCENEBLOCK, m_wChainScenario) == 6 && offsetof(SCENEBLOCK, m_wNextScenario) == 8);
static_assert(offsetof(SCENEBLOCK, m_wEndingNo) == 10 && offsetof(SCENEBLOCK, m_byBgm) == 12);
static_assert(offsetof(SCENEBLOCK, m_bySubBgm) == 13 && offsetof(SCENEBLOCK, m_bySlotOrder) == 14);
static_assert(offsetof(SCENEBLOCK, m_wSlotX) == 17 && offsetof(SCENEBLOCK, m_wCharaId) == 23);
static_assert(offsetof(SCENEBLOCK, m_wBgId) == 29 && offsetof(SCENEBLOCK, m_rcBgView) == 31);
static_assert(offsetof(SCENEBLOCK, m_wDayId) == 47 && offsetof(SCENEBLOCK, m_nScrollStep) == 49);
static_assert(offsetof(SCENEBLOCK, m_nScrollDelay) == 53 && offsetof(SCENEBLOCK, m_szTitle) == 57);
static_assert(offsetof(SCENEBLOCK, m_szDate) == 93 && offsetof(SCENEBLOCK, m_szSeLoop) == 129);
static_assert(offsetof(SCENEBLOCK, m_szSe2Loop) == 153 && offsetof(SCENEBLOCK, m_byReserved) == 177);
static_assert(offsetof(SCENEBLOCK, m_byPageLines) == 225 && offsetof(SCENEBLOCK, m_PageLine) == 226);

// The system record: settings and everything that outlives a play.
struct SYSTEMDATA {
    uint8_t m_byFullScreen;
    uint8_t m_byFastText;
    uint8_t m_byFastScreen;
    uint8_t m_byReserved0;
    char m_szFamilyName[17];  // CP936
    char m_szGivenName[17];   // CP936
    uint8_t m_byCdAudio;
    uint8_t m_byBgmOn;
    uint8_t m_bySeOn;
    uint8_t m_byMaleVoiceOn;
    uint8_t m_byFemaleVoiceOn;
    uint8_t m_byBgmVolume;
    uint8_t m_bySeVolume;
    uint8_t m_byMaleVoiceVolume;
    uint8_t m_byFemaleVoiceVolume;
    uint8_t m_byStartWindowed;
    uint8_t m_bySaveWindowPos;
    uint8_t m_byEffectNoWait;
    uint8_t m_byUseDirectDraw;
    uint8_t m_byReserved1;
    int32_t m_nWindowX;
    int32_t m_nWindowY;
    uint16_t m_wTextSpeed;
    uint8_t m_byTextStyle;
    char m_szFontName[80];  // CP932
    uint8_t m_byDimWindow;
    uint32_t m_dwEndingBits;
    uint8_t m_byPersistentFlag[200];
    int32_t m_nVariable[100];
    uint8_t m_byCgSeen[4000];
    uint8_t m_byCg2Seen[4000];
    uint8_t m_byScenarioSeen[1100];
    int32_t m_nHighScore[5];
    char m_szRankName[128];
    char m_szRankMail[128];
    char m_szRankId[192];
};
static_assert(sizeof(SYSTEMDATA) == 10316);
static_assert(offsetof(SYSTEMDATA, m_byFullScreen) == 0 && offsetof(SYSTEMDATA, m_byFastText) == 1);
static_assert(offsetof(SYSTEMDATA, m_byFastScreen) == 2 && offsetof(SYSTEMDATA, m_byReserved0) == 3);
static_assert(offsetof(SYSTEMDATA, m_szFamilyName) == 4 && offsetof(SYSTEMDATA, m_szGivenName) == 21);
static_assert(offsetof(SYSTEMDATA, m_byCdAudio) == 38 && offsetof(SYSTEMDATA, m_byBgmOn) == 39);
static_assert(offsetof(SYSTEMDATA, m_bySeOn) == 40 && offsetof(SYSTEMDATA, m_byMaleVoiceOn) == 41);
static_assert(offsetof(SYSTEMDATA, m_byFemaleVoiceOn) == 42 && offsetof(SYSTEMDATA, m_byBgmVolume) == 43);
static_assert(offsetof(SYSTEMDATA, m_bySeVolume) == 44 && offsetof(SYSTEMDATA, m_byMaleVoiceVolume) == 45);
static_assert(offsetof(SYSTEMDATA, m_byFemaleVoiceVolume) == 46 && offsetof(SYSTEMDATA, m_byStartWindowed) == 47);
static_assert(offsetof(SYSTEMDATA, m_bySaveWindowPos) == 48 && offsetof(SYSTEMDATA, m_byEffectNoWait) == 49);
static_assert(offsetof(SYSTEMDATA, m_byUseDirectDraw) == 50 && offsetof(SYSTEMDATA, m_byReserved1) == 51);
static_assert(offsetof(SYSTEMDATA, m_nWindowX) == 52 && offsetof(SYSTEMDATA, m_nWindowY) == 56);
static_assert(offsetof(SYSTEMDATA, m_wTextSpeed) == 60 && offsetof(SYSTEMDATA, m_byTextStyle) == 62);
static_assert(offsetof(SYSTEMDATA, m_szFontName) == 63 && offsetof(SYSTEMDATA, m_byDimWindow) == 143);
static_assert(offsetof(SYSTEMDATA, m_dwEndingBits) == 144 && offsetof(SYSTEMDATA, m_byPersistentFlag) == 148);
static_assert(offsetof(SYSTEMDATA, m_nVariable) == 348 && offsetof(SYSTEMDATA, m_byCgSeen) == 748);
static_assert(offsetof(SYSTEMDATA, m_byCg2Seen) == 4748 && offsetof(SYSTEMDATA, m_byScenarioSeen) == 8748);
static_assert(offsetof(SYSTEMDATA, m_nHighScore) == 9848 && offsetof(SYSTEMDATA, m_szRankName) == 9868);
static_assert(offsetof(SYSTEMDATA, m_szRankMail) == 9996 && offsetof(SYSTEMDATA, m_szRankId) == 10124);

// The play state, kept in a save slot.
struct PLAYDATA {
    uint8_t m_byReserved0[156];
    uint8_t m_byFlag[200];  // play flags 0..199
    uint8_t m_byReserved1[9968];
    uint8_t m_byFlagHigh[400];     // play flags 200..599, flag n at n - 200
    int32_t m_nPlayVariable[200];  // variables 100..299, variable n at n - 100
    SCENEBLOCK m_Scene;
};
static_assert(sizeof(PLAYDATA) == 18125);
static_assert(offsetof(PLAYDATA, m_byFlag) == 156 && offsetof(PLAYDATA, m_byReserved1) == 356);
static_assert(offsetof(PLAYDATA, m_byFlagHigh) == 10324 && offsetof(PLAYDATA, m_nPlayVariable) == 10724);
static_assert(offsetof(PLAYDATA, m_Scene) == 11524);
static_assert(offsetof(PLAYDATA, m_Scene) + offsetof(SCENEBLOCK, m_PageLine) + KR_PAGE_LINES * sizeof(PAGELINE) ==
              sizeof(PLAYDATA));

// One table record: a NUL-terminated base name (the loader appends the extension).
struct TABLERECORD {
    char szName[24];
};
static_assert(sizeof(TABLERECORD) == 24);

#pragma pack(pop)

// Copies a string into a fixed field, always terminated inside it.
template <size_t N>
inline void KRCopyField(char (&dst)[N], const char* src) {
    if (!src) {
        dst[0] = '\0';
        return;
    }
    size_t n = strnlen(src, N - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

class CGameData {
public:
    CGameData();
    ~CGameData();
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // Start-up, after the archives are bound: depth, system file, new play state.
    int Init();
    // Stores the window values and records the desktop depth again.
    void SetWindowInfo(KRWINDOW hWnd, KRINSTANCE hInstance, int nWidth, int nHeight);
    // Frees the tables and clears the object.
    void Release();

    // Binds archive reader `index` (0 "System", 1 "System2") to "<name>.arc"; 1 on success.
    int SetArchive(int index, const char* name);
    CFileCtrlArc* GetArchive(int index);

    // Stores the start directory (lower-cased, bounded to 259 bytes).
    void SetStartDirectory(const char* dir);

    // Where the desktop depth comes from (planes x bits per pixel of the screen);
    // a result of 0 or less means no device context, and the depth is left as it was.
    using DepthQuery = std::function<int()>;
    static void SetDesktopDepthQuery(DepthQuery query);

    // The CRC-32 of the compressed-block codec; 0 for len <= 0.
    uint32_t CalcCrc32(const void* data, int len) const;

    // System file and save slots.
    int LoadSystemFile();
    int SaveSystemFile();
    int LoadSaveSlot(long n);
    int SaveSaveSlot(long n);
    int PeekSaveSlot(long n, char* lpTitle, char* lpDate);  // buffers of at least 36 bytes

    // Tables.
    int LoadTables();
    const char* GamGetCgRecord(int id);
    const char* GamGetScenarioRecord(int n);
    const char* GamGetDayRecord(int n);

    // Seen and read marks, ending bits.
    int GamIsCgSeen(int id);
    void GamSetCgSeen(int id);
    int GamIsScenarioSeen(int n);
    void GamSetScenarioSeen(int n);
    int GamIsEndingSeen(int n);
    void GamSetEndingSeen(int n);

    // Flags 0..599 of the play, persistent flags 0..199, variables 0..299.
    int GamIsGameFlag(int n);
    void GamSetGameFlag(int n);
    void GamResetGameFlag(int n);
    int GamIsPersistentFlag(int n);
    int32_t GamGetVariable(int n);
    void GamSetVariable(int n, int32_t value);
    void GamMergeFlags();

    void GamNewPlayState();
    int GamGetScenarioNum();

    // Best scores, rank 1..5.
    int32_t GamGetHighScore(int rank);
    int GamAddHighScore(int32_t score);

    // 0 stored; 1 empty, 2 over 16 bytes, 3 a single-byte character, 4 a half-width character.
    int GamSetFamilyName(const char* text);
    int GamSetGivenName(const char* text);

    // Items 1..10 newly obtained in this play into m_wNewItems; returns the count.
    int GamListNewItems();

    // Internals, public for the tools and tests.
    void _SetDefaultSystem();
    void _Scramble(void* data, size_t size) const;    // byte transform, writing
    void _Unscramble(void* data, size_t size) const;  // byte transform, reading

    // ---- data ----
    std::unique_ptr<CFileCtrlArc> m_lpArchive[2];  // "System", "System2", searched in that order
    char m_szStartDir[260];
    KRWINDOW m_hWnd;
    KRINSTANCE m_hInstance;
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nDesktopBpp;
    DATAHEADER m_SystemHeader;
    SYSTEMDATA m_System;
    DATAHEADER m_SaveHeader;
    PLAYDATA m_Play;

    // Tables (owned). Extended edition: cg.tbl, cg2.tbl, scenari2.tbl;
    // main game: cg.tbl, scenario.tbl, day.tbl.
    TABLERECORD* m_lpCgTable;
    int32_t m_nCgCount;
    TABLERECORD* m_lpCg2Table;
    int32_t m_nCg2Count;
    TABLERECORD* m_lpScenarioTable;
    int32_t m_nScenarioCount;
    TABLERECORD* m_lpDayTable;
    int32_t m_nDayCount;

    // Flow values, never saved.
    int32_t m_nLoadedScenario;
    int32_t m_nCgCategory;
    int32_t m_nCgPage;
    int16_t m_wCgViewList[10];
    int32_t m_nCostumeHeroine;
    int16_t m_wNewItems[10];
    int32_t m_nTitleBgm;
    int32_t m_nMiniGameMode;
    int32_t m_nLastSender;
    int32_t m_bResume;

private:
    void _ClearObject();
    void _FreeTables();
    int _SetName(char (&field)[17], const char* text);
    // A progress file that could not be read for lack of permission: warned about
    // once, never replaced on its account.
    void _WarnUnreadable(const std::string& path, bool systemFile);
    // The system file could not be written: warned about once a run.
    void _WarnSaveFailure();

    bool m_bKeepSystemFile = false;  // the system file was unreadable: this run leaves it alone
    bool m_bSaveFailureWarned = false;
    std::set<std::string> m_warnedUnreadable;
};

// Decodes a whole record file (header, then the block) into `payload`, exactly `size`
// bytes; true when it is intact (magic, unpacked size and CRC-32 right). Reads nothing
// outside `file`; `payload` and *header are written only when it is intact.
bool KRDecodeRecordFile(const uint8_t* file, size_t length, uint32_t magic, void* payload, size_t size,
                        DATAHEADER* header);

// The one game-data object.
CGameData* GetGameData();
