/*
 * Saves the last picture shown as a numbered PNG. SaveScreenshot fetches the pixels and picks the
 * folder, then WriteNumberedScreenshot prepares the folder, converts the pixels and looks for a
 * free number, starting just above the highest one found there. An empty path means failure all
 * the way up, with the reason in error.
 */
#include "platform/Screenshot.h"

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/fs/Folders.h"
#include "platform/gfx/Png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kPrefix = "marrowfin-";
constexpr const char* kSuffix = ".png";

// The highest number among the folder's screenshots (0 when none).
int highestNumber(const std::string& folder) {
    int best = 0;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    const size_t pre = std::strlen(kPrefix), suf = std::strlen(kSuffix);
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The strict size test leaves room for at least one character between prefix and suffix,
        // and keeps the two from overlapping in a short name.
        if (n.size() <= pre + suf || n.compare(0, pre, kPrefix) != 0 ||
            n.compare(n.size() - suf, suf, kSuffix) != 0)
            continue;
        std::string digits = n.substr(pre, n.size() - pre - suf);
        // Nine digits at most fit an int, so stoi cannot throw here.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        best = std::max(best, std::stoi(digits));
    }
    ::closedir(d);
    return best;
}

} // namespace

std::string WriteNumberedScreenshot(const std::string& folder, const uint16_t* pixels, int width,
                                    int height, int pitch, std::string& error) {
    if (std::string why = fs::PrepareWritableFolder(folder); !why.empty()) {
        error = "cannot write screenshots to " + folder + ": " + why;
        return {};
    }
    RgbImage image = RgbFrom565(pixels, width, height, pitch);
    // Gaps are not filled: with 0001 and 0007 present, the next number is 0008.
    for (int n = highestNumber(folder) + 1, tries = 0; tries < 1000; ++n, ++tries) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d%s", kPrefix, n, kSuffix);
        std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        // Claim the name first, so a file already there is never replaced.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            // Another writer may have taken the number since the folder was read, so the next one
            // is tried; other errors would repeat and end the search.
            if (errno == EEXIST) continue;
            error = "cannot write " + path + ": " + std::strerror(errno);
            return {};
        }
        ::close(fd);
        // A failed write removes the claimed file, so no empty or partial picture keeps the
        // number.
        if (!WritePng(path, image, error)) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    error = "no free screenshot number in " + folder;
    return {};
}

bool Backend::SaveScreenshot(std::string& path, std::string& error) {
    std::vector<uint16_t> pixels;
    int w = 0, h = 0;
    if (!LastPicture(pixels, w, h)) {
        error = "no picture to save yet";
        return false;
    }
    std::string folder = fs::CurrentFolders().screenshots;
    if (folder.empty()) folder = "screenshots";
    // The width is also the pitch, as the rows are taken to follow each other without gaps.
    path = WriteNumberedScreenshot(folder, pixels.data(), w, h, w, error);
    if (path.empty()) {
        log::Notice(error);
        return false;
    }
    log::Notice("screenshot saved to " + path);
    return true;
}

} // namespace platform
