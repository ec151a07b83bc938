// A fresh folder per test, made the current directory for the test's duration.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Gives each test a private folder and makes it the process's current directory, so relative paths
// used in a test land there. SetUp remembers the old directory, and TearDown must return to it
// before it deletes the folder. The current directory belongs to the whole process, so two such
// tests cannot run at once on threads of one process.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/platform_core.XXXXXX";
        // mkdtemp overwrites the six X's in place, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override {
        std::filesystem::current_path(m_oldCwd);
        std::error_code ec;
        // A test may have taken rights away from the folder, and without them its entries could
        // not be removed. Errors go to ec, so a failed clean-up does not throw.
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    static void WriteNative(const std::string& path, const std::string& contents) {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }
    static std::string ReadNative(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every entry of a folder, sorted, so a stray temporary file shows up in a comparison.
    static std::vector<std::string> Entries(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_oldCwd;
};
