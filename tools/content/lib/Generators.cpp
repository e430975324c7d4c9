// The list of generators. To add one: write `void GenerateThing(Output&, Rng&)` in its own
// file under lib/ (a folder per kind of content), declare it below and add a row.
#include "Content.h"

namespace content {

void GenerateSounds(Output& out, Rng& rng); // audio/Sounds.cpp
void GenerateMusic(Output& out, Rng& rng);  // audio/Music.cpp

const std::vector<Generator>& Generators() {
    static const std::vector<Generator> list = {
        {"audio", "sounds", "sound effects (WAV) of the dive and the menus", GenerateSounds},
        {"audio", "music", "music segments (Standard MIDI Files named .sgt)", GenerateMusic},
    };
    return list;
}

} // namespace content
