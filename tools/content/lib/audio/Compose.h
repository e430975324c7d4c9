// Helpers for writing the music segments in code: note names, scales, chord charts, and small
// generative parts (melodies, arpeggios, drum bars) driven by a piece's own random stream.
#pragma once

#include "content/lib/Rng.h"
#include "content/lib/audio/Smf.h"

#include <string>
#include <string_view>
#include <vector>

namespace content::music {

// "C4" = 60; sharps '#', flats 'b': "F#3", "Bb2".
int Key(std::string_view name);
// Space-separated note names.
std::vector<int> Keys(std::string_view names);

struct Scale {
    int tonic = 60;
    std::vector<int> steps; // semitones above the tonic within one octave
    bool Contains(int key) const;
    // The key n scale steps above (n > 0) or below (n < 0) `key`; a key outside the scale
    // first moves to the scale tone below it.
    int Step(int key, int n) const;
};

Scale Major(int tonic);
Scale Minor(int tonic);      // natural
Scale Dorian(int tonic);
Scale Lydian(int tonic);
Scale Phrygian(int tonic);
Scale HarmonicMinor(int tonic);

struct ChordSpan {
    double beat = 0, length = 4;
    int bass = 36;
    std::vector<int> voicing; // the chord's upper notes
    bool HasPitchClass(int key) const;
};

struct Harmony {
    std::vector<ChordSpan> spans;
    const ChordSpan& At(double beat) const;
    double End() const { return spans.empty() ? 0 : spans.back().beat + spans.back().length; }
};

// A chart: for each entry, how many bars, then the bass note and the voicing by name.
struct ChartEntry {
    double bars;
    const char* bass;
    const char* voicing;
};
Harmony Chart(int beatsPerBar, std::initializer_list<ChartEntry> entries, double startBeat = 0);

class Piece {
public:
    Piece(std::string title, double bpm, int beatsPerBar = 4);

    midi::Song& Song() { return m_song; }
    int BeatsPerBar() const { return m_song.beatsPerBar; }
    uint32_t Ticks(double beats) const;

    // Returns the track's index (tracks may move while more are added).
    size_t AddTrack(const std::string& name, uint8_t channel, int program, uint8_t volume, uint8_t pan,
                    uint8_t reverb, uint8_t chorus = 0);
    midi::Track& Track(size_t i) { return m_song.tracks[i]; }

    void Note(size_t track, double beat, double length, int key, int velocity);
    void Chord(size_t track, double beat, double length, const std::vector<int>& keys, int velocity);
    void Control(size_t track, double beat, uint8_t controller, uint8_t value);
    // A smooth controller ramp (e.g. volume fades) in steps of `step` beats.
    void Ramp(size_t track, double from, double to, uint8_t controller, int v0, int v1, double step = 0.25);

    void SetLengthBeats(double beats);
    void SetLoop(bool loop) { m_song.loop = loop; }

private:
    midi::Song m_song;
};

// A melody over the harmony from `from` to `to` (beats). Each bar takes one of the rhythm
// patterns (lengths in beats; negative lengths are rests). Pitches walk the scale by small
// steps, land on chord tones on strong beats and end each phrase on the chord's root or third.
struct MelodyStyle {
    std::vector<std::vector<double>> rhythms;
    int low = 60, high = 84;
    int velocity = 80;
    int phraseBars = 4;
    double legato = 0.95; // sounding fraction of each note's length
};
void Melody(Piece& p, size_t track, Rng& rng, const Scale& scale, const Harmony& h, double from, double to,
            const MelodyStyle& style);

// Broken chords: every `step` beats the next index of `pattern` into the chord's tones (the
// voicing, then the voicing an octave up, ...), sounding `length` beats; `restChance` leaves
// notes out.
void Arpeggio(Piece& p, size_t track, Rng& rng, const Harmony& h, double from, double to, double step,
              const std::vector<int>& pattern, double length, int velocity, double restChance = 0.0);

// Sustained chords of the harmony (its voicing) from `from` to `to`.
void Pads(Piece& p, size_t track, const Harmony& h, double from, double to, int velocity, int octaveShift = 0);
// Bass notes on the chord roots: `pattern` of (beat offset in the bar, length, interval above
// the bass in semitones) repeated every bar.
struct BassHit {
    double beat, length;
    int interval;
    int velocity;
};
void Bass(Piece& p, size_t track, const Harmony& h, double from, double to, const std::vector<BassHit>& pattern);

// One drum voice over a bar starting at `barBeat`: a 16-step pattern ('x' hit, 'o' soft hit,
// '.' nothing), each step a sixteenth note.
void DrumBar(Piece& p, size_t track, double barBeat, std::string_view pattern, int key, int velocity);

} // namespace content::music
