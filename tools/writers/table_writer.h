// Table files (".tbl"): "TBL\x1a", stored size, plain size, then 24-byte records as a
// compressed block, word-scrambled and put through the game data's byte transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krw {

// Record n holds names[n] (base names without extension; "" for a hole). False when a
// name does not fit its record with the extension the loader appends (over 19 bytes).
bool BuildTable(const std::vector<std::string>& names, std::vector<uint8_t>& out);

// The list krdata table reads: lines "N NAME" (record N holds NAME), "#" starting a
// comment, other lines without a number ignored; N below 100000, each named once.
// names receives the names as written (holes empty); false with "LINE: why" in error.
bool ParseTableList(const std::string& text, std::vector<std::string>* names, std::string* error);

// A table of raw records as given (for damaged fixtures): `plain` is copied as the
// records, and the header says plainSize.
std::vector<uint8_t> BuildTableRaw(const std::vector<uint8_t>& plain, uint32_t plainSize);

}  // namespace krw
