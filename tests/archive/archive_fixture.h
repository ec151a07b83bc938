// A fresh temporary folder made current for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/writers/archive_writer.h"

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "krs-archive-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern must be writable and
        // afterwards holds the real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_previous = platform::fs::GetCurrentDirectory();
        ASSERT_TRUE(platform::fs::SetCurrentDirectory(m_dir));
    }
    void TearDown() override {
        // Leave the folder before deleting it, so the process is not left in a removed directory.
        platform::fs::SetCurrentDirectory(m_previous);
        std::error_code ec;
        // The error code overload reports a failed removal without throwing.
        std::filesystem::remove_all(m_dir, ec);
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(krw::WriteBytes(m_dir + "/" + name, bytes));
    }
    std::string m_dir;
    std::string m_previous;
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
