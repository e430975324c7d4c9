// The MIDI reader and the music player's segment loading on arbitrary bytes.
#include "platform/audio/Midi.h"
#include "platform/audio/Music.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
    platform::midi::File f;
    if (platform::midi::Read(p, bytes.size(), f)) {
        if (f.tracks.empty() || f.division == 0) std::abort();
        for (const auto& t : f.tracks) {
            uint32_t last = 0;
            for (const auto& e : t.events) {
                if (e.tick < last || e.status < 0x80 || e.data1 > 0x7F || e.data2 > 0x7F) std::abort();
                last = e.tick;
            }
        }
    }
    // Loading works without a synthesizer.
    platform::MusicPlayer player;
    int s = player.LoadBytes(p, bytes.size());
    if (s >= 0 && player.SegmentCount() != 1) std::abort();
    return 0;
}
