// A minimal game folder for start-up: the archives, the tables and the silent loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/writers/archive_writer.h"
#include "tools/writers/table_writer.h"
#include "tools/writers/wave_writer.h"

namespace krtest {

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// EXPECT_TRUE is used because gtest's ASSERT macros need a void function: a failed build is
// recorded, and out is returned as it stands.
inline std::vector<uint8_t> Table(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(krw::BuildTable(names, out));
    return out;
}

// base comes without its extension, so "System" becomes System.arc in dir. A fatal assertion here
// returns from this helper only; the caller still runs its next line.
inline void WriteArchive(const std::filesystem::path& dir, const std::string& base, const Entries& entries) {
    krw::ArchiveWriter writer;
    for (const auto& [name, data] : entries) ASSERT_TRUE(writer.Add(name, data));
    ASSERT_TRUE(writer.WriteFile((dir / (base + ".arc")).string()));
}

// 2205 zero samples at 22050 a second give a tenth of a second of silence. create_directories
// accepts a Sound folder that already exists.
inline void WriteSilence(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "Sound");
    ASSERT_TRUE(krw::WriteBytes((dir / "Sound" / "none.wav").string(),
                                krw::BuildPcmWave(1, 22050, std::vector<int16_t>(2205, 0))));
}

// The extended edition's folder, leaving out the archives named.
inline void WriteExtendedFolder(const std::filesystem::path& dir, const std::vector<std::string>& without = {}) {
    // Names are compared whole, so leaving out "Graphic" still writes Graphic2.
    auto want = [&](const std::string& n) { return std::find(without.begin(), without.end(), n) == without.end(); };
    if (want("System")) WriteArchive(dir, "System", {{"cg.tbl", Table({"cg_a"})}, {"scenari2.tbl", Table({"s0001"})}});
    if (want("System2")) WriteArchive(dir, "System2", {{"cg2.tbl", Table({"cg_b"})}});
    // One three-byte entry is enough here: these archives only have to exist and open.
    for (const char* n : {"Graphic", "Voice", "Graphic2", "Voice2"})
        if (want(n)) WriteArchive(dir, n, {{"dummy.bin", {1, 2, 3}}});
    WriteSilence(dir);
}

// The main game's folder: only its system archive.
inline void WriteMainFolder(const std::filesystem::path& dir) {
    // Unlike the extended folder, this one has a day table, and its scenario table is named
    // scenario.tbl.
    WriteArchive(dir, "System", {{"cg.tbl", Table({"cg_a"})}, {"scenario.tbl", Table({"s0001"})},
                                 {"day.tbl", Table({"day01"})}});
    WriteSilence(dir);
}

}  // namespace krtest
