/*
 * Lets the story player read its commands from a compiled scenario file. Cursor moves go straight
 * to the CScenarioFile it owns, while Current unpacks the record under the cursor into the
 * caller's ADVRECORD, with strings that no longer point into the reader.
 */
#include "engine/scenario/AdvSource.h"

#include "engine/scenario/ScenarioFile.h"

namespace {

class CScenarioFileSource : public CAdvSource {
public:
    void SetArchive(const char* lpszName) override { m_File.SetArchive(lpszName); }
    int Load(int32_t n) override { return m_File.Load(n); }
    int Reload(int32_t n) override { return m_File.Reload(n); }
    int NextRecord() override { return m_File.NextRecord(); }
    int SeekRecord(uint32_t k) override { return m_File.SeekRecord(k); }
    int SeekOffset(uint32_t dwJump) override { return m_File.SeekOffset(dwJump); }
    uint32_t Index() const override { return m_File.GetRecordIndex(); }

    bool Current(ADVRECORD& out) const override {
        if (!m_File.IsLoaded()) return false;
        const ScriptRecord& rec = m_File.GetCurrentRecord();
        out.wOpcode = rec.cmd.wOpcode;
        out.dwJump = rec.cmd.dwJump;
        out.a = rec.cmd.wA;
        out.b = rec.cmd.wB;
        out.c = rec.cmd.dwC;
        out.chCompare = rec.Comparison();
        // The strings the record holds: each up to its terminator or the record's end.
        out.strings.clear();
        std::string_view body = rec.body;
        // A body of "ab", zero, "cd" gives two strings. Two zeros in a row give an empty string
        // between them, so later strings keep their index; a zero at the very end adds nothing.
        while (!body.empty()) {
            const size_t end = body.find('\0');
            out.strings.emplace_back(body.substr(0, end));
            if (end == std::string_view::npos) break;
            body.remove_prefix(end + 1);
        }
        return true;
    }

private:
    CScenarioFile m_File;
};

}  // namespace

std::unique_ptr<CAdvSource> MakeScenarioFileSource() { return std::make_unique<CScenarioFileSource>(); }
