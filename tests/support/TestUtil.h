// Small helpers shared by the tests.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testutil {

// A fresh empty folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // The counter separates folders within a process and the process id separates tests
        // running side by side.
        static std::atomic<int> counter{0};
        const char* base = std::getenv("MF_TEST_TMP");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        m_path = root / ("mf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids come round again, so a killed run may have left a folder of this name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // Only joins the path; `write` is what creates parent folders.
    std::string file(const std::string& rel) const { return (m_path / rel).string(); }

    void write(const std::string& rel, const std::string& content) const {
        auto p = m_path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

private:
    std::filesystem::path m_path;
};

// Runs the test body with the working folder changed, restoring it afterwards.
class ScopedCwd {
public:
    // The old folder is saved before the change. The working folder belongs to the whole process,
    // so other threads see it too.
    explicit ScopedCwd(const std::filesystem::path& p) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~ScopedCwd() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace testutil
