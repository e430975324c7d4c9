// The generated sounds and music: every file the game asks for is there under the name it
// uses, in a form its readers take, and the same seed always gives the same bytes.
#include "Content.h"
#include "audio/Dsp.h"
#include "audio/Wav.h"
#include "platform/Files.h"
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

// A one-shot voice holds 153600 bytes; anything longer would be cut.
constexpr size_t kVoiceBytes = 153600;

// The WAV as the game's sound service checks it; empty `error` when it would load.
struct WavInfo {
    std::string error;
    int channels = 0, rate = 0, bits = 0, formatTag = 0;
    std::vector<int16_t> samples;
};

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

WavInfo CheckWav(const std::string& b) {
    WavInfo w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) {
        w.error = "no RIFF/WAVEfmt header";
        return w;
    }
    if (Le32(b, 4) != b.size() - 8) w.error = "RIFF size does not match the file";
    uint32_t fmtSize = Le32(b, 16);
    w.formatTag = Le16(b, 20);
    w.channels = Le16(b, 22);
    w.rate = int(Le32(b, 24));
    w.bits = Le16(b, 34);
    size_t at = 20 + size_t(fmtSize);
    while (true) {
        if (at + 8 > b.size()) {
            w.error = "no data chunk";
            return w;
        }
        uint32_t size = Le32(b, at + 4);
        if (b.compare(at, 4, "data") == 0) {
            if (at + 8 + size != b.size()) {
                w.error = "data chunk does not end the file";
                return w;
            }
            for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(int16_t(Le16(b, at + 8 + i)));
            break;
        }
        at += 8 + size;
    }
    if (w.error.empty() && !content::IsAcceptedWavRate(w.rate)) w.error = "rate not accepted";
    if (w.error.empty() && (w.channels != 1 || w.bits != 16 || w.formatTag != 1)) w.error = "not mono 16-bit PCM";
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
    WavInfo w;
    std::vector<uint8_t> b = content::EncodeWavMono16(s, 11025);
    w = CheckWav(std::string(b.begin(), b.end()));
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.rate, 11025);
    EXPECT_EQ(w.samples.size(), 10u);
}

// ---- Music ---------------------------------------------------------------------------------

struct SmfInfo {
    std::string error;
    int format = -1, tracks = 0, division = 0;
    std::vector<std::pair<uint32_t, uint32_t>> tempos; // tick, microseconds per quarter
    std::vector<std::pair<uint32_t, std::string>> markers;
    int notes = 0;
    int hanging = 0;     // note-ons without a note-off before the track ends
    int retriggered = 0; // note-ons of a key already sounding on its channel
    uint32_t endTick = 0;
};

uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

SmfInfo CheckSmf(const std::string& b) {
    SmfInfo m;
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || Be32(b, 4) != 6) {
        m.error = "no MThd header";
        return m;
    }
    m.format = uint8_t(b[8]) << 8 | uint8_t(b[9]);
    m.tracks = uint8_t(b[10]) << 8 | uint8_t(b[11]);
    m.division = uint8_t(b[12]) << 8 | uint8_t(b[13]);
    if (m.format > 1 || m.division == 0 || (m.division & 0x8000)) m.error = "bad format or division";
    size_t at = 14;
    for (int t = 0; t < m.tracks && m.error.empty(); ++t) {
        if (at + 8 > b.size() || b.compare(at, 4, "MTrk") != 0) {
            m.error = "missing MTrk";
            break;
        }
        size_t end = at + 8 + Be32(b, at + 4);
        if (end > b.size()) {
            m.error = "track runs past the file";
            break;
        }
        size_t i = at + 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        std::map<int, int> sounding; // channel * 128 + key -> count
        auto byte = [&]() -> int { return i < end ? uint8_t(b[i++]) : -1; };
        auto vlq = [&]() -> uint32_t {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                int c = byte();
                if (c < 0) return v;
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80)) break;
            }
            return v;
        };
        while (i < end && !ended) {
            tick += vlq();
            int c = byte();
            if (c < 0) break;
            if (c == 0xFF) {
                int type = byte();
                uint32_t len = vlq();
                if (i + len > end) break;
                std::string data = b.substr(i, len);
                i += len;
                if (type == 0x51 && len == 3) m.tempos.push_back({tick, Be32(std::string(1, '\0') + data, 0)});
                if (type == 0x06) m.markers.push_back({tick, data});
                if (type == 0x2F) ended = true;
                continue;
            }
            if (c == 0xF0 || c == 0xF7) {
                i += vlq();
                continue;
            }
            int d1;
            if (c & 0x80) {
                status = uint8_t(c);
                d1 = byte();
            } else {
                d1 = c; // running status
            }
            int kind = status >> 4, ch = status & 15;
            int d2 = (kind == 0xC || kind == 0xD) ? 0 : byte();
            int id = ch * 128 + d1;
            if (kind == 0x9 && d2 > 0) {
                ++m.notes;
                if (sounding[id]++ > 0) ++m.retriggered;
            } else if (kind == 0x8 || (kind == 0x9 && d2 == 0)) {
                if (sounding[id] > 0) --sounding[id];
            }
        }
        if (!ended || i != end) m.error = "track does not end with its end-of-track event";
        for (auto& [id, n] : sounding) m.hanging += n;
        m.endTick = std::max(m.endTick, tick);
        at = end;
    }
    if (m.error.empty() && at != b.size()) m.error = "bytes after the last track";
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
        double seconds = double(m.endTick) / m.division * 60.0 / bpm;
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
        // Repeating cues carry loop markers at their two ends; the others must end.
        std::vector<std::pair<uint32_t, std::string>> loop = {{0, "loopStart"}, {m.endTick, "loopEnd"}};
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
