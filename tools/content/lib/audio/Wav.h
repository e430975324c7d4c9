// WAV files as the game's sound service reads them: "RIFF", size, "WAVE", then at once the
// 16-byte "fmt " chunk (PCM, one channel, 16 bits), then the "data" chunk.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

// The rates the game accepts for sound effects.
constexpr int kWavRates[3] = {44100, 22050, 11025};

bool IsAcceptedWavRate(int rate);

// A mono 16-bit PCM WAV file; raises std::invalid_argument for a rate the game refuses.
std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, int rate);

} // namespace content
