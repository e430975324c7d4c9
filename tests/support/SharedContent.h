// Generated content shared by the test processes of one build. CTest runs each test in a
// process of its own, and each would otherwise generate the same content again (tens of
// seconds under the sanitizers). The first process to need a kind of content makes it once,
// under a lock, in a store in MF_TEST_TMP keyed by this test program's file (a rebuilt program
// makes it afresh); every process then works on a private copy, so no test sees what another
// wrote. Without MF_TEST_TMP (the test program run by hand) the content is made in place.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace testutil {

namespace detail {

// Size and modification time of the running test program.
inline std::string ProgramKey() {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0) return {};
    return std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "-" +
           std::to_string(st.st_mtim.tv_nsec);
}

class FileLock {
public:
    explicit FileLock(const std::filesystem::path& p) : m_fd(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + p.string());
    }
    ~FileLock() { ::close(m_fd); } // closing releases the lock
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

} // namespace detail

// Fills the empty folder `into` with the content `make` writes into a folder, made once per
// test program build for `name` and copied from the store.
inline void SharedContent(const std::string& name, const std::filesystem::path& into,
                          const std::function<void(const std::filesystem::path&)>& make) {
    namespace fs = std::filesystem;
    const char* base = std::getenv("MF_TEST_TMP");
    const std::string key = detail::ProgramKey();
    if (!base || !*base || key.empty()) {
        make(into);
        return;
    }
    const fs::path store = fs::path(base) / "content-store";
    fs::create_directories(store);
    const fs::path dir = store / (name + "-" + key);
    const fs::path done = dir / ".complete";
    {
        detail::FileLock lock(store / (name + ".lock"));
        if (!fs::exists(done)) {
            // Stores of earlier builds go; a half-made one (a killed run) is made again.
            for (const auto& e : fs::directory_iterator(store))
                if (e.is_directory() && e.path().filename().string().rfind(name + "-", 0) == 0)
                    fs::remove_all(e.path());
            fs::create_directories(dir);
            make(dir);
            std::ofstream(done) << "complete\n";
            if (!fs::exists(done)) throw std::runtime_error("cannot write " + done.string());
        }
    }
    fs::copy(dir, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(into / ".complete");
}

} // namespace testutil
