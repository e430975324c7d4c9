/*
 * Holds the table of sound files and makes each one from its row. A row ties a path to a rate, a
 * peak level and a synthesis function with a variant number. GenerateSounds walks the table:
 * MakeSoundFile synthesizes and normalises the samples, then they are converted to 16 bits,
 * wrapped as WAV and written under the row's name.
 */
#include "content/lib/audio/Sounds.h"

#include "content/lib/Content.h"
#include "content/lib/audio/Effects.h"
#include "content/lib/audio/Wav.h"

#include <stdexcept>

namespace content {

namespace {

// The same three rates as kWavRates; EncodeWavMono16 throws for another one.
constexpr int k44 = 44100, k22 = 22050, k11 = 11025;

// Files keep the letter case of the names the game asks for; the folders are spelt as the
// data search paths name them.
#define SURF "Sounds\\surface sounds\\"
// A macro rather than a constant, because the compiler joins neighbouring string literals: UNDER
// "flasher.wav" becomes one path that a const char* can hold.
#define UNDER "Sounds\\underwater\\"

// The name is both the output path and the key of the random stream, so renaming a file can also
// change how it sounds. The loop flag is not handed to the synthesis function; a looping row needs
// a function that makes its own ends meet. Rows sharing a function differ by variant, as croak 1
// to 4 use 0 to 3.
const std::vector<SoundFile> kFiles = {
    {SURF "band stretch 1.WAV", k22, false, 0.9, fx::BandStretch, 0},
    {SURF "band stretch 2.WAV", k22, false, 0.9, fx::BandStretch, 1},
    {SURF "band stretch 3.WAV", k22, false, 0.9, fx::BandStretch, 2},
    {SURF "band stretch 4.WAV", k22, false, 0.9, fx::BandStretch, 3},
    {SURF "band stretch 5.WAV", k22, false, 0.9, fx::BandStretch, 4},
    {SURF "dive 1 good.wav", k22, false, 0.9, fx::DiveUnder, 0},
    {SURF "dive 2 good.wav", k22, false, 0.9, fx::DiveUnder, 1},
    {SURF "gull 1.WAV", k22, false, 0.8, fx::Gull, 0},
    {SURF "gull 2.WAV", k22, false, 0.8, fx::Gull, 1},
    {SURF "surface loop 3.wav", k22, true, 0.55, fx::SurfaceLoop, 0},
    {SURF "surface swim 1.WAV", k22, false, 0.85, fx::SurfaceSwim, 0},
    {SURF "surface wave 1.wav", k22, false, 0.85, fx::SurfaceWave, 0},
    {SURF "surface wave 2.wav", k22, false, 0.85, fx::SurfaceWave, 1},
    {SURF "surfacing 1.wav", k22, false, 0.9, fx::Surfacing, 0},
    {SURF "surfacing 2.wav", k22, false, 0.9, fx::Surfacing, 1},
    {UNDER "croak 1.WAV", k22, false, 0.9, fx::Croak, 0},
    {UNDER "croak 2.wav", k22, false, 0.9, fx::Croak, 1},
    {UNDER "croak 3.wav", k22, false, 0.9, fx::Croak, 2},
    {UNDER "croak 4.wav", k22, false, 0.9, fx::Croak, 3},
    {UNDER "flasher.wav", k22, false, 0.8, fx::Flasher, 0},
    {UNDER "fishflee 1.WAV", k22, false, 0.85, fx::FishFlee, 0},
    {UNDER "hi exert 1.WAV", k22, false, 0.85, fx::HighExertion, 0},
    {UNDER "hi exert 2.WAV", k22, false, 0.85, fx::HighExertion, 1},
    {UNDER "low O2.WAV", k22, false, 0.95, fx::LowOxygen, 0},
    {UNDER "non shrimp loop.wav", k11, true, 0.5, fx::AmbienceLoop, 0},
    {UNDER "null shot.WAV", k22, false, 0.85, fx::NullShot, 0},
    {UNDER "shrimp loop.wav", k22, true, 0.5, fx::AmbienceLoop, 1},
    {UNDER "spear falls 1.WAV", k22, false, 0.85, fx::SpearFalls, 0},
    {UNDER "spear falls 2.WAV", k22, false, 0.85, fx::SpearFalls, 1},
    {UNDER "spear firing2.wav", k22, false, 0.95, fx::SpearFiring, 0},
    {UNDER "spear firing3.wav", k22, false, 0.95, fx::SpearFiring, 1},
    {UNDER "spear firing4.wav", k22, false, 0.95, fx::SpearFiring, 2},
    {UNDER "spear hit coral 1.WAV", k22, false, 0.9, fx::SpearHitCoral, 0},
    {UNDER "spear hit sand 1.WAV", k22, false, 0.9, fx::SpearHitSand, 0},
    {UNDER "spear hits fish 1.WAV", k22, false, 0.9, fx::SpearHitsFish, 0},
    {UNDER "spear hits fish 2.WAV", k22, false, 0.9, fx::SpearHitsFish, 1},
    {UNDER "strum 1.WAV", k22, false, 0.95, fx::Strum, 0},
    {UNDER "strum 2.WAV", k22, false, 0.95, fx::Strum, 1},
    {UNDER "strum 3.WAV", k22, false, 0.95, fx::Strum, 2},
    {UNDER "strum 4.WAV", k22, false, 0.95, fx::Strum, 3},
    {UNDER "swb 1.WAV", k22, false, 0.9, fx::Blackout, 0},
    {UNDER "swimming 1.WAV", k22, false, 0.85, fx::SwimKicks, 0},
    {UNDER "wave 1.WAV", k22, false, 0.75, fx::UnderwaterWave, 0},
    {UNDER "wave 2.WAV", k22, false, 0.75, fx::UnderwaterWave, 1},
    {UNDER "wave 3.WAV", k22, false, 0.75, fx::UnderwaterWave, 2},
    {UNDER "wave 4.wav", k22, false, 0.75, fx::UnderwaterWave, 3},
    {UNDER "wave 5.wav", k22, false, 0.75, fx::UnderwaterWave, 4},
    {UNDER "wave 6.wav", k22, false, 0.75, fx::UnderwaterWave, 5},
    {UNDER "wave 7.wav", k22, false, 0.75, fx::UnderwaterWave, 6},
    {UNDER "whale 1.WAV", k22, false, 0.85, fx::Whale, 0},
    {UNDER "whale 2.WAV", k22, false, 0.85, fx::Whale, 1},
    {UNDER "whale 3.WAV", k22, false, 0.85, fx::Whale, 2},
    {UNDER "whale 4.WAV", k22, false, 0.85, fx::Whale, 3},
    {UNDER "whale 5.WAV", k22, false, 0.85, fx::Whale, 4},
    // Menu buttons ("sounds\rollover1.wav", "sounds\click.wav").
    {"Sounds\\rollover1.wav", k44, false, 0.6, fx::Rollover, 0},
    {"Sounds\\click.wav", k44, false, 0.7, fx::ButtonClick, 0},
    // The video screen's typing click is played by its bare name from the working folder.
    {"Click.wav", k44, false, 0.5, fx::TypingClick, 0},
};

#undef SURF
#undef UNDER

} // namespace

const std::vector<SoundFile>& SoundFiles() { return kFiles; }

dsp::Sound MakeSoundFile(const SoundFile& f, const Rng& rng) {
    // The stream hangs on the file's name, not on its place in the table, so rows can be added or
    // reordered without changing the other sounds.
    Rng r = rng.Derive(f.name);
    dsp::Sound s = f.make(r, f.rate, f.variant);
    // The WAV header gets the table's rate, not the sound's. Samples made at 44100 but labelled
    // 22050 would play at half speed, an octave too low.
    if (s.rate != f.rate) throw std::logic_error(std::string("rate changed while making ") + f.name);
    // Comes last, so the peak holds for the finished sound; the table sets 0.5 for the ambience
    // loops and 0.95 for the spear shots.
    s.Normalize(f.peak);
    return s;
}

void GenerateSounds(Output& out, Rng& rng) {
    for (const SoundFile& f : kFiles) {
        dsp::Sound s = MakeSoundFile(f, rng);
        out.Write(f.name, EncodeWavMono16(dsp::ToPcm16(s), f.rate));
    }
}

} // namespace content
