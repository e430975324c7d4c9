/*
 * Turns note names and chord charts into timed MIDI notes. Chart builds a Harmony of back-to-back
 * chord spans; Melody, Arpeggio and Bass look up the chord at a beat, Pads walks the spans, and
 * all of them, like DrumBar, write through Piece::Note. Times stay in beats until Piece converts
 * them to ticks. Melody and Arpeggio draw from the caller's Rng, so adding, removing or reordering
 * a draw changes the notes after it for the same seed.
 */
#include "content/lib/audio/Compose.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content::music {

// The letter gives semitones above C, each accidental moves the note by one, and C-1 is key 0.
// "Bb2" is 11 - 1 = 10 plus (2 + 1) * 12, so 46. The result is not limited to 0..127; Piece::Note
// drops keys outside that range.
int Key(std::string_view name) {
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note name");
    int pc = kBase[name[0] - 'A'];
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) pc += name[i++] == '#' ? 1 : -1;
    if (i >= name.size()) throw std::invalid_argument("note name without octave");
    int octave = 0;
    bool neg = name[i] == '-';
    if (neg) ++i;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') throw std::invalid_argument("bad octave");
        octave = octave * 10 + (name[i] - '0');
    }
    if (neg) octave = -octave;
    return (octave + 1) * 12 + pc;
}

std::vector<int> Keys(std::string_view names) {
    std::vector<int> keys;
    size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && names[i] == ' ') ++i;
        size_t j = i;
        while (j < names.size() && names[j] != ' ') ++j;
        if (j > i) keys.push_back(Key(names.substr(i, j - i)));
        i = j;
    }
    return keys;
}

namespace {
// In C++ -1 % 12 is -1; adding 12 and reducing again gives 11, so keys below the tonic compare
// correctly.
int Mod12(int k) { return ((k % 12) + 12) % 12; }
Scale Make(int tonic, std::vector<int> steps) { return Scale{tonic, std::move(steps)}; }
} // namespace

bool Scale::Contains(int key) const {
    int pc = Mod12(key - tonic);
    return std::find(steps.begin(), steps.end(), pc) != steps.end();
}

// Needs at least one value from 0 to 11 in `steps`, or the searches never end. In C major,
// Step(61, 1) first drops to 60 and then climbs to 62; n = 0 does just the drop.
int Scale::Step(int key, int n) const {
    while (!Contains(key)) --key;
    int dir = n > 0 ? 1 : -1;
    for (int i = 0; i != n; i += dir) {
        do key += dir;
        while (!Contains(key));
    }
    return key;
}

Scale Major(int t) { return Make(t, {0, 2, 4, 5, 7, 9, 11}); }
Scale Minor(int t) { return Make(t, {0, 2, 3, 5, 7, 8, 10}); }
Scale Dorian(int t) { return Make(t, {0, 2, 3, 5, 7, 9, 10}); }
Scale Lydian(int t) { return Make(t, {0, 2, 4, 6, 7, 9, 11}); }
Scale Phrygian(int t) { return Make(t, {0, 1, 3, 5, 7, 8, 10}); }
Scale HarmonicMinor(int t) { return Make(t, {0, 2, 3, 5, 7, 8, 11}); }

bool ChordSpan::HasPitchClass(int key) const {
    int pc = Mod12(key);
    if (Mod12(bass) == pc) return true;
    for (int v : voicing)
        if (Mod12(v) == pc) return true;
    return false;
}

// Spans must be in beat order. A beat before the first span gets the first chord, one past the end
// keeps the last, and a beat where two spans meet belongs to the later one.
const ChordSpan& Harmony::At(double beat) const {
    if (spans.empty()) throw std::logic_error("empty harmony");
    for (const ChordSpan& s : spans)
        if (beat < s.beat + s.length) return s;
    return spans.back();
}

Harmony Chart(int beatsPerBar, std::initializer_list<ChartEntry> entries, double startBeat) {
    Harmony h;
    double beat = startBeat;
    for (const ChartEntry& e : entries) {
        ChordSpan s;
        s.beat = beat;
        // Bars may be fractional: 0.5 bars of 4 beats last 2 beats.
        s.length = e.bars * beatsPerBar;
        s.bass = Key(e.bass);
        s.voicing = Keys(e.voicing);
        h.spans.push_back(s);
        beat += s.length;
    }
    return h;
}

Piece::Piece(std::string title, double bpm, int beatsPerBar) {
    m_song.title = std::move(title);
    m_song.bpm = bpm;
    m_song.beatsPerBar = beatsPerBar;
}

uint32_t Piece::Ticks(double beats) const {
    return beats <= 0 ? 0 : uint32_t(std::lround(beats * m_song.ticksPerQuarter));
}

size_t Piece::AddTrack(const std::string& name, uint8_t channel, int program, uint8_t volume, uint8_t pan,
                       uint8_t reverb, uint8_t chorus) {
    midi::Track t;
    t.name = name;
    t.channel = channel;
    t.program = program;
    t.volume = volume;
    t.pan = pan;
    t.reverb = reverb;
    t.chorus = chorus;
    m_song.tracks.push_back(std::move(t));
    return m_song.tracks.size() - 1;
}

void Piece::Note(size_t track, double beat, double length, int key, int velocity) {
    if (key < 0 || key > 127) return;
    midi::Note n;
    n.tick = Ticks(beat);
    // The length is the difference of two rounded positions, so a note ends on the very tick where
    // one starting at that beat begins. Even the shortest note lasts one tick.
    n.length = std::max<uint32_t>(1, Ticks(beat + length) - n.tick);
    n.key = uint8_t(key);
    // MIDI reads a note-on with velocity 0 as a note-off, hence the lower limit of 1.
    n.velocity = uint8_t(std::clamp(velocity, 1, 127));
    m_song.tracks[track].notes.push_back(n);
}

void Piece::Chord(size_t track, double beat, double length, const std::vector<int>& keys, int velocity) {
    for (int k : keys) Note(track, beat, length, k, velocity);
}

void Piece::Control(size_t track, double beat, uint8_t controller, uint8_t value) {
    m_song.tracks[track].controls.push_back({Ticks(beat), controller, value});
}

void Piece::Ramp(size_t track, double from, double to, uint8_t controller, int v0, int v1, double step) {
    // The tolerance keeps the last point in despite rounding: beats 0 to 1 by 0.25 with values 0
    // to 100 write 0, 25, 50, 75, 100. `step` must be above zero; equal ends write v1 once.
    for (double b = from; b <= to + 1e-9; b += step) {
        double u = to > from ? (b - from) / (to - from) : 1.0;
        Control(track, b, controller, uint8_t(std::clamp(int(std::lround(v0 + (v1 - v0) * u)), 0, 127)));
    }
}

void Piece::SetLengthBeats(double beats) { m_song.lengthTicks = Ticks(beats); }

namespace {

// The key nearest `key` (searching outwards, upwards first on ties) that `ok` accepts, within
// [low, high]; `key` itself when none does.
template <typename F>
int Nearest(int key, int low, int high, F ok) {
    // Twelve semitones cover every pitch class. If nothing fits, the key comes back clamped into
    // the range.
    for (int d = 0; d <= 12; ++d) {
        if (key + d <= high && key + d >= low && ok(key + d)) return key + d;
        if (key - d >= low && key - d <= high && ok(key - d)) return key - d;
    }
    return std::clamp(key, low, high);
}

} // namespace

void Melody(Piece& p, size_t track, Rng& rng, const Scale& scale, const Harmony& h, double from, double to,
            const MelodyStyle& st) {
    if (st.rhythms.empty()) return;
    const int bpb = p.BeatsPerBar();
    const int mid = (st.low + st.high) / 2;
    int cur = Nearest(mid, st.low, st.high, [&](int k) { return h.At(from).HasPitchClass(k) && scale.Contains(k); });
    int barIndex = 0;
    for (double bar = from; bar < to - 1e-9; bar += bpb, ++barIndex) {
        const std::vector<double>& rhythm = st.rhythms[rng.Below(uint32_t(st.rhythms.size()))];
        int lastNote = -1;
        for (size_t i = 0; i < rhythm.size(); ++i)
            if (rhythm[i] > 0) lastNote = int(i);
        // Bars count from `from`: with phraseBars 4, bars 3 and 7 (the first being 0) end a
        // phrase. phraseBars must not be zero.
        const bool phraseEnd = (barIndex + 1) % st.phraseBars == 0;
        double beat = bar;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            double len = rhythm[i];
            if (len < 0) {
                beat += -len;
                continue;
            }
            if (beat >= to - 1e-9) break;
            const ChordSpan& chord = h.At(beat);
            double inBar = beat - bar;
            // Strong beats are the even whole beats of the bar, 0 and 2 in four-four; the
            // tolerance absorbs the rounding of summed lengths such as thirds.
            bool strong = std::fabs(inBar - std::round(inBar)) < 1e-6 && int(std::lround(inBar)) % 2 == 0;
            int next;
            if (phraseEnd && int(i) == lastNote) {
                // Close the phrase on the chord's root or third.
                int root = chord.bass;
                // The bass note stands for the root, so intervals of 0, 3 or 4 semitones accept
                // the root, a minor third or a major third.
                next = Nearest(cur, st.low, st.high, [&](int k) {
                    int iv = Mod12(k - root);
                    return chord.HasPitchClass(k) && (iv == 0 || iv == 3 || iv == 4);
                });
            } else {
                double r = rng.Uniform();
                // One draw picks the move: 60% a single step, 24% two and 12% three, split evenly
                // up and down, and 4% repeat the note.
                int step = r < 0.3 ? 1 : r < 0.6 ? -1 : r < 0.72 ? 2 : r < 0.84 ? -2 : r < 0.9 ? 3 : r < 0.96 ? -3 : 0;
                // Drift back towards the middle of the range.
                if (cur > mid + 7 && step > 0) step = -step;
                if (cur < mid - 7 && step < 0) step = -step;
                next = step == 0 ? cur : scale.Step(cur, step);
                // A move that leaves the range is taken the other way from `cur`. The chord snap
                // comes after it, so a strong beat may land on a chord tone outside the scale.
                if (next > st.high || next < st.low) next = scale.Step(cur, next > st.high ? -std::abs(step) : std::abs(step));
                if (strong) next = Nearest(next, st.low, st.high, [&](int k) { return chord.HasPitchClass(k); });
            }
            next = std::clamp(next, st.low, st.high);
            int vel = st.velocity + (strong ? 8 : 0) + rng.Int(-6, 6);
            p.Note(track, beat, len * st.legato, next, vel);
            cur = next;
            beat += len;
        }
    }
}

void Arpeggio(Piece& p, size_t track, Rng& rng, const Harmony& h, double from, double to, double step,
              const std::vector<int>& pattern, double length, int velocity, double restChance) {
    if (pattern.empty()) return;
    size_t k = 0;
    for (double b = from; b < to - 1e-9; b += step, ++k) {
        const ChordSpan& c = h.At(b);
        std::vector<int> tones = c.voicing;
        std::sort(tones.begin(), tones.end());
        if (tones.empty()) continue;
        // The tones are sorted, so index 0 is the lowest. With three tones, index 4 gives 4 % 3 =
        // 1 and 4 / 3 = 1: the second tone, an octave up. Indices must not be negative.
        int idx = pattern[k % pattern.size()];
        int n = int(tones.size());
        int key = tones[size_t(idx % n)] + 12 * (idx / n);
        // A rest still advances k, so the pattern keeps its place in time.
        if (rng.Chance(restChance)) continue;
        double inBeat = b - std::floor(b + 1e-9);
        int vel = velocity + (inBeat < 1e-6 ? 6 : 0) + rng.Int(-5, 5);
        p.Note(track, b, length, key, vel);
    }
}

void Pads(Piece& p, size_t track, const Harmony& h, double from, double to, int velocity, int octaveShift) {
    for (const ChordSpan& s : h.spans) {
        // Each span is clipped to the requested range: a chord on beats 4 to 8 with `from` = 6
        // starts at 6 and lasts 2 beats.
        double a = std::max(from, s.beat), b = std::min(to, s.beat + s.length);
        if (b <= a) continue;
        for (int k : s.voicing) p.Note(track, a, b - a, k + 12 * octaveShift, velocity);
    }
}

void Bass(Piece& p, size_t track, const Harmony& h, double from, double to, const std::vector<BassHit>& pattern) {
    const int bpb = p.BeatsPerBar();
    for (double bar = from; bar < to - 1e-9; bar += bpb) {
        for (const BassHit& hit : pattern) {
            double b = bar + hit.beat;
            // Skips instead of stopping, since the hits of a pattern need not be in beat order.
            if (b >= to - 1e-9) continue;
            const ChordSpan& c = h.At(b);
            p.Note(track, b, hit.length, c.bass + hit.interval, hit.velocity);
        }
    }
}

void DrumBar(Piece& p, size_t track, double barBeat, std::string_view pattern, int key, int velocity) {
    // Steps past the sixteenth are ignored. A soft hit at velocity 100 plays at 60.
    for (size_t i = 0; i < pattern.size() && i < 16; ++i) {
        char c = pattern[i];
        if (c == 'x') p.Note(track, barBeat + i * 0.25, 0.2, key, velocity);
        else if (c == 'o') p.Note(track, barBeat + i * 0.25, 0.2, key, velocity * 3 / 5);
    }
}

} // namespace content::music
