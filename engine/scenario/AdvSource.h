// Where the story player takes its command records from. The player works on a
// copy of the record it executes, so a chained scenario loaded in the middle of a
// command never leaves it holding a record of the freed buffer. The program reads
// compiled scenarios (CScenarioFile); tests hand in records of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One command record, copied out of the scenario.
struct ADVRECORD {
    uint16_t wOpcode = 0;
    uint32_t dwJump = 0;
    uint16_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    int8_t chCompare = 0;              // opcode 7's comparison byte
    std::vector<std::string> strings;  // the record's strings in order (CP936)

    // String i, or "" when the record has fewer.
    const char* String(size_t i) const { return i < strings.size() ? strings[i].c_str() : ""; }
};

class CAdvSource {
public:
    virtual ~CAdvSource() = default;
    virtual void SetArchive(const char* lpszName) = 0;
    // 1 when scenario n was loaded (the cursor on its first record), else 0.
    virtual int Load(int32_t n) = 0;
    virtual int Reload(int32_t n) = 0;
    virtual int NextRecord() = 0;
    virtual int SeekRecord(uint32_t k) = 0;
    virtual int SeekOffset(uint32_t dwJump) = 0;
    // The record counter (index of the current record).
    virtual uint32_t Index() const = 0;
    // Copies the current record; false when nothing is loaded.
    virtual bool Current(ADVRECORD& out) const = 0;
};

// The compiled scenarios of the game's scenario archive.
std::unique_ptr<CAdvSource> MakeScenarioFileSource();
