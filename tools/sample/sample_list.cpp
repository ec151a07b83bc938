/*
 * Turns the text asset lists into flat vectors of Asset records, one per file or table entry.
 * ParseList takes a list line by line: it cuts the comment, splits the rest at white space, lets
 * the first word choose the field layout, then expands an id list or a brace group into copies of
 * one template Asset. The small parsers above it return false on bad text, and ParseList turns
 * that into a "file:line: reason" message and stops. GameAssets runs it over the shared list and
 * then the list of one game, both taken from texts built into the program.
 */
#include "tools/sample/sample_list.h"

#include <cstdlib>
#include <sstream>

#include "tools/sample/sample_lists_embedded.h"  // generated from assets/*.txt

namespace krsample {

namespace {

// Returns false so that a caller can report and leave in one statement; error must not be null.
bool Fail(std::string* error, const std::string& origin, const std::string& why) {
    *error = origin + ": " + why;
    return false;
}

// Accepts 0 to 1000000 and leaves *out alone on failure. The empty string is refused first because
// strtol would stop at its terminator and pass it as 0. A number too long for long comes back
// clamped, so the range test refuses it too.
bool ParseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 1000000) return false;
    *out = int(v);
    return true;
}

// Splits at the first 'x', so "640x480" gives 640 and 480, while "640x480x2" fails because "480x2"
// is not a number. *w and *h may already be changed when this returns false.
bool ParseSize(const std::string& s, int* w, int* h) {
    const size_t x = s.find('x');
    return x != std::string::npos && ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && *w > 0 &&
           *h > 0 && *w <= 8192 && *h <= 8192;
}

// "7000-7002,7010" -> 7000, 7001, 7002, 7010.
bool ParseIds(const std::string& s, std::vector<int>* ids) {
    std::stringstream in(s);
    std::string part;
    // Each part is one id or an inclusive range. An empty part between commas is refused, as is a
    // falling range such as "5-3"; repeated ids are kept. Ids read before a bad part stay in *ids.
    while (std::getline(in, part, ',')) {
        const size_t dash = part.find('-');
        int a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ParseInt(part, &a)) return false;
            b = a;
        } else if (!ParseInt(part.substr(0, dash), &a) || !ParseInt(part.substr(dash + 1), &b) || b < a) {
            return false;
        }
        for (int i = a; i <= b; ++i) ids->push_back(i);
    }
    return !ids->empty();
}

// One brace group: {A..B} (padded to A's width) or {x,y,z}. Returns the values (one
// empty value when there is no group) and the text around it.
bool ParseBraces(const std::string& s, std::string* head, std::string* tail, std::vector<std::string>* values) {
    const size_t open = s.find('{');
    if (open == std::string::npos) {
        *head = s;
        tail->clear();
        // One empty value makes the caller's loop run once, so a plain name yields one asset with
        // its name unchanged.
        values->assign(1, "");
        return true;
    }
    const size_t close = s.find('}', open);
    // A second group after the first is refused, as is a group that is never closed.
    if (close == std::string::npos || s.find('{', close) != std::string::npos) return false;
    *head = s.substr(0, open);
    *tail = s.substr(close + 1);
    const std::string inner = s.substr(open + 1, close - open - 1);
    values->clear();
    const size_t dots = inner.find("..");
    if (dots != std::string::npos) {
        int a = 0, b = 0;
        const std::string first = inner.substr(0, dots);
        if (!ParseInt(first, &a) || !ParseInt(inner.substr(dots + 2), &b) || b < a) return false;
        // The width of the first number sets the padding: {08..11} gives 08, 09, 10, 11, while
        // {8..11} gives 8, 9, 10, 11.
        for (int i = a; i <= b; ++i) {
            std::string v = std::to_string(i);
            while (v.size() < first.size()) v = "0" + v;
            values->push_back(v);
        }
    } else {
        std::stringstream in(inner);
        std::string v;
        while (std::getline(in, v, ',')) {
            if (v.empty()) return false;
            values->push_back(v);
        }
    }
    // An empty group "{}" in a name ends here with no values and is refused; in an option the same
    // two characters are the placeholder that Substitute fills.
    return !values->empty();
}

// Replaces every "{}" and resumes the search behind the inserted text. With an empty value, as for
// a name without a group, the placeholder simply disappears.
std::string Substitute(const std::string& s, const std::string& value) {
    std::string out = s;
    for (size_t at = out.find("{}"); at != std::string::npos; at = out.find("{}", at + value.size()))
        out.replace(at, 2, value);
    return out;
}

// First word of a list line, case-sensitive. A new kind needs an entry here, and a case in
// ParseList's switch unless its third field is a name.
const std::map<std::string, Kind> kKinds = {
    {"pic", Kind::Picture}, {"btn", Kind::Button},   {"sheet", Kind::Sheet}, {"cg", Kind::Cg},
    {"day", Kind::Day},     {"table", Kind::Table},  {"wipe", Kind::Wipe},   {"track", Kind::Track},
    {"se", Kind::Effect},   {"voice", Kind::Voice},  {"snr", Kind::Scenario},
};

}  // namespace

std::string Asset::Option(const std::string& key, const std::string& fallback) const {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

// A value with trailing text, such as "2s", gives the fallback rather than an error, so a mistyped
// number is not reported.
double Asset::Number(const std::string& key, double fallback) const {
    const auto it = options.find(key);
    if (it == options.end()) return fallback;
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    return *end == '\0' ? v : fallback;
}

// Appends to *out without clearing it, which lets GameAssets join two lists. After a failure the
// assets of the earlier lines are still there.
bool ParseList(const std::string& text, const std::string& fileName, std::vector<Asset>* out, std::string* error) {
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the text.
        ++number;
        const std::string origin = fileName + ":" + std::to_string(number);
        // The cut is made at the first '#' anywhere, so no field or option value can contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const auto kind = kKinds.find(w[0]);
        if (kind == kKinds.end()) return Fail(error, origin, "unknown kind \"" + w[0] + "\"");
        Asset a;
        a.kind = kind->second;
        a.origin = origin;
        if (w.size() < 3) return Fail(error, origin, "too few fields");
        a.where = w[1];

        // Fields by kind: NAME / TABLE IDS / IDS, then SIZE for pictures, then options.
        size_t next = 2;
        std::string nameField, idsField;
        switch (a.kind) {
            case Kind::Cg:
            case Kind::Day:
                if (w.size() < 5) return Fail(error, origin, "expected ARCHIVE TABLE IDS WxH");
                a.table = w[2];
                idsField = w[3];
                next = 4;
                break;
            case Kind::Scenario:
                if (w.size() < 5) return Fail(error, origin, "expected ARCHIVE TABLE IDS LISTING");
                a.table = w[2];
                idsField = w[3];
                a.name = w[4];
                next = 5;
                break;
            case Kind::Wipe:
            case Kind::Track:
                idsField = w[2];
                next = 3;
                break;
            case Kind::Table:
                a.table = w[2];
                next = 3;
                break;
            default:
                nameField = w[2];
                next = 3;
                break;
        }
        // These kinds carry a size right after their names or ids; next already points at it.
        const bool sized = a.kind == Kind::Picture || a.kind == Kind::Button || a.kind == Kind::Sheet ||
                           a.kind == Kind::Cg || a.kind == Kind::Day;
        if (sized) {
            if (next >= w.size() || !ParseSize(w[next], &a.width, &a.height))
                return Fail(error, origin, "expected a size WxH");
            ++next;
        }
        for (; next < w.size(); ++next) {
            // Only the first '=' splits, so a value may hold more of them. A repeated key keeps
            // its last value.
            const size_t eq = w[next].find('=');
            if (eq == std::string::npos || eq == 0) return Fail(error, origin, "expected key=value: " + w[next]);
            a.options[w[next].substr(0, eq)] = w[next].substr(eq + 1);
        }
        // A table declaration stays a single Asset; its count is checked here but remains text in
        // the options.
        if (a.kind == Kind::Table) {
            int count = 0;
            if (!ParseInt(a.Option("count"), &count) || count < 1)
                return Fail(error, origin, "a table needs count=N");
            out->push_back(a);
            continue;
        }
        // Ids give one copy each, sharing size, options and origin. Placeholders in the options
        // are not filled on this path.
        if (!idsField.empty()) {
            std::vector<int> ids;
            if (!ParseIds(idsField, &ids)) return Fail(error, origin, "bad id list: " + idsField);
            for (int id : ids) {
                Asset one = a;
                one.id = id;
                out->push_back(one);
            }
            continue;
        }
        // Named kinds: "a{1..2}" with the option key=b{} becomes a1 with key=b1 and a2 with
        // key=b2.
        std::string head, tail;
        std::vector<std::string> values;
        if (!ParseBraces(nameField, &head, &tail, &values)) return Fail(error, origin, "bad range in " + nameField);
        for (const std::string& v : values) {
            Asset one = a;
            one.name = head + v + tail;
            for (auto& [key, value] : one.options) value = Substitute(value, v);
            out->push_back(one);
        }
    }
    return true;
}

const std::map<std::string, std::string>& BuiltInLists() {
    static const std::map<std::string, std::string> lists = {
        {"common.txt", kListCommon},
        {"extended.txt", kListExtended},
        {"main.txt", kListMain},
    };
    return lists;
}

// Filled on the first call from the generated array; if two listings shared a name, the later text
// would win.
const std::map<std::string, std::string>& BuiltInScenarioListings() {
    static const std::map<std::string, std::string> listings = [] {
        std::map<std::string, std::string> m;
        for (const auto& l : kScenarioListings) m[l.name] = l.text;
        return m;
    }();
    return listings;
}

// Drops what *out held, then puts the shared assets before those of the game. The names used here
// must be keys of BuiltInLists, since at() throws for an unknown one.
bool GameAssets(bool extended, std::vector<Asset>* out, std::string* error) {
    out->clear();
    const auto& lists = BuiltInLists();
    for (const char* file : {"common.txt", extended ? "extended.txt" : "main.txt"})
        if (!ParseList(lists.at(file), file, out, error)) return false;
    return true;
}

}  // namespace krsample
