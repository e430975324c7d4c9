// The sound effects' WAV check and the tolerant WAV reader on arbitrary bytes.
#include "device/DirectSound.h"
#include "platform/audio/Wav.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
    const uint8_t* samples = nullptr;
    int32_t n = 0, format = 4;
    if (CheckWave(p, bytes.size(), &samples, &n, &format)) {
        if (format < 0 || format > 2 || n < 0 || samples < p || samples + n > p + bytes.size()) std::abort();
        volatile uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum = sum + samples[i];
    }
    platform::wav::PcmInfo info;
    if (platform::wav::Parse(p, bytes.size(), info)) {
        if (info.data < p || info.data + info.dataSize > p + bytes.size()) std::abort();
        volatile uint32_t sum = 0;
        for (size_t i = 0; i < info.dataSize; ++i) sum = sum + info.data[i];
    }
    return 0;
}
