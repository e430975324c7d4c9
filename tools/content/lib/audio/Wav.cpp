/*
 * Builds a complete WAV file in memory: a fixed 44-byte header, then the samples, all numbers
 * little-endian as RIFF requires.
 */
#include "content/lib/audio/Wav.h"

#include <stdexcept>
#include <string>

namespace content {

namespace {

// Lowest byte first: 22050, which is 0x5622, goes out as 22 56 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

} // namespace

bool IsAcceptedWavRate(int rate) {
    for (int r : kWavRates)
        if (r == rate) return true;
    return false;
}

std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, int rate) {
    if (!IsAcceptedWavRate(rate)) throw std::invalid_argument("WAV rate not accepted: " + std::to_string(rate));
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    PutId(b, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file. For 100 samples the data is 200
    // bytes, this field 236 and the file 244.
    Put32(b, 36 + dataBytes);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);                 // PCM
    Put16(b, 1);                 // mono
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate) * 2); // bytes per second
    Put16(b, 2);                 // block align
    Put16(b, 16);                // bits per sample
    PutId(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : samples) Put16(b, uint16_t(s));
    return b;
}

} // namespace content
