// The generated sounds and music: every file the game asks for is there under the name it
// uses, in a form its readers take, and the same seed always gives the same bytes.
#include "content/lib/Content.h"
#include "content/lib/audio/Dsp.h"
#include "content/lib/audio/Wav.h"
#include "device/DirectSound.h"
#include "platform/fs/Files.h"
#include "platform/audio/Midi.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Music.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using testutil::TempDir;

// The level's sound table as the game names the files, and the menus' sounds.
const char* const kLevelSounds[54] = {
    "sounds\\surface sounds\\band stretch 1.WAV", "sounds\\surface sounds\\band stretch 2.WAV",
    "sounds\\surface sounds\\band stretch 3.WAV", "sounds\\surface sounds\\band stretch 4.WAV",
    "sounds\\surface sounds\\band stretch 5.WAV", "sounds\\surface sounds\\dive 1 good.wav",
    "sounds\\surface sounds\\dive 2 good.wav",    "sounds\\surface sounds\\gull 1.WAV",
    "sounds\\surface sounds\\gull 2.WAV",         "sounds\\surface sounds\\surface loop 3.wav",
    "sounds\\surface sounds\\surface swim 1.WAV", "sounds\\surface sounds\\surface wave 1.wav",
    "sounds\\surface sounds\\surface wave 2.wav", "sounds\\surface sounds\\surfacing 1.wav",
    "sounds\\surface sounds\\surfacing 2.wav",    "sounds\\underwater\\croak 1.WAV",
    "sounds\\underwater\\croak 2.wav",            "sounds\\underwater\\croak 3.wav",
    "sounds\\underwater\\croak 4.wav",            "sounds\\underwater\\flasher.wav",
    "sounds\\underwater\\fishflee 1.WAV",         "sounds\\underwater\\hi exert 1.WAV",
    "sounds\\underwater\\hi exert 2.WAV",         "sounds\\underwater\\low O2.WAV",
    "sounds\\underwater\\non shrimp loop.wav",    "sounds\\underwater\\null shot.WAV",
    "sounds\\underwater\\shrimp loop.wav",        "sounds\\underwater\\spear falls 1.WAV",
    "sounds\\underwater\\spear falls 2.WAV",      "sounds\\underwater\\spear firing2.wav",
    "sounds\\underwater\\spear firing3.wav",      "sounds\\underwater\\spear firing4.wav",
    "sounds\\underwater\\spear hit coral 1.WAV",  "sounds\\underwater\\spear hit sand 1.WAV",
    "sounds\\underwater\\spear hits fish 1.WAV",  "sounds\\underwater\\spear hits fish 2.WAV",
    "sounds\\underwater\\strum 1.WAV",            "sounds\\underwater\\strum 2.WAV",
    "sounds\\underwater\\strum 3.WAV",            "sounds\\underwater\\strum 4.WAV",
    "sounds\\underwater\\swb 1.WAV",              "sounds\\underwater\\swimming 1.WAV",
    "sounds\\underwater\\wave 1.WAV",             "sounds\\underwater\\wave 2.WAV",
    "sounds\\underwater\\wave 3.WAV",             "sounds\\underwater\\wave 4.wav",
    "sounds\\underwater\\wave 5.wav",             "sounds\\underwater\\wave 6.wav",
    "sounds\\underwater\\wave 7.wav",             "sounds\\underwater\\whale 1.WAV",
    "sounds\\underwater\\whale 2.WAV",            "sounds\\underwater\\whale 3.WAV",
    "sounds\\underwater\\whale 4.WAV",            "sounds\\underwater\\whale 5.WAV",
};
// Played looping (surface loop, the two ambience loops); everything else is a one-shot.
const std::set<int> kLoopIds = {9, 24, 26};
const char* const kMenuSounds[3] = {"sounds\\rollover1.wav", "sounds\\click.wav", "Click.wav"};

// A one-shot voice's length; anything longer would be cut.
constexpr size_t kVoiceBytes = CDirectSound::kVoiceBytes;

// The samples of a WAV file the game's sound service accepts; empty `error` when it would load.
struct WavInfo {
    std::string error;
    int rate = 0;
    std::vector<int16_t> samples;
};

WavInfo CheckWav(const std::string& b) {
    WavInfo w;
    const uint8_t* data = nullptr;
    int32_t size = 0, format = 4;
    if (!CheckWave(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &data, &size, &format)) {
        w.error = "refused by the sound service";
        return w;
    }
    w.rate = g_waveFormats[format].samplesPerSec;
    // Nothing may follow the samples, and the header's sizes must agree with the file.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(b.data());
    if (data + size != base + b.size()) w.error = "data chunk does not end the file";
    uint32_t riff = uint32_t(base[4]) | uint32_t(base[5]) << 8 | uint32_t(base[6]) << 16 | uint32_t(base[7]) << 24;
    if (riff != b.size() - 8) w.error = "RIFF size does not match the file";
    uint16_t tag = uint16_t(base[20] | base[21] << 8), bits = uint16_t(base[34] | base[35] << 8);
    if (tag != 1 || bits != 16) w.error = "not 16-bit PCM";
    for (int32_t i = 0; i + 1 < size; i += 2) w.samples.push_back(int16_t(uint16_t(data[i] | data[i + 1] << 8)));
    return w;
}

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size()) / 32768.0;
}

// Generates one group of content into a fresh root once per test program run.
class ContentFiles : public ::testing::Test {
protected:
    static TempDir& Root(const char* only) {
        static std::map<std::string, std::unique_ptr<TempDir>> roots;
        auto& r = roots[only];
        if (!r) {
            r = std::make_unique<TempDir>();
            content::Output out(r->str());
            content::RunGenerators(out, 1, {only});
        }
        return *r;
    }
    // The bytes of a file found the way the game finds it: its game name, from the root.
    static std::string ReadGameFile(const TempDir& root, const std::string& gameName) {
        testutil::ScopedCwd cwd(root.path());
        std::string host = platform::fs::HostPath(gameName);
        if (!platform::fs::Exists(gameName)) return {};
        return testutil::readFile(host);
    }
};

TEST_F(ContentFiles, EverySoundIsALoadableNonSilentWav) {
    const TempDir& root = Root("sounds");
    std::vector<std::pair<std::string, bool>> files; // name, loops
    for (int id = 0; id < 54; ++id) files.push_back({kLevelSounds[id], kLoopIds.count(id) > 0});
    for (const char* m : kMenuSounds) files.push_back({m, false});
    std::set<int> rates;
    for (const auto& [name, loops] : files) {
        SCOPED_TRACE(name);
        std::string bytes = ReadGameFile(root, name);
        ASSERT_FALSE(bytes.empty()) << "missing";
        WavInfo w = CheckWav(bytes);
        ASSERT_EQ(w.error, "");
        rates.insert(w.rate);
        ASSERT_GT(w.samples.size(), 100u);
        size_t dataBytes = w.samples.size() * 2;
        if (loops) {
            EXPECT_LE(dataBytes, 512u * 1024u);
        } else {
            EXPECT_LE(dataBytes, kVoiceBytes) << "longer than a one-shot voice";
        }

        int peak = 0;
        for (int16_t v : w.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 8000) << "nearly silent";
        EXPECT_LT(peak, 32000) << "clipped";
        EXPECT_GT(Rms(w.samples), 0.01);

        if (loops) {
            // The seam sounds like any other pair of neighbouring samples.
            double meanStep = 0;
            for (size_t i = 1; i < w.samples.size(); ++i) meanStep += std::abs(w.samples[i] - w.samples[i - 1]);
            meanStep /= double(w.samples.size() - 1);
            EXPECT_LE(std::abs(w.samples.back() - w.samples.front()), 4 * meanStep + 1) << "loop seam clicks";
        } else {
            // A one-shot dies away instead of stopping mid-sound.
            EXPECT_LT(std::abs(int(w.samples.back())), 200);
        }
    }
    // The menu sounds' folder is the data folder "Sounds\" itself.
    testutil::ScopedCwd cwd(root.path());
    EXPECT_EQ(platform::fs::HostPath("sounds\\click.wav"), "Sounds/click.wav");
    EXPECT_EQ(platform::fs::HostPath("Click.wav"), "Click.wav");
}

TEST(ContentWav, RefusesARateTheGameDoesNotTake) {
    std::vector<int16_t> s(10, 0);
    EXPECT_THROW(content::EncodeWavMono16(s, 48000), std::invalid_argument);
    std::vector<uint8_t> b = content::EncodeWavMono16(s, 11025);
    WavInfo w = CheckWav(std::string(b.begin(), b.end()));
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.rate, 11025);
    EXPECT_EQ(w.samples.size(), 10u);
}

// ---- Music ---------------------------------------------------------------------------------

// What the music player reads from a segment, and what a stuck or doubled note would spoil.
struct SmfInfo {
    std::string error;
    int division = 0;
    std::vector<std::pair<uint32_t, uint32_t>> tempos; // tick, microseconds per quarter
    std::vector<std::pair<uint32_t, std::string>> markers;
    int notes = 0;
    int hanging = 0;     // note-ons without a note-off before the track ends
    int retriggered = 0; // note-ons of a key already sounding on its channel
    uint32_t endTick = 0;
};

SmfInfo CheckSmf(const std::string& b) {
    SmfInfo m;
    platform::midi::File f;
    if (!platform::midi::Read(reinterpret_cast<const uint8_t*>(b.data()), b.size(), f, &m.error)) return m;
    m.division = f.division;
    if (f.division <= 0) m.error = "no ticks per quarter note";
    for (const platform::midi::Track& t : f.tracks) {
        if (t.events.empty() || t.events.back().status != 0xFF ||
            t.events.back().metaType != platform::midi::kMetaEndOfTrack)
            m.error = "a track without its end";
        std::map<int, int> sounding; // channel * 128 + key -> count
        for (const platform::midi::Event& e : t.events) {
            m.endTick = std::max(m.endTick, e.tick);
            if (e.status == 0xFF) {
                if (e.metaType == platform::midi::kMetaTempo && e.bytes.size() == 3)
                    m.tempos.push_back({e.tick, uint32_t(e.bytes[0]) << 16 | uint32_t(e.bytes[1]) << 8 | e.bytes[2]});
                if (e.metaType == platform::midi::kMetaMarker)
                    m.markers.push_back({e.tick, std::string(e.bytes.begin(), e.bytes.end())});
                continue;
            }
            int kind = e.status >> 4, id = (e.status & 15) * 128 + e.data1;
            if (kind == 0x9 && e.data2 > 0) {
                ++m.notes;
                if (sounding[id]++ > 0) ++m.retriggered;
            } else if (kind == 0x8 || kind == 0x9) {
                if (sounding[id] > 0) --sounding[id];
            }
        }
        for (auto& [id, n] : sounding) m.hanging += n;
    }
    return m;
}

struct Cue {
    const char* file;
    enum Kind { Piece, Loop, Sting, Silent } kind;
};
// The fourteen cues, by the names the music service asks for (it lower-cases them).
const Cue kCues[14] = {
    {"intense 1.sgt", Cue::Loop},       {"intense 2.sgt", Cue::Loop},      {"segment1.sgt", Cue::Piece},
    {"low level 2.sgt", Cue::Piece},    {"low level 3.sgt", Cue::Piece},   {"win ending.sgt", Cue::Sting},
    {"you win.sgt", Cue::Piece},        {"ending.sgt", Cue::Sting},        {"menu loop.sgt", Cue::Loop},
    {"fight end fail.sgt", Cue::Sting}, {"fight end win.sgt", Cue::Sting}, {"silence.sgt", Cue::Silent},
    {"fight end shark.sgt", Cue::Sting}, {"collection1.sgt", Cue::Loop},
};

TEST_F(ContentFiles, EveryMusicCueIsAMidiFileWithOneSteadyTempo) {
    const TempDir& root = Root("music");
    for (const Cue& cue : kCues) {
        SCOPED_TRACE(cue.file);
        std::string bytes = ReadGameFile(root, cue.file);
        ASSERT_FALSE(bytes.empty()) << "missing";
        SmfInfo m = CheckSmf(bytes);
        ASSERT_EQ(m.error, "");
        // One tempo from the first tick: the beat grid never moves.
        ASSERT_EQ(m.tempos.size(), 1u);
        EXPECT_EQ(m.tempos[0].first, 0u);
        double bpm = 60e6 / m.tempos[0].second;
        EXPECT_GE(bpm, 40);
        EXPECT_LE(bpm, 200);
        // The game's music player takes it, and its length is the file's.
        platform::MusicPlayer player;
        int handle = player.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_GE(handle, 0);
        double seconds = double(player.SegmentFrames(handle)) / platform::kMixerRate;
        EXPECT_NEAR(seconds, double(m.endTick) / m.division * 60.0 / bpm, 0.01);
        EXPECT_EQ(m.hanging, 0);
        EXPECT_EQ(m.retriggered, 0);

        if (cue.kind == Cue::Silent) {
            EXPECT_EQ(m.notes, 0);
            EXPECT_GE(seconds, 10.0) << "a silence must last to space the pieces";
        } else {
            EXPECT_GT(m.notes, 10);
        }
        // Stings play once at a change of state; the dive waits for them to end.
        if (cue.kind == Cue::Sting) {
            EXPECT_LE(seconds, 15.0);
        }
        if (cue.kind == Cue::Piece) {
            EXPECT_GE(seconds, 20.0);
        }
        // Repeating cues carry the player's loop marker at their start; the others must end.
        std::vector<std::pair<uint32_t, std::string>> loop = {{0, "loop"}};
        if (cue.kind == Cue::Loop) {
            EXPECT_EQ(m.markers, loop);
        } else {
            EXPECT_TRUE(m.markers.empty());
        }
    }
}

// ---- The generator itself --------------------------------------------------------------------

std::map<std::string, std::string> Snapshot(const std::string& root, uint64_t seed, const char* only) {
    content::Output out(root);
    content::RunGenerators(out, seed, {only});
    std::map<std::string, std::string> files;
    for (const std::string& name : out.Written()) files[name] = testutil::readFile(out.HostPath(name));
    return files;
}

TEST(ContentGenerator, SameSeedSameBytesOtherSeedOtherMusic) {
    TempDir a, b, c;
    auto first = Snapshot(a.str(), 1, "audio");
    auto second = Snapshot(b.str(), 1, "audio");
    ASSERT_EQ(first.size(), 54u + 3u + 14u);
    EXPECT_TRUE(first == second);
    // The seed reaches the generators: another one changes the composed pieces (the silence
    // and the fixed stings stay as they are).
    auto other = Snapshot(c.str(), 2, "music");
    ASSERT_EQ(other.size(), 14u);
    int differ = 0;
    for (auto& [name, bytes] : other) differ += first[name] != bytes;
    EXPECT_GE(differ, 8);
}

TEST(ContentGenerator, WritesIntoExistingFoldersWhateverTheirCase) {
    TempDir root;
    root.write("SOUNDS/old.txt", "x");
    content::Output out(root.str());
    out.WriteText("Sounds\\underwater\\a.txt", "a");
    EXPECT_EQ(testutil::readFile(root.file("SOUNDS/underwater/a.txt")), "a");
    EXPECT_FALSE(std::filesystem::exists(root.file("Sounds")));
    // One run never writes the same file twice under two spellings.
    EXPECT_THROW(out.WriteText("sounds\\UNDERWATER\\A.TXT", "b"), std::runtime_error);
    EXPECT_EQ(testutil::readFile(root.file("SOUNDS/underwater/a.txt")), "a");
}

TEST(ContentGenerator, OnlyRunsTheGeneratorsNamed) {
    TempDir root;
    content::Output out(root.str());
    content::RunGenerators(out, 1, {"MUSIC"});
    EXPECT_EQ(out.Written().size(), 14u);
    for (const std::string& n : out.Written()) EXPECT_EQ(n.substr(n.size() - 4), ".sgt");
    EXPECT_THROW(content::RunGenerators(out, 1, {"nothing"}), std::runtime_error);
}

TEST(ContentDsp, MakeLoopHidesTheSeam) {
    content::Rng rng(7);
    content::dsp::Sound s(11025, 2.0);
    // A slow rise: without the cross-fade its end is far from its start.
    for (size_t i = 0; i < s.Size(); ++i) s.x[i] = float(double(i) / s.Size() * 0.8 + rng.Bipolar() * 0.01);
    float seamBefore = std::fabs(s.x.back() - s.x.front());
    content::dsp::MakeLoop(s, 0.5);
    EXPECT_EQ(s.Size(), 22050u - 5512u); // the cross-faded tail is gone
    EXPECT_GT(seamBefore, 0.7f);
    EXPECT_LT(std::fabs(s.x.back() - s.x.front()), 0.05f);
}

} // namespace
