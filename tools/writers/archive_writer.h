// Builds archive files ("DAF\x1a", count, 32-byte directory entries, then the data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krw {

class ArchiveWriter {
public:
    // Names are stored byte for byte as given: the engine finds only lower-case
    // names, so callers lower-case them (krdata does). False for a name longer than
    // 23 bytes or with a NUL in it.
    bool Add(std::string_view name, std::vector<uint8_t> data);
    bool Add(std::string_view name, const void* data, size_t size);

    size_t Count() const { return m_entries.size(); }
    bool Contains(std::string_view name) const;

    // Header, directory, then each entry's data in the order added (the last entry
    // ends the file).
    std::vector<uint8_t> Build() const;
    // Writes Build() to a native path; false when it could not be written whole.
    bool WriteFile(const std::string& nativePath) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> m_entries;
};

// Writes bytes to a native path; false when they could not be written whole.
bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes);

}  // namespace krw
