// The music segments as composed (a song of instrument tracks) and their Standard MIDI Files
// (format 1, written with the game's MIDI writer): a conductor track with the one steady tempo,
// the time signature and, for a repeating piece, the loop marker; then one track per
// instrument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content::midi {

struct Note {
    uint32_t tick = 0, length = 0;
    uint8_t key = 60, velocity = 80;
};

struct Control {
    uint32_t tick = 0;
    uint8_t controller = 0, value = 0;
};

constexpr uint8_t kDrumChannel = 9;

struct Track {
    std::string name;
    uint8_t channel = 0;
    int program = 0;     // General MIDI program 0..127; ignored on the drum channel
    uint8_t volume = 100; // controller 7
    uint8_t pan = 64;     // controller 10
    uint8_t reverb = 40;  // controller 91
    uint8_t chorus = 0;   // controller 93
    std::vector<Note> notes;
    std::vector<Control> controls;
};

struct Song {
    std::string title;
    uint16_t ticksPerQuarter = 480;
    double bpm = 120;
    int beatsPerBar = 4;
    uint32_t lengthTicks = 0; // where every track ends; notes are cut there
    // A piece meant to repeat: a "loop" marker at its first tick, so the music player plays it
    // from there to its end again and again.
    bool loop = false;
    std::vector<Track> tracks;
};

// The file's bytes. A note that starts while the same key still sounds on its channel ends the
// earlier one, so every note-on has its own note-off.
std::vector<uint8_t> EncodeSmf(const Song& song);

} // namespace content::midi
