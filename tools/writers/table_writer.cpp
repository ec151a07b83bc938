/*
 * Turns a list of numbered names into a table file. ParseTableList fills a vector indexed by
 * record number, BuildTable copies it into zero-filled 24-byte records, and BuildTableRaw
 * compresses those, transforms the compressed bytes and puts a plain 12-byte header in front. The
 * header's stored size is that of the compressed block.
 */
#include "tools/writers/table_writer.h"

#include <sstream>

#include "tools/writers/compress_writer.h"
#include "tools/writers/le_bytes.h"
#include "tools/writers/system_writer.h"

namespace krw {

std::vector<uint8_t> BuildTableRaw(const std::vector<uint8_t>& plain, uint32_t plainSize) {
    std::vector<uint8_t> block = CompressBlock(plain.data(), plain.size(), /*scramble=*/true);
    TransformBytes(block.data(), block.size());
    std::vector<uint8_t> out;
    out.reserve(12 + block.size());
    Put32(out, 0x1A4C4254);  // "TBL\x1a"
    Put32(out, static_cast<uint32_t>(block.size()));
    Put32(out, plainSize);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool BuildTable(const std::vector<std::string>& names, std::vector<uint8_t>& out) {
    constexpr size_t kRecord = 24;
    std::vector<uint8_t> plain(names.size() * kRecord, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        // 19 name bytes leave 5 of the 24 zero, and a zero inside a name would look like its end.
        // On failure out is left untouched.
        if (names[i].size() > kRecord - 5 || names[i].find('\0') != std::string::npos) return false;
        names[i].copy(reinterpret_cast<char*>(plain.data() + i * kRecord), names[i].size());
    }
    out = BuildTableRaw(plain, static_cast<uint32_t>(plain.size()));
    return true;
}

bool ParseTableList(const std::string& text, std::vector<std::string>* names, std::string* error) {
    names->clear();
    std::stringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::stringstream words(line);
        long n = -1;
        std::string name, extra;
        if (!(words >> n)) continue;
        if (!(words >> name) || (words >> extra) || n < 0 || n >= 100000) {
            *error = std::to_string(number) + ": expected \"N NAME\"";
            return false;
        }
        // Numbers may come in any order: "3 A" as the first entry makes four elements, 0 to 2
        // being holes. A parsed name has at least one character, so a non-empty element means the
        // number was already used.
        if (size_t(n) >= names->size()) names->resize(size_t(n) + 1);
        if (!(*names)[size_t(n)].empty()) {
            *error = std::to_string(number) + ": record " + std::to_string(n) + " named twice";
            return false;
        }
        (*names)[size_t(n)] = name;
    }
    return true;
}

}  // namespace krw
