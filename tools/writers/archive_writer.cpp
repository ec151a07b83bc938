/*
 * Collects named blocks of bytes in memory and lays them out as one archive. Adding only stores a
 * block; the offsets are worked out when the archive is built, so the order of adding fixes both
 * the directory and the data order. Writing to disk builds the whole image first.
 */
#include "tools/writers/archive_writer.h"

#include <cstdio>
#include <cstring>

namespace krw {

namespace {
// Stores v low byte first over existing bytes, so out must already reach at + 4.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

bool ArchiveWriter::Add(std::string_view name, std::vector<uint8_t> data) {
    // The name field has 32 - 8 = 24 bytes; the limit of 23 leaves room for a closing NUL.
    if (name.size() > 23 || name.find('\0') != std::string_view::npos) return false;
    m_entries.push_back({std::string(name), std::move(data)});
    return true;
}

bool ArchiveWriter::Add(std::string_view name, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return Add(name, std::vector<uint8_t>(p, p + size));
}

bool ArchiveWriter::Contains(std::string_view name) const {
    for (const Entry& e : m_entries)
        if (e.name == name) return true;
    return false;
}

std::vector<uint8_t> ArchiveWriter::Build() const {
    size_t total = 8 + 32 * m_entries.size();
    for (const Entry& e : m_entries) total += e.data.size();
    std::vector<uint8_t> out(total, 0);
    out[0] = 'D';
    out[1] = 'A';
    out[2] = 'F';
    out[3] = 0x1A;
    Put32(out, 4, static_cast<uint32_t>(m_entries.size()));
    // Two entries of 10 and 5 bytes start at 72 and 82, and the file ends at 87.
    size_t data = 8 + 32 * m_entries.size();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const size_t dir = 8 + 32 * i;
        Put32(out, dir, static_cast<uint32_t>(data));
        Put32(out, dir + 4, static_cast<uint32_t>(e.data.size()));
        std::memcpy(&out[dir + 8], e.name.data(), e.name.size());
        // An empty last entry would make out[data] index one past the end.
        if (!e.data.empty()) std::memcpy(&out[data], e.data.data(), e.data.size());
        data += e.data.size();
    }
    return out;
}

bool ArchiveWriter::WriteFile(const std::string& nativePath) const { return WriteBytes(nativePath, Build()); }

bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes) {
    FILE* fp = std::fopen(nativePath.c_str(), "wb");
    if (!fp) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose may write the last buffered bytes, so its result counts as well.
    return (std::fclose(fp) == 0) && ok;
}

}  // namespace krw
