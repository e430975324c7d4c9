// The sound-effect files the game loads: the level's sound table, the menu buttons' sounds and
// the video screen's typing click, each synthesized and written where the game looks for it.
#pragma once

#include "content/lib/Rng.h"
#include "content/lib/audio/Dsp.h"

#include <vector>

namespace content {

struct SoundFile {
    const char* name;   // as written under the game root
    int rate;           // samples per second (one the game accepts)
    bool loop;          // played looping: made to wrap without a seam
    double peak;        // level the sound is normalised to
    dsp::Sound (*make)(Rng& rng, int rate, int variant);
    int variant;
};

const std::vector<SoundFile>& SoundFiles();

// The finished samples of one file: made with its own stream rng.Derive(name), normalised,
// ready to encode.
dsp::Sound MakeSoundFile(const SoundFile& f, const Rng& rng);

} // namespace content
