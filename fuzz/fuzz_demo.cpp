// Demo playback on arbitrary files: whatever the file holds, playback reads at most one
// record a frame and never fails.
#include "device/DirectInput.h"
#include "platform/Backend.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        char name[] = "/tmp/mf-fuzz-demo-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    platform::GetBackend(); // headless unless one was set
    CDirectInput input;
    input.SetBinding(DIK_SPACE, 3, 0);
    input.SetDemoMode(2, path);
    size_t frames = size / 8 + 2;
    if (frames > 4096) frames = 4096;
    bool identified = size >= 16;
    for (int k = 0; k < 16 && identified; ++k) identified = data[k] == g_demoFileId[k];
    size_t records = identified ? (size - 16) / 8 : 0;
    for (size_t i = 0; i < frames; ++i) {
        input.Poll();
        // No key is down: each frame is its record, and past the records (or with a wrong
        // identifier) it is empty.
        uint64_t want = 0;
        if (i < records)
            for (int b = 7; b >= 0; --b) want = (want << 8) | data[16 + 8 * i + static_cast<size_t>(b)];
        if (input.GetActions() != want) std::abort();
    }
    return 0;
}
