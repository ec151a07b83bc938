// The game data's tables and its Gam accessors: seen and read marks, ending bits,
// flags, variables, best scores and names.
#include <cstring>
#include <memory>

#include "engine/config/game_variant.h"
#include "engine/data/CompressCodec.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "platform/diag.h"

namespace {

// Loads the picture, scenario and day tables from the archives and answers lookups and updates on
// the game data. LoadTables must run first for the picture and scenario calls, because a table's
// record count also limits which seen marks can be read or set. Pictures, scenarios, flags and
// variables each go through a small helper that turns a number into a table position or a storage
// slot, and the public methods act on what it returns. Numbers outside the range yield a neutral
// result or do nothing. Settings, marks and scores live in m_System, the current play in m_Play.
bool IsMain() { return krs::CurrentGame() == krs::Game::Main; }

// Records a table may hold: ids and scenario numbers are 16-bit.
constexpr uint32_t kMaxTableRecords = 65536;
// Marks the main game's files can hold (bits of 500 and 128 bytes).
constexpr int kMainCgMarks = 4000;
constexpr int kMainScenarioMarks = 1024;

#pragma pack(push, 1)
// Precedes the block in a table entry. dwStoredSize counts the bytes that follow this header,
// dwPlainSize the bytes after decompression; 240 plain bytes make 10 records of 24.
struct TABLEHEADER {
    uint32_t dwMagic;
    uint32_t dwStoredSize;
    uint32_t dwPlainSize;
};
#pragma pack(pop)
static_assert(sizeof(TABLEHEADER) == 12);

// Every record ends inside its 24 bytes, and every named record from 1 on leaves
// room for the four-byte extension.
bool RecordsValid(const TABLERECORD* records, int count) {
    for (int i = 0; i < count; ++i) {
        size_t len = strnlen(records[i].szName, sizeof(records[i].szName));
        if (len == sizeof(records[i].szName)) return false;
        // A name of 19 characters passes, since 19 + 4 leaves the last byte for the NUL; one of 20
        // fails. Record 0 is exempt because it gets no extension.
        if (i >= 1 && len + 4 >= sizeof(records[i].szName)) return false;
    }
    return true;
}

// Relies on RecordsValid having passed, and must run just once per load: the check reserves room
// for a single extension. Empty names stay empty so that lookups can still recognise them.
void AppendExtension(TABLERECORD* records, int count, const char* ext) {
    for (int i = 1; i < count; ++i)
        if (records[i].szName[0] != '\0') strcat(records[i].szName, ext);
}

// A seen-mark array and how many of its marks an index may reach.
struct Marks {
    uint8_t* marks = nullptr;
    int limit = 0;  // min(table count, array size)
    // Position within its own table. The default of -1 fails the range tests in IsMarked and Mark,
    // so the null pointer beside it is not followed.
    int index = -1;
};

}  // namespace

// Opens the entry in "System", only when absent there in "System2"; reads and checks it.
static TABLERECORD* LoadTable(CGameData& data, const char* name, int32_t& count) {
    // Stays 0 on every failure path, so a null table is always paired with a count of 0.
    count = 0;
    CFileCtrlArc* arc = nullptr;
    // The first archive that opens the entry wins. If that entry then proves damaged, the load
    // fails without trying the other archive.
    for (int i = 0; i < 2 && !arc; ++i) {
        CFileCtrlArc* candidate = data.GetArchive(i);
        if (candidate && candidate->IsBound() && candidate->Open(name, CFileCtrl::MODE_READ)) arc = candidate;
    }
    if (!arc) {
        platform::TraceLog("CGameData::_LoadTable", "table not found [%s]", name);
        return nullptr;
    }
    long entrySize = arc->GetFileSize();
    TABLEHEADER header{};
    if (entrySize < static_cast<long>(sizeof(header)) || !arc->Read(&header, sizeof(header)) ||
        header.dwMagic != KR_TABLE_MAGIC) {
        platform::TraceLog("CGameData::_LoadTable", "not a table [%s]", name);
        return nullptr;
    }
    const uint32_t plain = header.dwPlainSize;
    // Sizes are checked before anything is allocated from them. The subtraction cannot wrap
    // because entrySize was already found to be at least the header's size, and the record limit
    // keeps plain small enough for the int casts below.
    if (header.dwStoredSize < CCompressCodec::HEADER_SIZE ||
        header.dwStoredSize > static_cast<uint32_t>(entrySize) - sizeof(header) || plain == 0 ||
        plain % sizeof(TABLERECORD) != 0 || plain / sizeof(TABLERECORD) > kMaxTableRecords) {
        platform::TraceLog("CGameData::_LoadTable", "bad sizes [%s]", name);
        return nullptr;
    }
    auto block = std::make_unique<uint8_t[]>(header.dwStoredSize);
    const int records = static_cast<int>(plain / sizeof(TABLERECORD));
    auto table = std::make_unique<TABLERECORD[]>(static_cast<size_t>(records));
    if (!arc->Read(block.get(), header.dwStoredSize)) return nullptr;
    // Layers come off in a fixed order: first the record transform over the whole block, then the
    // codec's own, and only then decompression.
    data._Unscramble(block.get(), header.dwStoredSize);
    CCompressCodec codec;
    codec.Scramble(block.get(), header.dwStoredSize);
    int produced = codec.Uncompress(block.get(), header.dwStoredSize, table.get(), plain);
    // A short result is rejected as well as a bad name, so callers get either a whole table or
    // null.
    if (produced != static_cast<int>(plain) || !RecordsValid(table.get(), records)) {
        platform::TraceLog("CGameData::_LoadTable", "damaged table [%s]", name);
        return nullptr;
    }
    count = records;
    // Ownership passes to the caller, which stores the pointer in the game data object.
    return table.release();
}

int CGameData::LoadTables() {
    // The assignments below overwrite owning pointers, so tables from an earlier load have to be
    // freed first.
    _FreeTables();
    int result = 1;
    if (IsMain()) {
        m_lpCgTable = LoadTable(*this, "cg.tbl", m_nCgCount);
        m_lpScenarioTable = LoadTable(*this, "scenario.tbl", m_nScenarioCount);
        m_lpDayTable = LoadTable(*this, "day.tbl", m_nDayCount);
        if (m_lpCgTable) AppendExtension(m_lpCgTable, m_nCgCount, ".cgf");
        if (m_lpScenarioTable) AppendExtension(m_lpScenarioTable, m_nScenarioCount, ".snr");
        if (m_lpDayTable) AppendExtension(m_lpDayTable, m_nDayCount, ".cgf");
        // All three loads are attempted before the result is decided, so a return of 0 can still
        // leave some tables loaded and usable.
        return m_lpCgTable && m_lpScenarioTable && m_lpDayTable ? 1 : 0;
    }
    m_lpCgTable = LoadTable(*this, "cg.tbl", m_nCgCount);
    if (m_lpCgTable)
        AppendExtension(m_lpCgTable, m_nCgCount, ".cgf");
    else
        result = 0;
    m_lpCg2Table = LoadTable(*this, "cg2.tbl", m_nCg2Count);
    if (m_lpCg2Table)
        AppendExtension(m_lpCg2Table, m_nCg2Count, ".cgf");
    else
        result = 0;
    m_lpScenarioTable = LoadTable(*this, "scenari2.tbl", m_nScenarioCount);
    // A missing picture table only lowers the result and loading goes on; a missing scenario table
    // ends it here.
    if (!m_lpScenarioTable) return 0;
    AppendExtension(m_lpScenarioTable, m_nScenarioCount, ".snr");
    return result;
}

// ---- pictures, scenarios, days ----

namespace {

struct CgSlot {
    const TABLERECORD* table = nullptr;
    int count = 0;
    Marks marks;
};

// Picks the table and mark array for a picture id. Outside the main game, ids from 5000 on belong
// to the second table with 5000 taken off, so 5012 becomes index 12 there; in the main game the
// same id indexes the first table directly.
CgSlot ResolveCg(CGameData& d, int id) {
    CgSlot slot;
    if (id < 0) return slot;
    if (!IsMain() && id >= 5000) {
        slot.table = d.m_lpCg2Table;
        slot.count = d.m_nCg2Count;
        slot.marks = {d.m_System.m_byCg2Seen, static_cast<int>(sizeof(d.m_System.m_byCg2Seen)), id - 5000};
    } else {
        slot.table = d.m_lpCgTable;
        slot.count = d.m_nCgCount;
        int size = IsMain() ? kMainCgMarks : static_cast<int>(sizeof(d.m_System.m_byCgSeen));
        slot.marks = {d.m_System.m_byCgSeen, size, id};
    }
    // Marks stop at the shorter of array and table: with 300 records and 4000 marks, index 300 and
    // up is neither read nor set.
    if (slot.marks.limit > slot.count) slot.marks.limit = slot.count;
    return slot;
}

Marks ScenarioMarks(CGameData& d, int n) {
    int size = IsMain() ? kMainScenarioMarks : static_cast<int>(sizeof(d.m_System.m_byScenarioSeen));
    return {d.m_System.m_byScenarioSeen, size < d.m_nScenarioCount ? size : d.m_nScenarioCount, n};
}

// Index 0 reads as unseen here, although Mark accepts it.
int IsMarked(const Marks& m) { return m.index >= 1 && m.index < m.limit ? m.marks[m.index] : 0; }
void Mark(const Marks& m) {
    if (m.index >= 0 && m.index < m.limit) m.marks[m.index] = 1;
}

}  // namespace

// Looking up a picture also marks it as seen, so this is not a pure query. An index beyond the
// mark array but inside the table still returns its name, just without a mark.
const char* CGameData::GamGetCgRecord(int id) {
    CgSlot slot = ResolveCg(*this, id);
    int index = slot.marks.index;
    if (!slot.table || index < 0 || index >= slot.count || slot.table[index].szName[0] == '\0') return nullptr;
    GamSetCgSeen(id);
    return slot.table[index].szName;
}

const char* CGameData::GamGetScenarioRecord(int n) {
    if (!m_lpScenarioTable || n < 0 || n >= m_nScenarioCount) return nullptr;
    // An unused record gives an empty string here, not null as in GamGetCgRecord; record 0 comes
    // back without an extension.
    return m_lpScenarioTable[n].szName;
}

const char* CGameData::GamGetDayRecord(int n) {
    if (!m_lpDayTable || n < 0 || n >= m_nDayCount) return nullptr;
    return m_lpDayTable[n].szName;
}

int CGameData::GamIsCgSeen(int id) { return IsMarked(ResolveCg(*this, id).marks); }
void CGameData::GamSetCgSeen(int id) { Mark(ResolveCg(*this, id).marks); }
int CGameData::GamIsScenarioSeen(int n) { return IsMarked(ScenarioMarks(*this, n)); }
void CGameData::GamSetScenarioSeen(int n) { Mark(ScenarioMarks(*this, n)); }

int CGameData::GamIsEndingSeen(int n) {
    if (n == 0) return 0;
    // Numbers wrap at 32, so endings 1 and 33 share a bit. The unsigned cast keeps the shift count
    // within 0..31 for negative numbers too.
    return (m_System.m_dwEndingBits >> (static_cast<unsigned>(n) % 32)) & 1;
}

void CGameData::GamSetEndingSeen(int n) { m_System.m_dwEndingBits |= 1u << (static_cast<unsigned>(n) % 32); }

// ---- flags and variables ----

namespace {
uint8_t* FlagByte(PLAYDATA& p, int n) {
    if (n < 0 || n >= 600) return nullptr;
    return n < 200 ? &p.m_byFlag[n] : &p.m_byFlagHigh[n - 200];
}
int32_t* VariableSlot(CGameData& d, int n) {
    if (n < 0 || n >= 300) return nullptr;
    // The first 100 variables sit in the system record and outlive a play; the rest belong to the
    // play, so variable 150 is m_nPlayVariable[50].
    return n < 100 ? &d.m_System.m_nVariable[n] : &d.m_Play.m_nPlayVariable[n - 100];
}
}  // namespace

int CGameData::GamIsGameFlag(int n) {
    uint8_t* flag = FlagByte(m_Play, n);
    return flag ? *flag : 0;
}

void CGameData::GamSetGameFlag(int n) {
    if (uint8_t* flag = FlagByte(m_Play, n)) *flag = 1;
}

void CGameData::GamResetGameFlag(int n) {
    if (uint8_t* flag = FlagByte(m_Play, n)) *flag = 0;
}

int CGameData::GamIsPersistentFlag(int n) {
    if (n < 0 || n > 199) return 0;
    return m_System.m_byPersistentFlag[n];
}

int32_t CGameData::GamGetVariable(int n) {
    int32_t* v = VariableSlot(*this, n);
    // INT32_MIN signals a number out of range, but a variable holding that same value looks
    // identical to the caller.
    return v ? *v : INT32_MIN;
}

void CGameData::GamSetVariable(int n, int32_t value) {
    if (int32_t* v = VariableSlot(*this, n)) *v = value;
}

// Only adds: a persistent flag already set stays set when the play's flag is clear. Play flags
// from 200 on are not carried over.
void CGameData::GamMergeFlags() {
    for (int i = 0; i < 200; ++i)
        if (m_Play.m_byFlag[i] == 1) m_System.m_byPersistentFlag[i] = 1;
}

int CGameData::GamGetScenarioNum() { return m_Play.m_Scene.m_wScenarioNo; }

int CGameData::GamListNewItems() {
    memset(m_wNewItems, 0, sizeof(m_wNewItems));
    int count = 0;
    // Compares the play with the persistent flags, so it has to run before GamMergeFlags;
    // afterwards the new items already count as owned and the list is empty.
    for (int n = 1; n <= 10; ++n)
        if (!GamIsPersistentFlag(n) && GamIsGameFlag(n)) m_wNewItems[count++] = static_cast<int16_t>(n);
    return count;
}

// ---- best scores ----

int32_t CGameData::GamGetHighScore(int rank) {
    if (rank < 1 || rank > 5) return -1;
    return m_System.m_nHighScore[rank - 1];
}

int CGameData::GamAddHighScore(int32_t score) {
    int32_t* scores = m_System.m_nHighScore;
    for (int i = 0; i < 5; ++i) {
        // Strictly less, so a tie ranks below the older score. Adding 30 to 50, 40, 30, 20, 10
        // gives 50, 40, 30, 30, 20 and returns 4; the lowest score drops out.
        if (scores[i] < score) {
            memmove(&scores[i + 1], &scores[i], sizeof(int32_t) * static_cast<size_t>(4 - i));
            scores[i] = score;
            return i + 1;
        }
    }
    return 0;
}

// ---- names ----

namespace {

// A complete two-byte character of the names' code page (CP936): lead 0x81..0xFE,
// trail 0x40..0xFE except 0x7F.
bool IsDoubleByte(unsigned char lead, unsigned char trail) {
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace

int CGameData::_SetName(char (&field)[17], const char* text) {
    if (!text || text[0] == '\0') return 1;
    // Looking at 17 bytes is enough to tell a 16-byte name from a longer one without scanning the
    // rest.
    size_t len = strnlen(text, 17);
    if (len > 16) return 2;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < len; i += 2) {
        unsigned char lead = p[i];
        // An odd last byte is paired with 0, which is no valid trail, so a name cut in
        // mid-character is refused.
        unsigned char trail = i + 1 < len ? p[i + 1] : 0;
        if (lead < 0x80) return 3;
        if (IsDoubleByte(lead, trail)) continue;
        // Not a whole two-byte character: a lone byte of the half-width range is 4.
        return lead >= 0xA0 && lead <= 0xDF ? 4 : 3;
    }
    // Reached only when every pair has passed, so a refused name leaves the field as it was.
    memcpy(field, text, len);
    field[len] = '\0';
    return 0;
}

int CGameData::GamSetFamilyName(const char* text) { return _SetName(m_System.m_szFamilyName, text); }
int CGameData::GamSetGivenName(const char* text) { return _SetName(m_System.m_szGivenName, text); }
