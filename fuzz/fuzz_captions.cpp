// Caption files of the video screen: whatever the bytes, the reader keeps only sections with
// two numbers and two text lines, and "blank" never reaches the screen as a text.
#include "menu/screens/DlgVideo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = "/tmp/mf-fuzz-captions-" + std::to_string(::getpid());
    std::FILE* f = std::fopen((base + ".txt").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const auto captions = CDlgVideo::ReadCaptions(base + ".avi");
    size_t headers = 0;
    for (size_t i = 0; i < size; ++i) headers += data[i] == '[';
    if (captions.size() > headers) std::abort();
    for (const auto& c : captions) {
        for (const std::string* t : {&c.strTop, &c.strBottom})
            if (strcasecmp(t->c_str(), "blank") == 0 || t->find('\n') != std::string::npos) std::abort();
    }
    std::remove((base + ".txt").c_str());
    return 0;
}
