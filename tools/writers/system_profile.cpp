/*
 * Reads and writes a system record as key=value words, and prints a play record in the same style.
 * One table of byte offsets drives both directions for the plain settings, while endings, flags,
 * pictures, scenarios, variables and scores have branches of their own. Number lists are checked
 * against the spans a game's file keeps. Words are applied to the full record for both games; only
 * when the file is built is the main game's smaller, bit-packed form made from it.
 */
#include "tools/writers/system_profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "tools/writers/system_writer.h"

namespace krw {

namespace {

// Decides both how a word is parsed and how its bytes are stored. Numbers wider than a byte are
// little-endian, and the text kinds differ in their code page.
enum class Field { U8, U16, I32, Text936, Text932, TextAscii };

// Offsets count from the start of SYSTEMDATA and are used through a byte pointer, so a change to
// that struct's layout has to be matched in the table.
struct Setting {
    const char* key;
    size_t offset;
    Field type;
    size_t size;  // texts: the field with its NUL
    bool extendedOnly;
};

// Offsets of the system record; the main game's file keeps bytes 0..147 as they are.
const Setting kSettings[] = {
    {"fullscreen", 0, Field::U8, 1, false},       {"fasttext", 1, Field::U8, 1, false},
    {"fastscreen", 2, Field::U8, 1, false},       {"family", 4, Field::Text936, 17, false},
    {"given", 21, Field::Text936, 17, false},     {"cdaudio", 38, Field::U8, 1, false},
    {"bgm", 39, Field::U8, 1, false},             {"se", 40, Field::U8, 1, false},
    {"malevoice", 41, Field::U8, 1, false},       {"femalevoice", 42, Field::U8, 1, false},
    {"bgmvol", 43, Field::U8, 1, false},          {"sevol", 44, Field::U8, 1, false},
    {"malevol", 45, Field::U8, 1, false},         {"femalevol", 46, Field::U8, 1, false},
    {"startwindowed", 47, Field::U8, 1, false},   {"savewindowpos", 48, Field::U8, 1, false},
    {"effectnowait", 49, Field::U8, 1, false},    {"directdraw", 50, Field::U8, 1, false},
    {"x", 52, Field::I32, 4, false},              {"y", 56, Field::I32, 4, false},
    {"textspeed", 60, Field::U16, 2, false},      {"textstyle", 62, Field::U8, 1, false},
    {"font", 63, Field::Text932, 80, false},      {"dim", 143, Field::U8, 1, false},
    {"rankname", 9868, Field::TextAscii, 128, true}, {"rankmail", 9996, Field::TextAscii, 128, true},
    {"rankid", 10124, Field::TextAscii, 192, true},
};

// The number ranges each list covers in a game's file.
struct Span {
    // Both ends are included.
    int first, last;
};
// Endings: the game's own; any of the 32 bits can be stored (ending 32 tests bit 0).
std::vector<Span> EndingSpans(bool extended) { return {{1, extended ? 5 : 12}}; }
const std::vector<Span> kEndingBits = {{1, 32}};
std::vector<Span> PictureSpans(bool extended) {
    // Ids 0 and 5000 stand for no picture and are never marked.
    if (extended) return {{1, 3999}, {5001, 8999}};
    return {{1, 3999}};
}
std::vector<Span> ScenarioSpans(bool extended) { return {{1, extended ? 1099 : 1023}}; }

bool Inside(const std::vector<Span>& spans, int n) {
    for (const Span& s : spans)
        if (n >= s.first && n <= s.last) return true;
    return false;
}

// Decimal only: "0x10" is refused because parsing stops at the x. Overflow shows up through errno,
// which is why it is cleared first, and *out changes only on success.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// "all", "none" or "1-5,7"; every number inside `spans`. "all" is every number of
// `all` (none given: "all" is refused).
bool ParseList(const std::string& text, const std::vector<Span>& spans, const std::vector<Span>& all,
               std::vector<int>* out, std::string* error) {
    out->clear();
    // An empty value means the same as "none", the word FormatList prints for an empty list.
    if (text == "none" || text.empty()) return true;
    if (text == "all") {
        if (all.empty()) {
            *error = "\"all\" is not allowed here";
            return false;
        }
        // Expands `all` and not `spans`, as a caller may accept more numbers than "all" should
        // set.
        for (const Span& s : all)
            for (int n = s.first; n <= s.last; ++n) out->push_back(n);
        return true;
    }
    size_t pos = 0;
    // Equality is included so that a trailing comma yields an empty last part, which is then
    // refused as a bad number.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string part = text.substr(pos, comma - pos);
        const size_t dash = part.find('-');
        long long a = 0, b = 0;
        // A single number becomes a range of one: the comma expression copies a to b and yields
        // true. "1-3,7" therefore gives 1, 2, 3 and 7, while "5-3" fails on a <= b and "-5" on its
        // empty first half.
        const bool ok = dash == std::string::npos
                            ? ParseNumber(part, 0, INT_MAX, &a) && (b = a, true)
                            : ParseNumber(part.substr(0, dash), 0, INT_MAX, &a) &&
                                  ParseNumber(part.substr(dash + 1), 0, INT_MAX, &b) && a <= b;
        if (!ok) {
            *error = "bad number list \"" + text + "\"";
            return false;
        }
        for (long long n = a; n <= b; ++n) {
            // Checking number by number ends a huge range at the first value outside the spans,
            // before the list can grow past them.
            if (!Inside(spans, int(n))) {
                std::string range;
                for (const Span& s : spans)
                    range += (range.empty() ? "" : ",") + std::to_string(s.first) + "-" + std::to_string(s.last);
                *error = std::to_string(n) + " is outside what the file keeps (" + range + ")";
                return false;
            }
            out->push_back(int(n));
        }
        pos = comma + 1;
    }
    return true;
}

// Ids from 5000 up live in the second array, so 5001 is its entry 1. There is no bounds check
// here; callers pass ids that come from PictureSpans.
uint8_t* PictureMark(SYSTEMDATA& r, int id) {
    return id < 5000 ? &r.m_byCgSeen[id] : &r.m_byCg2Seen[id - 5000];
}
uint8_t PictureMark(const SYSTEMDATA& r, int id) { return id < 5000 ? r.m_byCgSeen[id] : r.m_byCg2Seen[id - 5000]; }

// All checks run before the field is touched, so a refused text leaves the old one in place.
// TextAscii bytes are stored as given, without conversion.
bool SetText(const Setting& s, const std::string& utf8, uint8_t* field, std::string* error) {
    std::string bytes = utf8;
    if (s.type != Field::TextAscii) {
        const platform::CodePage cp = s.type == Field::Text932 ? platform::CodePage::CP932 : platform::CodePage::CP936;
        bytes = platform::FromUtf8(utf8, cp);
        // A character the code page lacks does not survive the way back, so the comparison finds
        // it.
        if (platform::ToUtf8(bytes, cp) != utf8) {
            *error = std::string(s.key) + ": characters outside " + (cp == platform::CodePage::CP932 ? "CP932" : "CP936");
            return false;
        }
    }
    // The limit is in encoded bytes and leaves room for the NUL: a 17-byte field takes 16 bytes,
    // or eight two-byte characters. A NUL inside would cut the text short when it is read.
    if (bytes.size() >= s.size || bytes.find('\0') != std::string::npos) {
        *error = std::string(s.key) + ": longer than " + std::to_string(s.size - 1) + " bytes";
        return false;
    }
    // Clearing the whole field removes the tail of a longer earlier text and supplies the
    // terminator.
    std::memset(field, 0, s.size);
    std::memcpy(field, bytes.data(), bytes.size());
    return true;
}

std::string GetText(const Setting& s, const uint8_t* field) {
    // The length is bounded by the field, so a text that fills it without a NUL does not run into
    // the next field.
    const std::string bytes(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), s.size));
    if (s.type == Field::TextAscii) return bytes;
    return platform::ToUtf8(bytes, s.type == Field::Text932 ? platform::CodePage::CP932 : platform::CodePage::CP936);
}

// Turns one byte per mark into one bit, highest bit first: mark 10 goes to byte 1 as 0x80 >> 2 =
// 0x20. The target must hold count / 8 bytes, rounded up.
void PackBits(const uint8_t* marks, int count, uint8_t* bits) {
    std::memset(bits, 0, size_t(count + 7) / 8);
    for (int n = 0; n < count; ++n)
        if (marks[n]) bits[n / 8] = uint8_t(bits[n / 8] | (0x80 >> (n % 8)));
}

}  // namespace

// Leaves *extended alone when the word is unknown, so the result is usable only after a true
// return.
bool ParseGameWord(const std::string& word, bool* extended) {
    if (word == "ext" || word == "Selv_fun") {
        *extended = true;
        return true;
    }
    if (word == "main" || word == "Selvanor") {
        *extended = false;
        return true;
    }
    return false;
}

const char* GameWord(bool extended) { return extended ? "ext" : "main"; }

// Expects ascending numbers without repeats, as the callers here collect them, and joins
// neighbours into ranges: 1, 2, 3, 7 becomes "1-3,7". ParseList reads the same form.
std::string FormatList(const std::vector<int>& numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(numbers[i]);
        if (j > i) out += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

// Applies words in order, so a later word overrides an earlier one with the same key. A failure
// returns at once and the words before it stay applied, so the record should be dropped on false.
bool ApplyProfileWords(bool extended, const std::vector<std::string>& words, SYSTEMDATA& r, std::string* error) {
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        // Splits at the first '=' so that a text value may contain more of them; a word with no
        // key before it is refused.
        if (eq == std::string::npos || eq == 0) {
            *error = "expected key=value: " + word;
            return false;
        }
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        std::string why;
        std::vector<int> list;
        // A description fed back: its header words must fit.
        if (key == "kind") {
            // Accepted without effect, so that the output of DescribeSystem can be passed in
            // whole.
            if (value == "system") continue;
            *error = "kind=" + value + ": only a system file can be written";
            return false;
        }
        if (key == "game") {
            bool ext = false;
            if (ParseGameWord(value, &ext) && ext == extended) continue;
            *error = "game=" + value + " does not match " + GameWord(extended);
            return false;
        }
        if (key == "endings") {
            // Any of the 32 bits may be named one by one, but "all" sets only the endings the
            // chosen game has.
            if (!ParseList(value, kEndingBits, EndingSpans(extended), &list, &why)) goto refuse;
            r.m_dwEndingBits = 0;
            // Ending 5 sets bit 5. Ending 32 wraps to bit 0, since 32 % 32 is 0, and this also
            // keeps the shift below the width of the type.
            for (int n : list) r.m_dwEndingBits |= 1u << (n % 32);
            continue;
        }
        if (key == "pflags") {
            // The empty third argument makes "all" an error for these flags. As with the other
            // lists, the word replaces the whole set instead of adding to it.
            if (!ParseList(value, {{0, 199}}, {}, &list, &why)) goto refuse;
            std::memset(r.m_byPersistentFlag, 0, sizeof r.m_byPersistentFlag);
            for (int n : list) r.m_byPersistentFlag[n] = 1;
            continue;
        }
        if (key == "cg") {
            if (!ParseList(value, PictureSpans(extended), PictureSpans(extended), &list, &why)) goto refuse;
            // Both picture arrays are cleared, whichever game is chosen, so no mark from before
            // the word remains.
            std::memset(r.m_byCgSeen, 0, sizeof r.m_byCgSeen);
            std::memset(r.m_byCg2Seen, 0, sizeof r.m_byCg2Seen);
            for (int id : list) *PictureMark(r, id) = 1;
            continue;
        }
        if (key == "read") {
            if (!ParseList(value, ScenarioSpans(extended), ScenarioSpans(extended), &list, &why)) goto refuse;
            std::memset(r.m_byScenarioSeen, 0, sizeof r.m_byScenarioSeen);
            for (int n : list) r.m_byScenarioSeen[n] = 1;
            continue;
        }
        // Matches on the prefix, ahead of the settings table. A table key starting with "var" or
        // "score" would be caught here and not reach its own entry.
        if (key.rfind("var", 0) == 0 || key.rfind("score", 0) == 0) {
            const bool isVar = key[0] == 'v';
            long long index = 0, v = 0;
            // Variables count from 0 and scores from 1, so var0 is entry 0 of its array and score1
            // is entry 0 of the other.
            const long long lo = isVar ? 0 : 1, hi = isVar ? 99 : 5;
            if (!ParseNumber(key.substr(isVar ? 3 : 5), lo, hi, &index)) {
                *error = "unknown key " + key + (isVar ? " (var0..var99)" : " (score1..score5)");
                return false;
            }
            // Refused here because BuildProfileFile would drop the value for the main game without
            // a word.
            if (!isVar && !extended) {
                *error = key + ": the main game's file keeps no scores";
                return false;
            }
            if (!ParseNumber(value, INT32_MIN, INT32_MAX, &v)) {
                why = "not a 32-bit number";
                goto refuse;
            }
            (isVar ? r.m_nVariable[index] : r.m_nHighScore[index - 1]) = int32_t(v);
            continue;
        }
        {
            // The enclosing braces end the scope of these locals before the refuse label, since a
            // goto may not jump past an initialisation into the scope of the variable.
            const Setting* s = nullptr;
            for (const Setting& candidate : kSettings)
                if (key == candidate.key) s = &candidate;
            if (!s) {
                *error = "unknown key " + key;
                return false;
            }
            if (s->extendedOnly && !extended) {
                *error = key + ": the main game's file does not keep it";
                return false;
            }
            uint8_t* field = bytes + s->offset;
            long long v = 0;
            switch (s->type) {
                case Field::U8:
                    if (!ParseNumber(value, 0, 255, &v)) {
                        why = "not a number 0..255";
                        goto refuse;
                    }
                    field[0] = uint8_t(v);
                    break;
                case Field::U16:
                    if (!ParseNumber(value, 0, 65535, &v)) {
                        why = "not a number 0..65535";
                        goto refuse;
                    }
                    // Low byte first: 300 is 0x012C and is stored as 2C 01.
                    field[0] = uint8_t(v);
                    field[1] = uint8_t(v >> 8);
                    break;
                case Field::I32:
                    if (!ParseNumber(value, INT32_MIN, INT32_MAX, &v)) {
                        why = "not a 32-bit number";
                        goto refuse;
                    }
                    // Shifting an unsigned copy gives the two's complement bytes from the lowest
                    // up, so -2 becomes FE FF FF FF.
                    for (int i = 0; i < 4; ++i) field[i] = uint8_t(uint32_t(int32_t(v)) >> (8 * i));
                    break;
                default:
                    // SetText writes a full message with the key in it, so this returns directly
                    // and skips the shared one at refuse.
                    if (!SetText(*s, value, field, error)) return false;
                    break;
            }
            continue;
        }
    refuse:
        *error = key + "=" + value + ": " + why;
        return false;
    }
    return true;
}

std::vector<uint8_t> BuildProfileFile(bool extended, const SYSTEMDATA& r) {
    // The extended game's file is made from the record itself; the rest of the function is for the
    // main game.
    if (extended) return BuildSystemFile(r);
    MAINSYSTEMDATA m;
    // Zeroed first so that bytes not filled below have a fixed value in the file.
    std::memset(&m, 0, sizeof m);
    // The front of the record is copied in one piece, so the two layouts must agree byte for byte
    // over the length of bySettings.
    std::memcpy(m.bySettings, &r, sizeof m.bySettings);
    PackBits(r.m_byPersistentFlag, 200, m.byPersistentFlag);
    std::memcpy(m.nVariable, r.m_nVariable, sizeof m.nVariable);
    // 4000 marks cover ids 0 to 3999, the upper end of the main game's picture span. Its file gets
    // nothing from the second picture array.
    PackBits(r.m_byCgSeen, 4000, m.byCgSeen);
    PackBits(r.m_byScenarioSeen, 1024, m.byScenarioSeen);
    return BuildMainSystemFile(m);
}

SYSTEMDATA CompleteProfile(bool extended) {
    SYSTEMDATA r = DefaultSystemRecord();
    std::string error;
    std::vector<std::string> words = {"endings=all", "cg=all", "read=all"};
    if (!extended) words.push_back("pflags=1-10");  // the items, which unlock the title's extras
    // The result is not looked at because the words are fixed and lie inside the accepted ranges.
    // A change to those ranges or keys has to keep that true.
    ApplyProfileWords(extended, words, r, &error);
    return r;
}

// Prints words that ApplyProfileWords accepts for the same game, starting with the two header
// words it checks.
std::vector<std::string> DescribeSystem(bool extended, const SYSTEMDATA& r) {
    std::vector<std::string> out = {"kind=system", std::string("game=") + GameWord(extended)};
    std::vector<int> list;
    // Goes over all 32 bits and not just the game's own endings, so that an unusual bit shows up.
    // Bit 0 comes last, as ending 32.
    for (int n = 1; n <= 32; ++n)
        if (r.m_dwEndingBits & (1u << (n % 32))) list.push_back(n);
    out.push_back("endings=" + FormatList(list));
    list.clear();
    for (int n = 0; n < 200; ++n)
        if (r.m_byPersistentFlag[n]) list.push_back(n);
    out.push_back("pflags=" + FormatList(list));
    list.clear();
    // Staying inside the spans skips marks that the parser would refuse when the line is fed back.
    for (const Span& s : PictureSpans(extended))
        for (int id = s.first; id <= s.last; ++id)
            if (PictureMark(r, id)) list.push_back(id);
    out.push_back("cg=" + FormatList(list));
    list.clear();
    for (const Span& s : ScenarioSpans(extended))
        for (int n = s.first; n <= s.last; ++n)
            if (r.m_byScenarioSeen[n]) list.push_back(n);
    out.push_back("read=" + FormatList(list));

    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    for (const Setting& s : kSettings) {
        // These keys would be refused for the main game on the way back in.
        if (s.extendedOnly && !extended) continue;
        const uint8_t* f = bytes + s.offset;
        std::string value;
        switch (s.type) {
            case Field::U8: value = std::to_string(f[0]); break;
            case Field::U16: value = std::to_string(unsigned(f[0]) | unsigned(f[1]) << 8); break;
            case Field::I32: {
                uint32_t u = 0;
                // Puts the value together from its bytes, the reverse of the I32 case in
                // ApplyProfileWords; the cast below restores the sign.
                for (int i = 0; i < 4; ++i) u |= uint32_t(f[i]) << (8 * i);
                value = std::to_string(int32_t(u));
                break;
            }
            default: value = GetText(s, f); break;
        }
        out.push_back(std::string(s.key) + "=" + value);
    }
    // Variables that are 0 are left out. Applying the words leaves an unnamed variable as it was,
    // so the target record should start with zeros there.
    for (int n = 0; n < 100; ++n)
        if (r.m_nVariable[n]) out.push_back("var" + std::to_string(n) + "=" + std::to_string(r.m_nVariable[n]));
    if (extended)
        for (int n = 0; n < 5; ++n) out.push_back("score" + std::to_string(n + 1) + "=" + std::to_string(r.m_nHighScore[n]));
    return out;
}

// For display only: its kind=slot word is one that ApplyProfileWords refuses.
std::vector<std::string> DescribePlay(bool extended, const PLAYDATA& p) {
    std::vector<std::string> out = {"kind=slot", std::string("game=") + GameWord(extended)};
    const SCENEBLOCK& s = p.m_Scene;
    out.push_back("scenario=" + std::to_string(s.m_wScenarioNo));
    out.push_back("command=" + std::to_string(s.m_dwCommandIndex));
    // Stops at the NUL or at the end of the field, whichever comes first, so an unterminated field
    // is still read within its bounds.
    auto text = [](const char* field, size_t size) {
        return platform::ToUtf8(std::string(field, strnlen(field, size)), platform::CodePage::CP936);
    };
    out.push_back("bgm=" + std::to_string(s.m_byBgm));
    out.push_back("bg=" + std::to_string(s.m_wBgId));
    out.push_back("chara=" + std::to_string(s.m_wCharaId[0]) + "," + std::to_string(s.m_wCharaId[1]) + "," +
                  std::to_string(s.m_wCharaId[2]));
    out.push_back("title=" + text(s.m_szTitle, sizeof s.m_szTitle));
    out.push_back("date=" + text(s.m_szDate, sizeof s.m_szDate));
    // The page on show: its lines, each with the speaker when there is one.
    const int lines = std::min<int>(s.m_byPageLines, KR_PAGE_LINES);
    // The count has been capped at KR_PAGE_LINES, so a larger stored value cannot take the loop
    // past the array.
    out.push_back("lines=" + std::to_string(lines));
    for (int i = 0; i < lines; ++i) {
        const PAGELINE& line = s.m_PageLine[i];
        const std::string n = std::to_string(i + 1);
        if (line.szName[0]) out.push_back("name" + n + "=" + text(line.szName, sizeof line.szName));
        out.push_back("line" + n + "=" + text(line.szText, sizeof line.szText));
    }
    // Two arrays form one numbering: the first gives flags 0 to 199, and entry 0 of the second is
    // flag 200, up to 599.
    std::vector<int> flags;
    for (int n = 0; n < 200; ++n)
        if (p.m_byFlag[n]) flags.push_back(n);
    for (int n = 0; n < 400; ++n)
        if (p.m_byFlagHigh[n]) flags.push_back(200 + n);
    out.push_back("flags=" + FormatList(flags));
    // Numbered from 100 on, so entry 5 prints as var105 and stays apart from var0 to var99 of the
    // system record. Zero values are left out.
    for (int n = 0; n < 200; ++n)
        if (p.m_nPlayVariable[n])
            out.push_back("var" + std::to_string(100 + n) + "=" + std::to_string(p.m_nPlayVariable[n]));
    return out;
}

}  // namespace krw
