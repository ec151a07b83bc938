/*
 * Compiles text listings into command records and prints records back as text. Assembly cuts a
 * line into tokens, turns them into a label or a record, and adds up record sizes so that a label
 * holds the byte offset of whatever record follows it. Jumps to labels wait in a list until the
 * last line is read, which lets a jump point forward. Printing goes the other way: it recomputes
 * the same offsets and maps a jump's target back to a record index. Both directions depend on the
 * order of one name table and on the same 18-byte fixed record part.
 */
#include "tools/writers/scenario_listing.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/codepage.h"

namespace krw {

namespace {

// The position in the table is the opcode, so a name inserted in the middle renumbers the ones
// after it. The literal opcodes below (6, 7, 22 and 23) are positions here too: IfFlag, IfVar,
// SetTextArea and SetTextColor.
constexpr const char* kNames[kScenarioCommandCount] = {
    "End", "SetTitle", "SetChainScenario", "ClearNext", "SetNextScenario", "SetNextEvent", "IfFlag", "IfVar",
    "SelectText", "SelectImage", "FlagOn", "FlagOff", "FlagRandom", "VarSet", "VarAdd", "VarSub", "VarMul",
    "VarDiv", "VarRandom", "Message", "MessageContinue", "SetName", "SetTextArea", "SetTextColor", "Update",
    "CharaL", "CharaC", "CharaR", "CharaClearL", "CharaClearC", "CharaClearR", "CharaClearAll",
    "CharaSlideInLeftL", "CharaSlideInLeftC", "CharaSlideInLeftR", "CharaSlideInRightL", "CharaSlideInRightC",
    "CharaSlideInRightR", "CharaSlideOutLeftL", "CharaSlideOutLeftC", "CharaSlideOutLeftR", "CharaSlideOutRightL",
    "CharaSlideOutRightC", "CharaSlideOutRightR", "Bg", "BgClear", "Day", "DayClear", "BgScrollRight",
    "BgScrollLeft", "BgScrollDown", "BgScrollUp", "SetScroll", "Quake", "QuakeHorizontal", "QuakeVertical",
    "SetMediaCD", "SetMediaWave", "PlayBGM", "PlayBGMSub", "PlayBGMNonLoop", "PlayBGMNonLoopSub", "StopBGM",
    "StopBGMSub", "PlayFadeInBGM", "PlayFadeInBGMSub", "StopFadeOutBGM", "StopFadeOutBGMSub", "PlaySE",
    "PlaySE2", "PlaySELoop", "PlaySE2Loop", "StopSE", "StopSE2", "SetVoice", "SetVoice2",
};

constexpr int kIfFlag = 6;
constexpr int kIfVar = 7;

// For these two opcodes a jump of 0 is printed as a real target, the first record; for other
// opcodes 0 means that no jump was given.
bool IsConditional(int opcode) { return opcode == kIfFlag || opcode == kIfVar; }
// Packed text-frame values and colours read better in hex.
bool PrintsHex(int opcode) { return opcode == 22 || opcode == 23; }

struct Token {
    std::string key;    // "" for a bare word or a string
    std::string value;  // the word, or the decoded bytes of a string
    bool quoted = false;
};

// The first character may not be a digit or a minus sign, which lets jump= tell a label from a
// number. The casts matter because isalpha and isalnum are undefined for negative char values.
bool IsLabelName(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 text to CP936, refusing characters the code page lacks.
bool ToCp936(const std::string& utf8, std::string* out, std::string* error) {
    // An empty run adds nothing and succeeds, which happens when a string is empty or ends in a
    // raw \x byte.
    if (utf8.empty()) return true;
    const std::string bytes = platform::FromUtf8(utf8, platform::CodePage::CP936);
    // Converting back and comparing detects characters that were replaced or dropped on the way,
    // without needing a list of what the code page holds.
    if (platform::ToUtf8(bytes, platform::CodePage::CP936) != utf8) {
        *error = "text that CP936 cannot hold (or not UTF-8): " + utf8;
        return false;
    }
    *out += bytes;
    return true;
}

// Reads a quoted string at line[*at] == '"'; the result is CP936 bytes.
bool ReadQuoted(std::string_view line, size_t* at, std::string* out, std::string* error) {
    // Collects UTF-8 text until a raw byte or the closing quote forces a conversion, so text and
    // raw bytes land in *out in the order written.
    std::string literal;
    for (size_t i = *at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *at = i + 1;
            return ToCp936(literal, out, error);
        }
        if (c != '\\') {
            literal.push_back(c);
            continue;
        }
        // A backslash as the last character of the line has nothing to escape; leaving the loop
        // reports it as a missing closing quote.
        if (++i >= line.size()) break;
        const char e = line[i];
        if (e == '"' || e == '\\') {
            literal.push_back(e);
        } else if (e == 'n') {
            literal.push_back('\n');
        } else if (e == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
            // Pending text is converted first because the raw byte must skip the code page
            // conversion and still come after that text. For "A\x1F" the letter is converted, then
            // 1 * 16 + 15 = 31 is appended as it is.
            if (!ToCp936(literal, out, error)) return false;
            literal.clear();
            out->push_back(static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2])));
            // Skips the two hex digits; the loop's own increment then steps past the second one.
            i += 2;
        } else {
            *error = std::string("unknown escape \\") + e;
            return false;
        }
    }
    *error = "string without its closing quote";
    return false;
}

bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Counting '\r' as a blank lets listings with CRLF line ends through.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only outside quotes, since ReadQuoted consumes a whole string at once. Words
            // stop at '#' as well, so "a=1#note" still gives a=1.
            break;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            if (!ReadQuoted(line, &i, &t.value, error)) return false;
            tokens->push_back(std::move(t));
        } else {
            Token t;
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '"' && line[end] != '#')
                ++end;
            std::string word(line.substr(i, end - i));
            i = end;
            // Splits at the first '=', so any later one stays in the value.
            const size_t eq = word.find('=');
            if (eq != std::string::npos) {
                t.key = word.substr(0, eq);
                t.value = word.substr(eq + 1);
                // A quote directly after '=' belongs to the key, as in rest="x". With a blank
                // between them the key keeps an empty value and the string becomes a token of its
                // own.
                if (t.value.empty() && i < line.size() && line[i] == '"') {
                    t.quoted = true;
                    if (!ReadQuoted(line, &i, &t.value, error)) return false;
                }
            } else {
                t.value = word;
            }
            tokens->push_back(std::move(t));
        }
    }
    return true;
}

// Takes one optional minus sign, then an unsigned number whose base follows its prefix, so 0x10
// gives 16. On failure *out is left alone.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const bool neg = s[0] == '-';
    const char* digits = s.c_str() + (neg ? 1 : 0);
    // strtoull accepts a sign of its own, so without this check "--5" would get through.
    if (*digits == '-' || *digits == '+' || *digits == '\0') return false;
    const unsigned long long v = std::strtoull(digits, &end, 0);
    // Trailing characters are refused, as in "12x". The 32-bit limit also keeps the negation below
    // well inside long long.
    if (*end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull) return false;
    const long long signedValue = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (signedValue < lo || signedValue > hi) return false;
    *out = signedValue;
    return true;
}

struct PendingJump {
    // An index into the output rather than a pointer, because the vector may reallocate as more
    // records are added.
    size_t record;
    std::string label;
    int line;
};

}  // namespace

const char* ScenarioCommandName(int opcode) {
    // The range check comes first, so any raw 16-bit opcode can be asked about; nullptr tells the
    // disassembler to print the "op" form.
    return opcode >= 0 && opcode < kScenarioCommandCount ? kNames[opcode] : nullptr;
}

int ScenarioOpcodeOf(std::string_view name) {
    for (int i = 0; i < kScenarioCommandCount; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

// Stops at the first error, and *out then holds the records finished before it, with jumps to
// labels still unresolved. Callers should use the records only when this returns true.
bool AssembleScenario(std::string_view listing, std::vector<ScenarioRecord>* out, std::string* error) {
    out->clear();
    std::map<std::string, uint32_t> labels;
    std::vector<PendingJump> pending;
    // Byte offset of the next record in the packed data. PackScenarioRecords must lay records out
    // with the same sizes, or labels would point into the middle of one.
    uint32_t offset = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t start = 0;
    // The comparison includes equality so that text after the last newline, even if empty, is read
    // as a line. That line sets start to size + 1, which ends the loop.
    while (start <= listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string_view::npos) end = listing.size();
        const std::string_view line = listing.substr(start, end - start);
        start = end + 1;
        ++lineNo;

        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(line, &tokens, &why)) return fail(why);
        if (tokens.empty()) continue;
        const Token& head = tokens[0];
        if (head.quoted || !head.key.empty()) return fail("a line starts with a command or a label");
        if (head.value.back() == ':') {
            const std::string name = head.value.substr(0, head.value.size() - 1);
            if (!IsLabelName(name)) return fail("bad label name: " + name);
            if (tokens.size() != 1) return fail("a label stands on its own line");
            // Stores the offset of the record still to come, so several labels may share one
            // offset, and a label after the last command gets the total length. emplace keeps the
            // first definition and reports the second.
            if (!labels.emplace(name, offset).second) return fail("label defined twice: " + name);
            continue;
        }

        ScenarioRecord r;
        size_t next = 1;
        if (head.value == "op") {
            long long v = 0;
            // The token after "op" must be a bare number; a quoted string or a key=value there is
            // refused.
            if (tokens.size() < 2 || !tokens[1].key.empty() || tokens[1].quoted ||
                !ParseNumber(tokens[1].value, 0, 0xFFFF, &v))
                return fail("op needs an opcode 0..65535");
            r.opcode = static_cast<uint16_t>(v);
            next = 2;
        } else {
            const int opcode = ScenarioOpcodeOf(head.value);
            if (opcode < 0) return fail("unknown command: " + head.value);
            r.opcode = static_cast<uint16_t>(opcode);
        }

        // Guards against an operand given twice, where the later value would silently win. Strings
        // have no key and may repeat.
        std::set<std::string> seen;
        // Kept apart until the line is done, so cmp= may stand anywhere on the line and its byte
        // still comes first in the body.
        std::string cmp, strings, rest;
        bool haveRest = false;
        for (size_t i = next; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.key.empty()) {
                if (!t.quoted) return fail("unexpected word: " + t.value);
                // rest= has no terminator and ends the body; refusing strings after it keeps the
                // written order equal to the byte order.
                if (haveRest) return fail("rest= comes after the strings");
                strings += t.value;
                // The terminator is added even for an empty string, so "" contributes one zero
                // byte.
                strings.push_back('\0');
                continue;
            }
            if (!seen.insert(t.key).second) return fail(t.key + "= given twice");
            long long v = 0;
            if (t.key == "rest") {
                if (!t.quoted) return fail("rest= takes a quoted string");
                rest = t.value;
                haveRest = true;
            } else if (t.quoted) {
                return fail(t.key + "= takes a number");
            } else if (t.key == "a" || t.key == "b") {
                if (!ParseNumber(t.value, 0, 0xFFFF, &v)) return fail(t.key + "= takes 0..65535: " + t.value);
                (t.key == "a" ? r.a : r.b) = static_cast<uint16_t>(v);
            } else if (t.key == "c") {
                if (!ParseNumber(t.value, -2147483648LL, 0xFFFFFFFFLL, &v)) return fail("c= out of range: " + t.value);
                // Negative values wrap to two's complement: c=-3 is stored as 0xFFFFFFFD, the same
                // as c=4294967293.
                r.c = static_cast<uint32_t>(v);
            } else if (t.key == "cmp") {
                // Signed and unsigned spellings of a byte are both taken, so cmp=-1 and cmp=255
                // store the same 0xFF.
                if (!ParseNumber(t.value, -128, 255, &v)) return fail("cmp= takes -128..255: " + t.value);
                cmp.push_back(static_cast<char>(v));
            } else if (t.key == "jump") {
                if (IsLabelName(t.value)) {
                    // The record is pushed only at the end of the line, so the current size of
                    // *out is the index it will get.
                    pending.push_back({out->size(), t.value, lineNo});
                } else if (ParseNumber(t.value, 0, 0xFFFFFFFFLL, &v)) {
                    r.jump = static_cast<uint32_t>(v);
                } else {
                    return fail("jump= takes a label or an offset: " + t.value);
                }
            } else {
                return fail("unknown operand " + t.key + "=");
            }
        }
        r.body = cmp + strings + rest;
        // 18 bytes of fixed fields plus the body: SetTitle "ab" has a body of 3 bytes with its
        // terminator and takes 21. The sum is 64-bit so that the check below sees the true total
        // before it is narrowed.
        const uint64_t size = 18ull + r.body.size();
        if (offset + size > 0xFFFFFFFFull) return fail("the scenario passes 4 GB");
        offset += static_cast<uint32_t>(size);
        out->push_back(std::move(r));
    }
    // Runs after all lines, when every label is known. The error uses the line saved with the
    // jump, because lineNo now stands at the last line.
    for (const PendingJump& j : pending) {
        const auto it = labels.find(j.label);
        if (it == labels.end()) {
            *error = "line " + std::to_string(j.line) + ": no such label: " + j.label;
            return false;
        }
        (*out)[j.record].jump = it->second;
    }
    return true;
}

namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", byte);
    out += buf;
}

// CP936 bytes as a quoted listing string; every character that does not come back
// byte for byte is written as \x escapes.
std::string Quote(std::string_view bytes) {
    std::string out = "\"";
    // The loop has no step of its own; each branch advances i by the number of bytes it used.
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            // Printable ASCII is copied as it is. Quote and backslash were handled above because
            // they would end the string or start an escape when read back.
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (platform::IsLeadByte(c) && i + 1 < bytes.size()) {
            const std::string_view pair = bytes.substr(i, 2);
            const std::string utf8 = platform::ToUtf8(pair, platform::CodePage::CP936);
            // Only a pair that converts back to the same two bytes is shown as text. Otherwise the
            // lead byte alone is escaped and the second byte is looked at afresh in the next
            // round.
            if (platform::FromUtf8(utf8, platform::CodePage::CP936) == pair && utf8 != "?") {
                out += utf8;
                i += 2;
            } else {
                AppendEscaped(out, c);
                ++i;
            }
        } else {
            AppendEscaped(out, c);
            ++i;
        }
    }
    out.push_back('"');
    return out;
}

// Hex takes precedence over the sign. Otherwise a signed 0xFFFFFFFD prints as -3, which the
// assembler turns back into the same bits.
std::string Number(uint32_t v, bool hex, bool isSigned) {
    char buf[24];
    if (hex)
        std::snprintf(buf, sizeof buf, "0x%X", v);
    else if (isSigned && v >= 0x80000000u)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(v));
    else
        std::snprintf(buf, sizeof buf, "%u", v);
    return buf;
}

}  // namespace

std::string DisassembleScenario(const std::vector<ScenarioRecord>& records) {
    std::vector<uint32_t> offsets;
    // Maps a record's byte offset to its index, which is how a stored jump finds the record it
    // names.
    std::map<uint32_t, size_t> starts;
    uint32_t at = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        offsets.push_back(at);
        starts[at] = i;
        at += static_cast<uint32_t>(18 + records[i].body.size());
    }
    // Collected before printing because a backward jump's label has to appear above the command
    // that uses it.
    std::set<size_t> targets;
    for (const ScenarioRecord& r : records) {
        // Without this test the zero jump field of ordinary commands would put a needless label on
        // the first record.
        if (r.jump == 0 && !IsConditional(r.opcode)) continue;
        const auto it = starts.find(r.jump);
        if (it != starts.end()) targets.insert(it->second);
    }

    std::string out;
    for (size_t i = 0; i < records.size(); ++i) {
        const ScenarioRecord& r = records[i];
        if (targets.count(i)) out += "L" + std::to_string(i) + ":\n";
        out += "    ";
        if (const char* name = ScenarioCommandName(r.opcode))
            out += name;
        else
            out += "op " + std::to_string(r.opcode);
        const bool hex = PrintsHex(r.opcode);
        // Zero operands are left out, since the assembler starts from a record whose fields are 0.
        if (r.a) out += " a=" + Number(r.a, hex, false);
        if (r.b) out += " b=" + Number(r.b, hex, false);
        if (r.c) out += " c=" + Number(r.c, hex, true);
        if (r.jump != 0 || IsConditional(r.opcode)) {
            // A target that is not the start of a record is printed as a number, which jump=
            // accepts. That includes an offset just past the last record.
            const auto it = starts.find(r.jump);
            out += " jump=" + (it != starts.end() ? "L" + std::to_string(it->second) : std::to_string(r.jump));
        }
        std::string_view body = r.body;
        // Only IfVar has its first body byte taken as the signed compare value. It must go before
        // the split below, which would otherwise read it as text.
        if (r.opcode == kIfVar && !body.empty()) {
            out += " cmp=" + std::to_string(static_cast<int8_t>(body[0]));
            body.remove_prefix(1);
        }
        // Cuts the body at its zero bytes: "ab", zero, "c" prints as "ab" rest="c". Two zeros in a
        // row give an empty string, so no byte is lost.
        while (!body.empty()) {
            const size_t nul = body.find('\0');
            if (nul == std::string_view::npos) {
                out += " rest=" + Quote(body);
                break;
            }
            out += " " + Quote(body.substr(0, nul));
            body.remove_prefix(nul + 1);
        }
        out += "\n";
    }
    return out;
}

}  // namespace krw
