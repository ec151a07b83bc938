// A private scratch folder for fuzz targets that read their input through files: made
// and entered on the first call, removed at exit, so parallel runs never share files.
// Such a target changes its current folder, so give it its corpus (and any -artifact_prefix)
// as absolute paths, as scripts/run-fuzzers does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace fuzzcommon {

// prefix names the folder in the temporary directory; false when it cannot be made or entered.
inline bool EnterScratchDir(const char* prefix) {
    static std::string dir;
    if (!dir.empty()) return true;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return false;
    dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return platform::fs::SetCurrentDirectory(dir);
}

}  // namespace fuzzcommon
