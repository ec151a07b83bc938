#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

constexpr const char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

enum Direction { kToUtf8 = 0, kFromUtf8 = 1 };

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t OpenConverter(CodePage cp, Direction dir) {
    // glibc knows both names; the second is the fallback for a reduced gconv set.
    const char* names932[] = {"CP932", "WINDOWS-31J"};
    const char* names936[] = {"CP936", "GBK"};
    const char* const* names = cp == CodePage::CP932 ? names932 : names936;
    for (int i = 0; i < 2; ++i) {
        iconv_t cd = dir == kToUtf8 ? iconv_open("UTF-8", names[i]) : iconv_open(names[i], "UTF-8");
        if (cd != kNoConverter) return cd;
    }
    return kNoConverter;
}

// iconv descriptors are not safe to share between threads, so each thread keeps its own.
struct Converters {
    iconv_t cd[2][2] = {{kNoConverter, kNoConverter}, {kNoConverter, kNoConverter}};
    bool opened[2][2] = {{false, false}, {false, false}};

    ~Converters() {
        for (auto& row : cd)
            for (iconv_t c : row)
                if (c != kNoConverter) iconv_close(c);
    }

    iconv_t Get(CodePage cp, Direction dir) {
        int i = cp == CodePage::CP932 ? 0 : 1;
        if (!opened[i][dir]) {
            cd[i][dir] = OpenConverter(cp, dir);
            opened[i][dir] = true;
        }
        iconv_t c = cd[i][dir];
        if (c != kNoConverter) iconv(c, nullptr, nullptr, nullptr, nullptr);  // fresh shift state
        return c;
    }
};

Converters& ThreadConverters() {
    thread_local Converters converters;
    return converters;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool IsDbcsLead(unsigned char c, CodePage cp) {
    if (cp == CodePage::CP932) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return c >= 0x81 && c <= 0xFE;
}

bool IsDbcsTrail(unsigned char c, CodePage cp) {
    unsigned char last = cp == CodePage::CP932 ? 0xFC : 0xFE;
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= last);
}

// Length of the well-formed UTF-8 sequence at s[0], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    unsigned char c = b(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// Runs iconv over the whole input; `onBad` is told the rest of the input at each
// byte iconv refuses and returns how many bytes to skip and what to write instead.
template <typename OnBad>
std::string Convert(iconv_t cd, std::string_view in, OnBad onBad) {
    std::string out;
    out.resize(in.size() * 2 + 16);
    size_t used = 0;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        auto [skip, replacement] = onBad(std::string_view(src, srcLeft));
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        out.resize(used);
        out.append(replacement);
        used = out.size();
        out.resize(used + srcLeft * 2 + 16);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, CodePage cp) {
    if (IsAscii(bytes)) return std::string(bytes);
    auto onBad = [cp](std::string_view rest) -> std::pair<size_t, std::string_view> {
        unsigned char c = static_cast<unsigned char>(rest[0]);
        // A lead byte with a possible trail byte is one unknown character, not two.
        bool pair = rest.size() >= 2 && IsDbcsLead(c, cp) && IsDbcsTrail(static_cast<unsigned char>(rest[1]), cp);
        return {pair ? 2 : 1, kReplacementUtf8};
    };
    iconv_t cd = ThreadConverters().Get(cp, kToUtf8);
    if (cd == kNoConverter) {
        std::string out;
        for (size_t i = 0; i < bytes.size();) {
            auto [skip, rep] = static_cast<unsigned char>(bytes[i]) < 0x80
                                   ? std::pair<size_t, std::string_view>{1, bytes.substr(i, 1)}
                                   : onBad(bytes.substr(i));
            out.append(rep);
            i += skip;
        }
        return out;
    }
    return Convert(cd, bytes, onBad);
}

std::string FromUtf8(std::string_view utf8, CodePage cp) {
    if (IsAscii(utf8)) return std::string(utf8);
    auto onBad = [](std::string_view rest) -> std::pair<size_t, std::string_view> {
        size_t n = Utf8SequenceLength(rest);
        return {n ? n : 1, "?"};
    };
    iconv_t cd = ThreadConverters().Get(cp, kFromUtf8);
    if (cd == kNoConverter) {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
                ++i;
            } else {
                auto [skip, rep] = onBad(utf8.substr(i));
                out.append(rep);
                i += skip;
            }
        }
        return out;
    }
    return Convert(cd, utf8, onBad);
}

void LowerInPlace(std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte is part of the character, whatever its value
        } else if (c >= 'A' && c <= 'Z') {
            s[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    LowerInPlace(out);
    return out;
}

}  // namespace platform
