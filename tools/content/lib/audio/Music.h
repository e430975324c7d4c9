// The music segments: one Standard MIDI File per cue, under the cue's ".sgt" name in the game
// root (where the music service looks for segments). Each has one steady tempo, so a switch at
// the next beat lands in time.
#pragma once

#include "content/lib/Rng.h"
#include "content/lib/audio/Smf.h"

#include <vector>

namespace content {

struct MusicFile {
    const char* name;
    midi::Song (*compose)(Rng& rng);
};

const std::vector<MusicFile>& MusicFiles();

// One segment, composed with its own stream rng.Derive(name).
midi::Song ComposeMusicFile(const MusicFile& f, const Rng& rng);

} // namespace content
