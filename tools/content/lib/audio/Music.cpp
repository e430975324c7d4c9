// The fourteen segments. Calm pieces for diving (pads, mallets, slow arpeggios), two driving
// fight cues that repeat, short stings for a fight won, lost or taken by a shark, music for the
// pier, the menus and the collection, and a silent segment that spaces the dive's pieces.
#include "content/lib/audio/Music.h"

#include "content/lib/Content.h"
#include "content/lib/audio/Compose.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace music;

// General MIDI programs (numbered from 0) and drum keys.
enum Program {
    // Printed General MIDI lists count from 1, so each value here is one less than the listed
    // number: the marimba is 13 in such a list and 12 here.
    kPiano = 0, kEPiano = 4, kCelesta = 8, kGlockenspiel = 9, kVibes = 11, kMarimba = 12,
    kAcousticBass = 32, kFingerBass = 33, kFretless = 35, kSynthBass1 = 38, kSynthBass2 = 39,
    kContrabass = 43, kTremolo = 44, kPizzicato = 45, kHarp = 46, kTimpani = 47,
    kStrings = 48, kSlowStrings = 49, kTrumpet = 56, kTrombone = 57, kHorn = 60, kBrass = 61,
    kFlute = 73, kSawLead = 81, kWarmPad = 89, kChoirPad = 91, kBowedPad = 92, kHaloPad = 94,
    kKalimba = 108,
};
// On the drum channel a key picks an instrument instead of a pitch, so these values go where other
// tracks pass a note. The drum tracks therefore give 0 as their program.
enum Drum {
    kKick = 36, kSideStick = 37, kSnare = 38, kClap = 39, kLowTom = 41, kClosedHat = 42, kMidTom = 45,
    kOpenHat = 46, kHighTom = 50, kFloorTom = 43, kCrash = 49, kRide = 51, kTambourine = 54, kCabasa = 69,
    kShaker = 70,
};
// Program, volume and controllers belong to a MIDI channel, so within a piece each track has a
// channel of its own. Pitched tracks count up from 0 and go no higher than 5, while percussion
// goes here.
constexpr uint8_t D = midi::kDrumChannel;

// Signs aside, the values in each row of these three tables add up to 4 beats, one bar of the
// charts below: 1.5 + 0.5 + 2, or 1 + 1 + 2 for {-1, 1, 2}. Keep that sum when adding a row.
const std::vector<std::vector<double>> kSlowRhythms = {
    {2, 2}, {3, 1}, {4}, {-1, 1, 2}, {2, -2}, {1.5, 0.5, 2}, {-2, 2}, {1, 1, 2},
};
const std::vector<std::vector<double>> kMediumRhythms = {
    {1, 0.5, 0.5, 1, 1}, {1.5, 0.5, 2}, {0.5, 0.5, 1, 2}, {1, 1, 1, 1}, {-0.5, 0.5, 1, 0.5, 0.5, 1}, {2, 1, 1},
};
const std::vector<std::vector<double>> kFastRhythms = {
    {0.5, 0.5, 0.5, 0.5, 1, 1}, {1, 0.5, 0.5, 2}, {0.5, 0.5, 1, 0.5, 0.5, 1}, {1.5, 0.5, 1, 1}, {1, 1, 0.5, 0.5, 1},
};

// Ends the piece. `loudness` scales every velocity and channel volume, to balance the calm
// pieces (few, soft notes) against the fight cues.
midi::Song Finish(Piece& p, double beats, bool loop, double loudness = 1.0) {
    // The length is given explicitly, so it can run past the last note. Most pieces that play once
    // leave room for the sound to die away, while the looping ones pass the exact end of their
    // chart, since extra beats would open a gap at each repeat.
    p.SetLengthBeats(beats);
    p.SetLoop(loop);
    // Rounds, then holds the result within 1 to 127. A MIDI note-on with velocity 0 means
    // note-off, so the lower bound keeps a soft note from vanishing; the upper one is the largest
    // data byte. With loudness 1.14 a value of 82 becomes 93; with 1.32 a value of 100 would be
    // 132 and is held at 127.
    auto scale = [&](int v) { return uint8_t(std::clamp(int(std::lround(v * loudness)), 1, 127)); };
    // Scales the notes in place, so this must run once, after the last note has been added: a
    // second call would scale everything again, and later notes would miss the scaling.
    for (midi::Track& t : p.Song().tracks) {
        t.volume = scale(t.volume);
        for (midi::Note& n : t.notes) n.velocity = scale(n.velocity);
    }
    return p.Song();
}

// ---- Dive pieces -------------------------------------------------------------------------

midi::Song Segment1(Rng& rng) {
    // D dorian, warm pad and marimba, a vibraphone line in the middle.
    Piece p("Segment1", 70);
    // Twelve entries of two 4-beat bars make 96 beats, with a chord change every 8. The beat
    // numbers written out below (8, 32, 48, 80) fall on those changes, so altering an entry's
    // length means moving them too.
    Harmony h = Chart(4, {
        {2, "D2", "A3 C4 E4 F4"}, {2, "G1", "B3 E4 F4 A4"}, {2, "F2", "A3 C4 E4 G4"}, {2, "A1", "G3 C4 E4 A4"},
        {2, "D2", "A3 C4 E4 F4"}, {2, "G1", "B3 E4 F4 A4"}, {2, "F2", "A3 C4 E4 G4"}, {2, "C2", "G3 B3 E4 G4"},
        {2, "D2", "A3 C4 E4 F4"}, {2, "G1", "B3 E4 F4 A4"}, {2, "F2", "A3 C4 E4 G4"}, {2, "D2", "A3 D4 E4 F4"},
    });
    const double end = h.End();
    size_t pad = p.AddTrack("Pad", 0, kWarmPad, 82, 64, 100, 40);
    size_t bass = p.AddTrack("Bass", 1, kFretless, 88, 60, 70);
    size_t mar = p.AddTrack("Marimba", 2, kMarimba, 78, 40, 90);
    size_t vib = p.AddTrack("Vibes", 3, kVibes, 80, 88, 110, 30);
    size_t halo = p.AddTrack("Halo", 4, kHaloPad, 55, 70, 110);
    Pads(p, pad, h, 0, end, 58);
    // Each row holds an offset from the start of the chord, a length, semitones above the chord's
    // bass and a velocity. The root sounds at once, and a softer fifth (7 semitones) comes at beat
    // 6 to lead into the next chord.
    Bass(p, bass, h, 0, end, {{0, 3.5, 0, 72}, {6, 1.8, 7, 62}});
    // Sixteen half-beat steps take 8 beats, exactly one chord. The indexes climb to 6 though the
    // voicings have four notes, so the figure relies on Arpeggio accepting indexes beyond the
    // voicing. It waits for the second chord and stops 4 beats early, leaving pad and bass to open
    // and close the piece.
    Arpeggio(p, mar, rng, h, 8, end - 4, 0.5, {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, 5, 6, 5, 4, 2}, 0.45, 62, 0.22);
    MelodyStyle mel{kSlowRhythms, 62, 79, 72, 4, 0.9};
    // Arpeggio and Melody are handed the same generator one after the other, so swapping these
    // calls, or putting another draw between them, changes the notes of the piece.
    Melody(p, vib, rng, Dorian(Key("D4")), h, 32, 80, mel);
    // An open fifth on D, held from beat 48 to 80, so it enters midway through the melody and
    // stops with it.
    p.Chord(halo, 48, 32, Keys("D5 A5"), 50);
    // Controller 7 is channel volume. The fade starts 8 beats before the chart ends and runs on to
    // the very end of the piece, 2 beats later.
    p.Ramp(pad, end - 8, end + 2, 7, 82, 30);
    return Finish(p, end + 2, false, 1.14);
}

midi::Song LowLevel2(Rng& rng) {
    // A aeolian at a slow walk: bowed pad, vibraphone broken chords, a flute far off.
    Piece p("low level 2", 64);
    // Ten chords of 8 beats make 80 beats. The flute enters with the fourth chord at 24 and leaves
    // at 72, and the choir sits inside that stretch, from 32 to 64, so the texture thickens and
    // thins in steps.
    Harmony h = Chart(4, {
        {2, "A1", "G3 B3 C4 E4"}, {2, "F1", "A3 B3 C4 E4"}, {2, "D2", "F3 A3 C4 E4"}, {2, "E2", "G3 B3 D4 E4"},
        {2, "A1", "G3 B3 C4 E4"}, {2, "F1", "A3 B3 C4 E4"}, {2, "D2", "F3 A3 C4 E4"}, {2, "E2", "G3 B3 D4 E4"},
        {2, "F1", "A3 C4 E4 G4"}, {2, "A1", "E3 A3 C4 E4"},
    });
    const double end = h.End();
    size_t pad = p.AddTrack("Pad", 0, kBowedPad, 80, 64, 100);
    size_t bass = p.AddTrack("Bass", 1, kFretless, 85, 60, 70);
    size_t vib = p.AddTrack("Vibes", 2, kVibes, 76, 44, 100, 30);
    size_t flute = p.AddTrack("Flute", 3, kFlute, 70, 84, 110);
    size_t choir = p.AddTrack("Choir", 4, kChoirPad, 50, 64, 110);
    Pads(p, pad, h, 0, end, 56);
    Bass(p, bass, h, 0, end, {{0, 7.5, 0, 70}});
    // Six steps of one beat do not divide an 8-beat chord evenly, unlike the figures that fill a
    // chord exactly. Each note lasts 1.6 beats against a step of 1, so neighbours overlap and ring
    // together.
    Arpeggio(p, vib, rng, h, 0, end - 2, 1.0, {0, 2, 3, 5, 4, 2}, 1.6, 58, 0.15);
    MelodyStyle mel{kSlowRhythms, 67, 84, 66, 4, 0.92};
    Melody(p, flute, rng, Minor(Key("A4")), h, 24, 72, mel);
    Pads(p, choir, h, 32, 64, 44, 1);
    p.Ramp(pad, end - 6, end + 2, 7, 80, 30);
    return Finish(p, end + 2, false, 1.26);
}

midi::Song LowLevel3(Rng& rng) {
    // E lydian, brighter: harp arpeggios and a kalimba tune over a halo pad.
    Piece p("low level 3", 76);
    // The bass stays on E through the first four chords while the harmony above alternates. The F
    // sharp major triad over that E brings in A sharp, the raised fourth that makes the mode
    // lydian.
    Harmony h = Chart(4, {
        {2, "E2", "G#3 B3 D#4 F#4"}, {2, "E2", "F#3 A#3 C#4 F#4"}, {2, "E2", "G#3 B3 D#4 F#4"},
        {2, "E2", "F#3 A#3 C#4 F#4"}, {2, "C#2", "E3 G#3 B3 E4"}, {2, "A1", "E3 G#3 C#4 E4"},
        {2, "B1", "E3 F#3 B3 E4"}, {2, "E2", "G#3 B3 D#4 F#4"}, {2, "E2", "F#3 A#3 C#4 F#4"},
        {2, "C#2", "E3 G#3 B3 E4"}, {2, "A1", "E3 G#3 C#4 E4"}, {2, "E2", "G#3 B3 E4 G#4"},
    });
    const double end = h.End();
    size_t pad = p.AddTrack("Pad", 0, kHaloPad, 78, 64, 100, 40);
    size_t bass = p.AddTrack("Bass", 1, kAcousticBass, 84, 58, 60);
    size_t harp = p.AddTrack("Harp", 2, kHarp, 80, 44, 90);
    size_t kal = p.AddTrack("Kalimba", 3, kKalimba, 84, 86, 100);
    Pads(p, pad, h, 0, end, 56);
    Bass(p, bass, h, 0, end, {{0, 3.5, 0, 72}, {4, 1.8, 7, 60}, {6, 1.8, 12, 56}});
    Arpeggio(p, harp, rng, h, 0, end - 4, 0.5, {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1}, 0.9, 56, 0.1);
    MelodyStyle mel{kMediumRhythms, 64, 83, 76, 4, 0.85};
    Melody(p, kal, rng, Lydian(Key("E4")), h, 16, 40, mel);
    // The generator has moved on since the first call, so this is a new tune and not a repeat. The
    // two stretches, 16 to 40 and 56 to 88, leave two chords between them for the harp alone over
    // pad and bass.
    Melody(p, kal, rng, Lydian(Key("E4")), h, 56, 88, mel);
    p.Ramp(pad, end - 6, end + 2, 7, 78, 30);
    return Finish(p, end + 2, false, 1.21);
}

// ---- Fight cues (repeat until the fight ends) ----------------------------------------------

midi::Song Intense1(Rng& rng) {
    // D minor at 138: drums, a pumping synth bass, string ostinato, brass stabs, horns above.
    Piece p("intense 1", 138);
    // Sixteen one-bar chords make 64 beats, and the two loops over 16 bars below depend on that
    // count. The chart closes on two bars of A with its C sharp, the dominant, which pulls back to
    // the D minor of bar one when the cue repeats.
    Harmony h = Chart(4, {
        {1, "D2", "D4 F4 A4"}, {1, "A#1", "D4 F4 A#4"}, {1, "C2", "E4 G4 C5"}, {1, "A1", "C#4 E4 A4"},
        {1, "D2", "D4 F4 A4"}, {1, "A#1", "D4 F4 A#4"}, {1, "C2", "E4 G4 C5"}, {1, "A1", "C#4 E4 A4"},
        {1, "D2", "D4 F4 A4"}, {1, "A#1", "D4 F4 A#4"}, {1, "C2", "E4 G4 C5"}, {1, "A1", "C#4 E4 A4"},
        {1, "G1", "D4 G4 A#4"}, {1, "A#1", "D4 F4 A#4"}, {1, "A1", "C#4 E4 A4"}, {1, "A1", "C#4 G4 A4"},
    });
    const double end = h.End();
    size_t drums = p.AddTrack("Drums", D, 0, 100, 64, 30);
    size_t bass = p.AddTrack("Bass", 1, kSynthBass1, 96, 64, 20);
    size_t str = p.AddTrack("Strings", 2, kStrings, 86, 40, 60);
    size_t brass = p.AddTrack("Brass", 3, kBrass, 90, 80, 60);
    size_t horn = p.AddTrack("Horns", 4, kHorn, 92, 70, 70);
    size_t timp = p.AddTrack("Timpani", 5, kTimpani, 96, 64, 60);
    for (int bar = 0; bar < 16; ++bar) {
        double b = bar * 4.0;
        // A pattern has 16 characters, one for each sixteenth of the bar, so index 4 is the second
        // beat and index 12 the fourth. The kick here falls on beats 0, 1.5 and 2 counted from 0.
        DrumBar(p, drums, b, "x.....x.x.......", kKick, 110);
        DrumBar(p, drums, b, "....x.......x..o", kSnare, 100);
        // In the last bar of every four the hats stop after step 11, clearing the final beat for
        // the tom fill below. The high tom takes steps 12 to 15 and the floor tom doubles the last
        // two; the crash then marks the next bar.
        DrumBar(p, drums, b, bar % 4 == 3 ? "xoxoxoxoxoxo...." : "x.o.x.o.x.o.x.o.", kClosedHat, 80);
        if (bar % 4 == 0) DrumBar(p, drums, b, "x...............", kCrash, 100);
        if (bar % 4 == 3) DrumBar(p, drums, b, "............xxxx", kHighTom, 100);
        if (bar % 4 == 3) DrumBar(p, drums, b, "..............xx", kFloorTom, 105);
        // The chart's bass notes are raised an octave for the timpani, so the drum follows the
        // harmony without doubling the synth bass at its own pitch.
        p.Note(timp, b, 1.0, h.At(b).bass + 12, 100);
    }
    // Eighth notes of 0.4 beats leave a gap of 0.1 before the next, which gives the pumping feel.
    // The octave leaps land with the snare on the second and fourth beats, and the fifth at 3.5
    // leads into the next bar.
    Bass(p, bass, h, 0, end, {{0, 0.4, 0, 110}, {0.5, 0.4, 0, 90}, {1, 0.4, 12, 100}, {1.5, 0.4, 0, 90},
                              {2, 0.4, 0, 105}, {2.5, 0.4, 0, 90}, {3, 0.4, 12, 100}, {3.5, 0.4, 7, 95}});
    Arpeggio(p, str, rng, h, 0, end, 0.5, {0, 1, 2, 1, 0, 1, 2, 3}, 0.3, 84);
    for (int bar = 0; bar < 16; ++bar) {
        const ChordSpan& c = h.At(bar * 4.0);
        p.Chord(brass, bar * 4.0, 0.9, c.voicing, 100);
        p.Chord(brass, bar * 4.0 + 2.5, 0.4, c.voicing, 88);
    }
    MelodyStyle mel{kFastRhythms, 62, 81, 96, 4, 0.9};
    // The harmonic minor scale has the C sharp of the A chords, where natural minor would put a C
    // against it. The horns wait for the second half, so each repeat starts with the rhythm
    // section and builds again.
    Melody(p, horn, rng, HarmonicMinor(Key("D4")), h, 32, 64, mel);
    return Finish(p, end, true);
}

midi::Song Intense2(Rng& rng) {
    // E phrygian at 150: toms, a galloping bass, pizzicato sixteenths, a saw lead.
    Piece p("intense 2", 150);
    Harmony h = Chart(4, {
        {1, "E2", "E4 G4 B4"}, {1, "F2", "F4 A4 C5"}, {1, "E2", "E4 G4 B4"}, {1, "D2", "D4 F4 A4"},
        {1, "E2", "E4 G4 B4"}, {1, "F2", "F4 A4 C5"}, {1, "G2", "D4 G4 B4"}, {1, "F2", "F4 A4 C5"},
        {1, "E2", "E4 G4 B4"}, {1, "F2", "F4 A4 C5"}, {1, "E2", "E4 G4 B4"}, {1, "D2", "D4 F4 A4"},
        {1, "C2", "E4 G4 C5"}, {1, "D2", "D4 F4 A4"}, {1, "F2", "F4 A4 C5"}, {1, "E2", "E4 G#4 B4"},
    });
    const double end = h.End();
    size_t drums = p.AddTrack("Drums", D, 0, 100, 64, 40);
    size_t bass = p.AddTrack("Bass", 1, kSynthBass2, 94, 64, 20);
    size_t pizz = p.AddTrack("Pizzicato", 2, kPizzicato, 86, 44, 60);
    size_t str = p.AddTrack("Strings", 3, kStrings, 74, 84, 70);
    size_t lead = p.AddTrack("Lead", 4, kSawLead, 72, 64, 60, 40);
    size_t timp = p.AddTrack("Timpani", 5, kTimpani, 96, 64, 60);
    // As in the other fight cue, the bar count must match the chart: sixteen one-bar chords. The
    // timpani strike on every second bar, at the pitch of the chart's bass.
    for (int bar = 0; bar < 16; ++bar) {
        double b = bar * 4.0;
        DrumBar(p, drums, b, "x.......x.x.....", kKick, 110);
        DrumBar(p, drums, b, "x..x..x.x.x...x.", kLowTom, 100);
        DrumBar(p, drums, b, "....x.......x...", kSnare, 96);
        DrumBar(p, drums, b, "oooooooooooooooo", kClosedHat, 70);
        if (bar % 4 == 0) DrumBar(p, drums, b, "x...............", kCrash, 100);
        if (bar % 2 == 0) p.Note(timp, b, 1.0, h.At(b).bass, 105);
    }
    // The gallop is one eighth and two sixteenths per beat: offsets 0, 0.5 and 0.75, with lengths
    // 0.4, 0.2 and 0.2. The third beat opens an octave up, and the fifth at 3.5 breaks up the
    // repeated root.
    Bass(p, bass, h, 0, end, {{0, 0.4, 0, 110}, {0.5, 0.2, 0, 85}, {0.75, 0.2, 0, 85}, {1, 0.4, 0, 100},
                              {1.5, 0.2, 0, 85}, {1.75, 0.2, 0, 85}, {2, 0.4, 12, 105}, {2.5, 0.2, 0, 85},
                              {2.75, 0.2, 0, 85}, {3, 0.4, 0, 100}, {3.5, 0.2, 7, 85}, {3.75, 0.2, 0, 85}});
    // Six sixteenths last 1.5 beats, so the figure's accents shift against the 4-beat bar. Notes
    // of 0.2 in steps of 0.25 stay detached.
    Arpeggio(p, pizz, rng, h, 0, end, 0.25, {0, 1, 2, 3, 2, 1}, 0.2, 80);
    Pads(p, str, h, 0, end, 64, 1);
    MelodyStyle mel{kFastRhythms, 64, 83, 92, 4, 0.85};
    // The lead plays the second and fourth groups of four bars and rests in the first and third,
    // so the loop alternates with and without a tune, also across the repeat.
    Melody(p, lead, rng, Phrygian(Key("E4")), h, 16, 32, mel);
    Melody(p, lead, rng, Phrygian(Key("E4")), h, 48, 64, mel);
    return Finish(p, end, true);
}

// ---- Stings ----------------------------------------------------------------------------

midi::Song FightEndWin(Rng& rng) {
    // A fanfare: rising trumpet arpeggio onto a held C major chord, a string run, timpani.
    Piece p("fight end win", 126);
    size_t tpt = p.AddTrack("Trumpet", 0, kTrumpet, 100, 64, 60);
    size_t brass = p.AddTrack("Brass", 1, kBrass, 90, 80, 60);
    size_t str = p.AddTrack("Strings", 2, kStrings, 88, 44, 70);
    size_t bass = p.AddTrack("Bass", 3, kContrabass, 90, 64, 50);
    size_t timp = p.AddTrack("Timpani", 4, kTimpani, 100, 64, 60);
    size_t drums = p.AddTrack("Cymbal", D, 0, 90, 64, 60);
    const std::vector<int> rise = Keys("G4 C5 E5 G5");
    // Four half-beat notes fill beats 0 to 2, with velocities 96, 100, 104 and 108. The held C6 at
    // beat 2 carries on the rise with 112.
    for (size_t i = 0; i < rise.size(); ++i) p.Note(tpt, i * 0.5, 0.45, rise[i], 96 + int(i) * 4);
    p.Note(tpt, 2, 6, Key("C6"), 112);
    std::vector<int> run = Keys("C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5 A5 B5 C6 D6");
    // Sixteen steps of 0.125 beats also take exactly 2 beats, so the run reaches the chord
    // together with the trumpet. Its last note, D6 at 1.875, overshoots by a step and falls to the
    // chord's top note, C6.
    for (size_t i = 0; i < run.size(); ++i) p.Note(str, i * 0.125, 0.12, run[i], 70 + int(i) * 2);
    p.Chord(str, 2, 6, Keys("C4 G4 E5 C6"), 96);
    p.Chord(brass, 2, 6, Keys("C4 E4 G4 C5"), 104);
    p.Note(bass, 2, 6, Key("C2"), 100);
    p.Note(timp, 0, 1, Key("G2"), 100);
    p.Note(timp, 2, 2, Key("C2"), 120);
    p.Note(drums, 2, 4, kCrash, 110);
    return Finish(p, 10, false);
}

midi::Song FightEndFail(Rng& rng) {
    // The fish is gone: a horn line sinking to D minor over darkening strings.
    Piece p("fight end fail", 84);
    size_t horn = p.AddTrack("Horn", 0, kHorn, 96, 64, 80);
    size_t str = p.AddTrack("Strings", 1, kSlowStrings, 88, 50, 90);
    size_t low = p.AddTrack("Piano", 2, kPiano, 86, 64, 80);
    size_t timp = p.AddTrack("Timpani", 3, kTimpani, 90, 64, 70);
    const std::vector<int> line = Keys("A4 G4 F4 E4");
    for (size_t i = 0; i < line.size(); ++i) p.Note(horn, double(i), 0.95, line[i], 90 - int(i) * 4);
    p.Note(horn, 4, 5.5, Key("D4"), 80);
    p.Chord(str, 0, 2, Keys("A#2 F3 D4"), 76);
    p.Chord(str, 2, 2, Keys("G2 A#3 E4"), 72);
    p.Chord(str, 4, 6, Keys("D2 A3 D4 F4"), 70);
    p.Ramp(str, 6, 10, 7, 88, 20);
    p.Chord(low, 4, 5, Keys("D1 D2"), 90);
    // A roll in sixteenths from beat 2 to 4, swelling from velocity 50 to 92, which the stroke at
    // beat 4 tops with 100 as the D minor chord arrives.
    for (int i = 0; i < 8; ++i) p.Note(timp, 2 + i * 0.25, 0.2, Key("A1"), 50 + i * 6);
    p.Note(timp, 4, 2, Key("D2"), 100);
    return Finish(p, 10, false);
}

midi::Song FightEndShark(Rng& rng) {
    // A shark took it: low tremolo strings creeping on two notes a semitone apart, faster and
    // faster, then a brass cluster and a dissonance that hangs.
    Piece p("fight end shark", 66);
    size_t low = p.AddTrack("Low strings", 0, kTremolo, 100, 56, 70);
    size_t bass = p.AddTrack("Contrabass", 1, kContrabass, 96, 64, 60);
    size_t brass = p.AddTrack("Trombones", 2, kTrombone, 96, 70, 70);
    size_t high = p.AddTrack("High strings", 3, kSlowStrings, 80, 80, 100);
    size_t timp = p.AddTrack("Timpani", 4, kTimpani, 100, 64, 70);
    size_t drums = p.AddTrack("Drums", D, 0, 96, 64, 70);
    double b = 0;
    double gap = 1.0;
    bool upper = false;
    // The gaps shrink as 1, 0.82, 0.67, 0.55 and so on, reaching the 0.25 floor at the eighth
    // note, near beat 4.17. The last note starts near 7.42 with velocity 114, and b leaves the
    // loop at about 7.67, so a short breath of silence comes before the hit at beat 8.
    while (b < 7.5) {
        int key = upper ? Key("F2") : Key("E2");
        p.Note(low, b, gap * 0.9, key, 70 + int(b * 6));
        p.Note(bass, b, gap * 0.9, key - 12, 70 + int(b * 6));
        upper = !upper;
        b += gap;
        // The floor also makes the loop end. Shrinking by 0.82 without it, the gaps would add up
        // to at most 1 / 0.18, about 5.6 beats, and b would never reach 7.5.
        gap = std::max(0.25, gap * 0.82);
    }
    // The cluster packs a semitone (E to F) and a tritone (E to A sharp) into the low brass; the
    // high strings add another semitone, B to C, far above.
    p.Chord(brass, 8, 4, Keys("E2 F2 A#2 E3"), 110);
    p.Note(timp, 8, 2, Key("E2"), 124);
    p.Note(drums, 8, 2, kKick, 120);
    p.Note(drums, 8, 3, kCrash, 100);
    p.Chord(high, 8, 4, Keys("B5 C6"), 70);
    p.Chord(low, 8, 4, Keys("E2 A#2"), 96);
    // Both fades start from their track's own volume, 96 and 80, so there is no jump at beat 9.
    // They finish at beat 12, where the chords and the piece end.
    p.Ramp(brass, 9, 12, 7, 96, 20);
    p.Ramp(high, 9, 12, 7, 80, 10);
    return Finish(p, 12, false);
}

// ---- Pier, menus, collection -------------------------------------------------------------

midi::Song YouWin(Rng& rng) {
    // The pier: G major at 116, marimba tune, strings, a light band; glockenspiel at the close.
    Piece p("you win", 116);
    // Eleven one-bar chords and a final one of two bars give 52 beats. The close therefore starts
    // at end - 8, beat 44, which is also where the 11-bar drum loop below stops.
    Harmony h = Chart(4, {
        {1, "G2", "D4 G4 B4"}, {1, "D2", "D4 F#4 A4"}, {1, "E2", "E4 G4 B4"}, {1, "C2", "E4 G4 C5"},
        {1, "G2", "D4 G4 B4"}, {1, "D2", "D4 F#4 A4"}, {1, "C2", "E4 G4 C5"}, {1, "D2", "D4 F#4 A4"},
        {1, "E2", "E4 G4 B4"}, {1, "C2", "E4 G4 C5"}, {1, "D2", "D4 F#4 A4"}, {2, "G2", "D4 G4 B4"},
    });
    const double end = h.End();
    size_t mar = p.AddTrack("Marimba", 0, kMarimba, 96, 52, 70);
    size_t str = p.AddTrack("Strings", 1, kStrings, 72, 76, 80);
    size_t bass = p.AddTrack("Bass", 2, kFingerBass, 90, 64, 40);
    size_t glock = p.AddTrack("Glockenspiel", 3, kGlockenspiel, 70, 90, 80);
    size_t brass = p.AddTrack("Brass", 4, kBrass, 84, 64, 60);
    size_t drums = p.AddTrack("Drums", D, 0, 84, 64, 40);
    Pads(p, str, h, 0, end, 62);
    // The walking pattern covers one bar, but the last chord lasts two, so it stops before that
    // chord and a single held G takes over.
    Bass(p, bass, h, 0, end - 8, {{0, 0.9, 0, 100}, {1, 0.9, 0, 84}, {2, 0.9, 7, 92}, {3, 0.9, 12, 84}});
    p.Note(bass, end - 8, 8, Key("G2"), 96);
    MelodyStyle mel{kMediumRhythms, 67, 86, 92, 4, 0.9};
    Melody(p, mar, rng, Major(Key("G4")), h, 0, end - 8, mel);
    p.Note(mar, end - 8, 4, Key("G5"), 100);
    const std::vector<int> close = Keys("D6 B5 G5 D6 G6");
    // The first four bells are short, half a beat apart; the last one, at beat 46, rings for 3
    // beats.
    for (size_t i = 0; i < close.size(); ++i) p.Note(glock, end - 8 + i * 0.5, i + 1 == close.size() ? 3 : 0.45, close[i], 84);
    p.Chord(brass, end - 8, 6, Keys("G3 D4 G4 B4"), 96);
    for (int bar = 0; bar < 11; ++bar) {
        double b = bar * 4.0;
        DrumBar(p, drums, b, "x.......x.......", kKick, 96);
        DrumBar(p, drums, b, "....x.......x...", kClap, 80);
        DrumBar(p, drums, b, "x.o.x.o.x.o.x.o.", kTambourine, 70);
    }
    p.Note(drums, 0, 2, kCrash, 96);
    p.Note(drums, end - 8, 4, kCrash, 100);
    p.Note(drums, end - 8, 1, kKick, 110);
    return Finish(p, end + 2, false, 1.05);
}

midi::Song WinEnding(Rng& rng) {
    // Leaving the pier: a plagal-to-authentic cadence in C with a harp sweep and timpani roll.
    Piece p("win ending", 100);
    size_t brass = p.AddTrack("Brass", 0, kBrass, 92, 64, 70);
    size_t str = p.AddTrack("Strings", 1, kStrings, 90, 44, 80);
    size_t harp = p.AddTrack("Harp", 2, kHarp, 86, 84, 90);
    size_t bass = p.AddTrack("Bass", 3, kContrabass, 90, 64, 60);
    size_t timp = p.AddTrack("Timpani", 4, kTimpani, 96, 64, 70);
    p.Chord(brass, 0, 2, Keys("F4 A4 C5"), 92);
    p.Chord(brass, 2, 2, Keys("G4 B4 D5"), 96);
    p.Chord(brass, 4, 7, Keys("C4 E4 G4 C5"), 104);
    const std::vector<int> top = Keys("C5 F5 G5");
    p.Note(str, 0, 1, top[0], 90);
    p.Note(str, 1, 1, top[1], 92);
    p.Note(str, 2, 2, top[2], 96);
    p.Chord(str, 4, 7, Keys("C4 G4 E5 C6"), 100);
    std::vector<int> sweep = Keys("C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5 A5 B5 C6");
    // Fifteen notes start 0.125 apart, from beat 4 to 5.75, yet each lasts 2 beats, so the sweep
    // piles up into a ringing C major scale over the chord.
    for (size_t i = 0; i < sweep.size(); ++i) p.Note(harp, 4 + i * 0.125, 2.0, sweep[i], 70 + int(i));
    p.Note(bass, 0, 2, Key("F2"), 90);
    p.Note(bass, 2, 2, Key("G2"), 94);
    p.Note(bass, 4, 7, Key("C2"), 100);
    // This roll fades instead of swelling, from velocity 100 down to 55 over beats 4 to 8, which
    // lets the single stroke at beat 8 stand out with 110.
    for (int i = 0; i < 16; ++i) p.Note(timp, 4 + i * 0.25, 0.2, Key("C2"), 100 - i * 3);
    p.Note(timp, 8, 2, Key("C2"), 110);
    p.Ramp(str, 8, 11, 7, 90, 40);
    return Finish(p, 12, false);
}

midi::Song Ending(Rng& rng) {
    // Leaving the menus for the water: a harp falls through D major onto a wide, soft chord.
    Piece p("ending", 80);
    size_t harp = p.AddTrack("Harp", 0, kHarp, 92, 60, 100);
    size_t pad = p.AddTrack("Pad", 1, kWarmPad, 84, 64, 110, 40);
    size_t low = p.AddTrack("Low strings", 2, kSlowStrings, 80, 64, 90);
    size_t cel = p.AddTrack("Celesta", 3, kCelesta, 78, 84, 110);
    std::vector<int> fall;
    // Walks down by semitones and keeps those in D major. Both ends are included, so three octaves
    // give 22 notes; the last starts at beat 2.625 with velocity 65, well before the bells enter
    // at beat 4.
    for (int k = Key("D6"); k >= Key("D3"); --k)
        if (Major(Key("D4")).Contains(k)) fall.push_back(k);
    for (size_t i = 0; i < fall.size(); ++i) p.Note(harp, i * 0.125, 1.5, fall[i], 86 - int(i));
    p.Chord(pad, 0, 9.5, Keys("D3 A3 E4 F#4 C#5"), 64);
    p.Note(low, 0, 9.5, Key("D2"), 70);
    const std::vector<int> bells = Keys("A5 F#5 E5 D5");
    for (size_t i = 0; i < bells.size(); ++i) p.Note(cel, 4 + double(i), i + 1 == bells.size() ? 3 : 0.9, bells[i], 70);
    p.Ramp(pad, 7, 10, 7, 84, 30);
    return Finish(p, 10, false);
}

midi::Song MenuLoop(Rng& rng) {
    // The menus: F major at 96, electric piano comping, a marimba tune in four phrases, a soft
    // band. Ends on C7sus4, which leads back to the start.
    Piece p("menu loop", 96);
    Harmony h = Chart(4, {
        {1, "F2", "E4 A4 C5"}, {1, "D2", "F4 A4 C5"}, {1, "A#1", "D4 F4 A4"}, {1, "C2", "E4 F4 A#4"},
        {1, "F2", "E4 A4 C5"}, {1, "A1", "E4 G4 C5"}, {1, "A#1", "D4 F4 A4"}, {1, "C2", "E4 G4 A#4"},
        {1, "D2", "F4 A4 C5"}, {1, "A1", "E4 G4 C5"}, {1, "A#1", "D4 F4 A4"}, {1, "A1", "F4 A4 C5"},
        {1, "G1", "F4 A#4 D5"}, {1, "C2", "E4 G4 A#4"}, {1, "F2", "E4 A4 C5"}, {1, "C2", "F4 G4 A#4"},
    });
    const double end = h.End();
    size_t ep = p.AddTrack("Electric piano", 0, kEPiano, 80, 50, 70, 40);
    size_t mar = p.AddTrack("Marimba", 1, kMarimba, 92, 76, 70);
    size_t bass = p.AddTrack("Bass", 2, kFretless, 88, 64, 40);
    size_t pad = p.AddTrack("Pad", 3, kWarmPad, 56, 64, 90);
    size_t drums = p.AddTrack("Drums", D, 0, 80, 64, 40);
    for (int bar = 0; bar < 16; ++bar) {
        double b = bar * 4.0;
        const ChordSpan& c = h.At(b);
        // The chord is struck on the first beat and again at 2.5, in time with the second kick
        // (step 10 of 16). The repeat is a little softer, and both are released before the next
        // stroke.
        p.Chord(ep, b, 1.4, c.voicing, 64);
        p.Chord(ep, b + 2.5, 1.4, c.voicing, 58);
        DrumBar(p, drums, b, "x.........x.....", kKick, 90);
        DrumBar(p, drums, b, "....x.......x...", kSideStick, 76);
        DrumBar(p, drums, b, "o.x.o.x.o.x.o.x.", kShaker, 60);
    }
    p.Note(drums, 0, 2, kCrash, 70);
    Bass(p, bass, h, 0, end, {{0, 1.8, 0, 96}, {2, 1.4, 7, 84}, {3.5, 0.45, 12, 76}});
    Pads(p, pad, h, 0, end, 48);
    // Phrase A twice (same rhythm stream), B, then A again: the tune has a shape to return to.
    MelodyStyle mel{kMediumRhythms, 65, 84, 88, 4, 0.9};
    // Melody advances the generator it is given, so every A phrase gets a fresh copy of phraseA,
    // which itself stays untouched. Passing phraseA directly would continue the stream and make
    // each phrase different. The chords under the three phrases are not all the same, so the
    // pitches may still vary.
    Rng phraseA = rng.Derive("A");
    Rng a1 = phraseA;
    Melody(p, mar, a1, Major(Key("F4")), h, 0, 16, mel);
    Rng a2 = phraseA;
    Melody(p, mar, a2, Major(Key("F4")), h, 16, 32, mel);
    Rng b = rng.Derive("B");
    Melody(p, mar, b, Major(Key("F4")), h, 32, 48, mel);
    Rng a3 = phraseA;
    Melody(p, mar, a3, Major(Key("F4")), h, 48, 64, mel);
    return Finish(p, end, true, 1.15);
}

midi::Song Collection1(Rng& rng) {
    // The collection: C major at 80, piano broken chords, slow strings, a celesta line.
    Piece p("collection1", 80);
    Harmony h = Chart(4, {
        {1, "C2", "C4 E4 G4 B4"}, {1, "A1", "C4 E4 G4 A4"}, {1, "F1", "C4 E4 F4 A4"}, {1, "G1", "B3 D4 G4 A4"},
        {1, "C2", "C4 E4 G4 B4"}, {1, "E2", "B3 D4 E4 G4"}, {1, "F1", "C4 E4 F4 A4"}, {1, "G1", "B3 D4 F4 G4"},
        {1, "A1", "C4 E4 G4 A4"}, {1, "E2", "B3 D4 E4 G4"}, {1, "F1", "C4 E4 F4 A4"}, {1, "C2", "C4 E4 G4 B4"},
        {1, "D2", "C4 D4 F4 A4"}, {1, "G1", "C4 D4 F4 G4"}, {1, "F1", "C4 E4 F4 A4"}, {1, "G1", "B3 D4 F4 G4"},
    });
    const double end = h.End();
    size_t piano = p.AddTrack("Piano", 0, kPiano, 86, 54, 80);
    size_t str = p.AddTrack("Strings", 1, kSlowStrings, 70, 74, 90);
    size_t cel = p.AddTrack("Celesta", 2, kCelesta, 84, 84, 100);
    size_t bass = p.AddTrack("Bass", 3, kAcousticBass, 80, 64, 50);
    // Eight half-beat steps fill one bar, the length of each chord here. Notes of 0.9 overlap the
    // next one, as if the pedal were held.
    Arpeggio(p, piano, rng, h, 0, end, 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 0.9, 58);
    Pads(p, str, h, 0, end, 54);
    Bass(p, bass, h, 0, end, {{0, 3.8, 0, 80}});
    MelodyStyle mel{kSlowRhythms, 72, 88, 76, 4, 0.92};
    // The celesta leaves the first four bars to the accompaniment, so the line drops out and
    // returns each time the piece repeats.
    Melody(p, cel, rng, Major(Key("C5")), h, 16, 64, mel);
    return Finish(p, end, true, 1.32);
}

// Takes a generator it has no need of, so that its signature matches the other composers and it
// fits in the table.
midi::Song Silence(Rng&) {
    // Nothing but time: it spaces the dive's pieces. A steady tempo still marks its beats.
    Piece p("silence", 60);
    // At 60 beats a minute, 32 beats last 32 seconds. With no tracks, Finish has just the length
    // and the loop flag to set.
    return Finish(p, 32, false);
}

// The name is both the output file's name and the label from which the piece's random stream is
// derived, so renaming an entry also changes the notes of a piece that draws on its generator. The
// order sets just the order of writing.
const std::vector<MusicFile> kFiles = {
    {"intense 1.sgt", Intense1},
    {"intense 2.sgt", Intense2},
    {"Segment1.sgt", Segment1},
    {"low level 2.sgt", LowLevel2},
    {"low level 3.sgt", LowLevel3},
    {"win ending.sgt", WinEnding},
    {"you win.sgt", YouWin},
    {"ending.sgt", Ending},
    {"menu loop.sgt", MenuLoop},
    {"fight end fail.sgt", FightEndFail},
    {"fight end win.sgt", FightEndWin},
    {"silence.sgt", Silence},
    {"fight end shark.sgt", FightEndShark},
    {"collection1.sgt", Collection1},
};

} // namespace

// Returns a reference to the table itself, which lives as long as the program, so callers can keep
// it without copying.
const std::vector<MusicFile>& MusicFiles() { return kFiles; }

// Derives a stream from the file name and leaves the caller's generator as it was. A piece
// therefore comes out the same whether it is composed alone or among the others, and adding or
// reordering entries does not disturb the rest.
midi::Song ComposeMusicFile(const MusicFile& f, const Rng& rng) {
    Rng r = rng.Derive(f.name);
    return f.compose(r);
}

// Composes and writes one piece at a time. The names end in .sgt, but the bytes are what EncodeSmf
// makes of the song.
void GenerateMusic(Output& out, Rng& rng) {
    for (const MusicFile& f : kFiles) out.Write(f.name, midi::EncodeSmf(ComposeMusicFile(f, rng)));
}

} // namespace content
