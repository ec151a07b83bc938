// Compiled scenarios (".snr" entries of the scenario archive) and their reader.
//
//   offset 0   4  magic "SNR\x1a"
//   offset 4   4  stored size: bytes that follow the header
//   offset 8   4  plain size: bytes of the decoded command data
//   offset 12     stored bytes: a compressed block, word-scrambled, then put through
//                 the game's scenario byte transform (engine/config/scenario_transform.h)
//
// The command data is a chain of records from offset 0: an 18-byte SCRIPTCOMMAND,
// then the record's strings (zero-terminated CP936) or, for the variable test, one
// signed comparison byte. `next` is relative to the record (0 on the last one),
// `jump` absolute from the start of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/SystemObject.h"
#include "engine/data/FileCtrlArc.h"

// Packed as stored: read its fields by value (a reference to dwJump or dwC is misaligned).
#pragma pack(push, 1)
struct SCRIPTCOMMAND {
    uint16_t wOpcode;  // 0..75 are commands; larger values do nothing
    uint32_t dwNext;   // from this record to the next; 0 on the last
    uint32_t dwJump;   // from the start of the command data; where a failed test goes on
    uint16_t wA;
    uint16_t wB;
    uint32_t dwC;
};
#pragma pack(pop)
static_assert(sizeof(SCRIPTCOMMAND) == 18);
static_assert(offsetof(SCRIPTCOMMAND, wOpcode) == 0 && offsetof(SCRIPTCOMMAND, dwNext) == 2 &&
              offsetof(SCRIPTCOMMAND, dwJump) == 6 && offsetof(SCRIPTCOMMAND, wA) == 10 &&
              offsetof(SCRIPTCOMMAND, wB) == 12 && offsetof(SCRIPTCOMMAND, dwC) == 14);

// One record of the loaded chain: its fixed fields by value and its string area as a
// view bounded by the record (up to the next record, or the end of the data for the
// last one). The view points into the reader's buffer: it is valid until the reader
// loads, reloads or unloads; copy what must outlive that.
struct ScriptRecord {
    SCRIPTCOMMAND cmd{};
    uint32_t offset = 0;    // of the record, from the start of the command data
    std::string_view body;  // the bytes after the fixed fields

    // The fixed fields by value (safe to bind to references, unlike the packed ones).
    uint16_t Opcode() const { return cmd.wOpcode; }
    uint32_t Next() const { return cmd.dwNext; }
    uint32_t Jump() const { return cmd.dwJump; }
    uint16_t A() const { return cmd.wA; }
    uint16_t B() const { return cmd.wB; }
    uint32_t C() const { return cmd.dwC; }
    // The index-th zero-terminated string of the body, cut at the record's end; a
    // string the record does not hold reads as empty.
    std::string_view String(int index) const;
    // The variable test's signed comparison byte; 0 (no comparison) when the record
    // has no byte after its fixed fields.
    int8_t Comparison() const { return body.empty() ? 0 : static_cast<int8_t>(body[0]); }
};

class CScenarioFile : public CSystemObject {
public:
    static constexpr uint32_t SNR_MAGIC = 0x1A524E53u;  // "SNR\x1a"
    static constexpr size_t HEADER_SIZE = 12;
    static constexpr size_t RECORD_SIZE = sizeof(SCRIPTCOMMAND);

    CScenarioFile();
    ~CScenarioFile() override;

    // Binds the scenario archive ("Scenari2" / "Scenario"); 1 on success.
    int SetArchive(const char* pszName) { return m_Archive.SetArchive(pszName); }

    // Loads scenario n through the scenario table. A number without a name → 0 and the
    // loaded scenario stays; otherwise the old buffer is freed first, and a file that
    // cannot be read or is damaged → 0 with nothing loaded. On success the first record
    // is current, the counter 0 and n the game data's loaded scenario.
    int Load(int n);
    int Reload(int n);
    void Unload();

    // 0 without a buffer or on the last record (the cursor stays).
    int NextRecord();
    // Rewinds and steps k times, stopping at the last record. 0 without a buffer.
    int SeekRecord(uint32_t k);
    // Steps forward until the cursor reaches or passes the offset `jump`, or the last
    // record; never backwards. 0 without a buffer.
    int SeekOffset(uint32_t jump);

    bool IsLoaded() const { return m_lpBuffer != nullptr; }
    const ScriptRecord& GetCurrentRecord() const { return m_CurrentRecord; }
    uint32_t GetRecordIndex() const { return m_dwRecordCount; }
    uint32_t GetCursor() const { return m_dwCursor; }  // offset of the current record
    uint32_t GetPlainSize() const { return m_dwPlainSize; }
    CFileCtrlArc& GetArchive() { return m_Archive; }

    // Loads the bytes of a scenario entry as Load does after reading it, with the
    // current game's transform (the tools and the fuzz targets; the loaded scenario
    // number is not touched). 1, or 0 with nothing loaded.
    int LoadEntry(const void* pData, size_t nSize);

    // Decodes entry bytes into command data and checks its chain: false for a wrong
    // magic, impossible sizes, a decoding failure or a broken chain. The result has
    // four zero bytes after plain size, so the last record's strings always end.
    static bool DecodeEntry(const void* pData, size_t nSize, std::unique_ptr<uint8_t[]>* plain,
                            uint32_t* plainSize);
    // True when the record chain of the command data stays inside it.
    static bool ValidateChain(const uint8_t* pData, uint32_t nSize);

private:
    std::unique_ptr<uint8_t[]> _LoadFile(const char* pszName, uint32_t* plainSize);
    void _SetCursor(uint32_t offset);

    CFileCtrlArc m_Archive;
    std::unique_ptr<uint8_t[]> m_lpBuffer;
    uint32_t m_dwPlainSize = 0;
    uint32_t m_dwCursor = 0;
    uint32_t m_dwRecordCount = 0;
    ScriptRecord m_CurrentRecord;
};
