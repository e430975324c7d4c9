/*
 * Reads a text file line by line through one FILE and lets callers walk it section by section.
 * ReadSection moves past a header, then ReadValue gives the lines under it until the next header,
 * which it leaves in place. Both rest on ReadLine, which notes where it began so that ReadValue
 * can step back.
 */
#include "files/FileParser.h"
#include "platform/Log.h"

#include "platform/fs/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trim(const char* s) {
    size_t n = std::strlen(s);
    size_t b = 0;
    while (b < n && isBlank(s[b]))
        ++b;
    while (n > b && isBlank(s[n - 1]))
        --n;
    return std::string(s + b, n - b);
}

} // namespace

CFileParser::CFileParser(const std::string& name) {
    // Text mode is the same as binary here; a "\r\n" line end loses its '\r' to the trimming.
    if (name.empty()) return;
    const std::string path = platform::fs::HostPath(name);
    // Only a regular file is read: a folder would give no lines and a pipe would wait for a
    // writer, so both are refused like a missing file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int err = fd < 0 ? errno : 0;
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // O_NONBLOCK was only there to keep the open from waiting, so it is taken off before the
    // reads.
    if (fd >= 0 && !err) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_pFile = ::fdopen(fd, "r");
        if (!m_pFile) err = errno;
    }
    // Once fdopen succeeds the FILE owns the descriptor and fclose closes it; only without a FILE
    // is it closed here.
    if (!m_pFile && fd >= 0) ::close(fd);
    if (!m_pFile) m_strError = "cannot read \"" + path + "\": " + std::strerror(err);
    else platform::log::Verbose("read " + path);
}

CFileParser::~CFileParser() {
    if (m_pFile) std::fclose(m_pFile);
}

std::string CFileParser::ReadLine() {
    if (!m_pFile) return {};
    // Taken before blank lines and comments are skipped, so a seek back to it lands before those
    // too, and the next read skips them again.
    m_nLinePos = std::ftell(m_pFile);
    char buf[kMaxLine + 1];
    while (std::fgets(buf, sizeof buf, m_pFile)) {
        std::string line = trim(buf);
        if (!line.empty() && line[0] != ';') return line;
    }
    return {};
}

std::string CFileParser::ReadValue() {
    std::string line = ReadLine();
    // Without a file the line is empty and so no section, which keeps the null m_pFile away from
    // ftell.
    if (IsSection(line)) {
        if (std::ftell(m_pFile) != m_nLinePos) std::fseek(m_pFile, m_nLinePos, SEEK_SET);
        return {};
    }
    return line;
}

std::string CFileParser::ReadSection() {
    for (;;) {
        std::string line = ReadLine();
        if (line.empty()) return {};
        if (line[0] != '[') continue;
        // The first ']' must be the last character: "[Fish]" has it at 5 of 6 characters and gives
        // "Fish", while "[a]b" is passed over.
        if (line.find(']') == line.size() - 1) return line.substr(1, line.size() - 2);
    }
}

int CFileParser::GetValue(std::string& out) {
    out = ReadValue();
    return static_cast<int>(out.size());
}

int CFileParser::GetSection(std::string& out) {
    out = ReadSection();
    return static_cast<int>(out.size());
}

bool CFileParser::IsSection(const std::string& line) {
    return !line.empty() && line[0] == '[';
}
