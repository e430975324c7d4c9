// MIDI files and the music player (FluidSynth rendering into the mixer).
#include "platform/audio/Midi.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Music.h"
#include "platform/audio/Wav.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

TEST(Midi, WriterOutputReadsBack) {
    midi::Writer w(96);
    int t0 = w.AddTrack();
    int t1 = w.AddTrack();
    w.Tempo(t0, 0, 400000);
    w.TimeSignature(t0, 0, 3, 2);
    w.Marker(t0, 192, "loop");
    w.TrackName(t1, "lead");
    w.Program(t1, 0, 2, 73);
    w.Note(t1, 0, 96, 2, 60, 100);
    w.Note(t1, 96, 96, 2, 64, 90); // its note-on shares tick 96 with the first note's off
    w.Controller(t1, 100, 2, 7, 80);
    w.EndAt(t1, 1000);
    auto bytes = w.Bytes();

    midi::File f;
    std::string err;
    ASSERT_TRUE(midi::Read(bytes.data(), bytes.size(), f, &err)) << err;
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.division, 96);
    ASSERT_EQ(f.tracks.size(), 2u);
    const auto& a = f.tracks[0].events;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].metaType, midi::kMetaTempo);
    EXPECT_EQ(a[0].bytes, (std::vector<uint8_t>{0x06, 0x1A, 0x80}));
    EXPECT_EQ(a[2].tick, 192u);
    EXPECT_EQ(std::string(a[2].bytes.begin(), a[2].bytes.end()), "loop");
    EXPECT_EQ(a[3].metaType, midi::kMetaEndOfTrack);
    const auto& b = f.tracks[1].events;
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[1].status, 0xC2);
    EXPECT_EQ(b[1].data1, 73);
    EXPECT_EQ(b[2].status, 0x92);
    EXPECT_EQ(b[3].status, 0x82); // the note-off comes first at tick 96
    EXPECT_EQ(b[3].tick, 96u);
    EXPECT_EQ(b[4].status, 0x92);
    EXPECT_EQ(b[4].data1, 64);
    EXPECT_EQ(b[5].status, 0xB2);
    EXPECT_EQ(b[5].tick, 100u);
    EXPECT_EQ(b[6].status, 0x82);
    EXPECT_EQ(b[6].tick, 192u);
    EXPECT_EQ(b[7].tick, 1000u);

    // Gaps longer than a four-byte delta time still read back at their ticks.
    midi::Writer far(1);
    far.Note(0, 0x10000005, 1, 0, 60, 1);
    far.EndAt(0, 0x7FFFFFF0);
    auto fb = far.Bytes();
    ASSERT_TRUE(midi::Read(fb.data(), fb.size(), f, &err)) << err;
    ASSERT_FALSE(f.tracks[0].events.empty());
    EXPECT_EQ(f.tracks[0].events.back().metaType, midi::kMetaEndOfTrack);
    EXPECT_EQ(f.tracks[0].events.back().tick, 0x7FFFFFF0u);
    uint32_t noteOn = 0;
    for (const auto& e : f.tracks[0].events)
        if (e.status == 0x90) noteOn = e.tick;
    EXPECT_EQ(noteOn, 0x10000005u);

    // One track makes a format-0 file.
    midi::Writer one;
    one.Note(0, 0, 10, 0, 60, 1);
    auto ob = one.Bytes();
    ASSERT_TRUE(midi::Read(ob.data(), ob.size(), f));
    EXPECT_EQ(f.format, 0);
}

TEST(Midi, RunningStatusAndDamagedFiles) {
    // Header, then one track: note on C, running-status note on E, note on C velocity 0, end.
    std::vector<uint8_t> good = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                                 0x00, 0x90, 60, 100, 0x10, 64, 90, 0x81, 0x00, 60, 0,
                                 0x00, 0xFF, 0x2F, 0x00};
    midi::File f;
    std::string err;
    ASSERT_TRUE(midi::Read(good.data(), good.size(), f, &err)) << err;
    ASSERT_EQ(f.tracks[0].events.size(), 4u);
    EXPECT_EQ(f.tracks[0].events[1].status, 0x90);
    EXPECT_EQ(f.tracks[0].events[1].data1, 64);
    EXPECT_EQ(f.tracks[0].events[1].tick, 16u);
    EXPECT_EQ(f.tracks[0].events[2].tick, 144u);

    // Every cut of the file is refused or read without going past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        midi::File g;
        bool ok = midi::Read(good.data(), n, g);
        EXPECT_FALSE(ok) << n;
    }
    auto bad = good;
    bad[22] = 0x00;
    bad[23] = 60; // a data byte with no status before it
    EXPECT_FALSE(midi::Read(bad.data(), bad.size(), f, &err));
    bad = good;
    bad[21] = 0x7F; // the track claims more bytes than there are
    EXPECT_FALSE(midi::Read(bad.data(), bad.size(), f));
    bad = good;
    bad[22] = 0xFF;
    bad[23] = 0xFF;
    bad[24] = 0xFF;
    bad[25] = 0xFF; // a delta time of more than four bytes
    EXPECT_FALSE(midi::Read(bad.data(), bad.size(), f));
    bad = good;
    bad[12] = 0;
    bad[13] = 0; // no time division
    EXPECT_FALSE(midi::Read(bad.data(), bad.size(), f));
    const char text[] = "RIFF\0\0\0\0WAVEfmt ";
    EXPECT_FALSE(midi::Read(reinterpret_cast<const uint8_t*>(text), sizeof(text), f));
    EXPECT_FALSE(midi::Read(nullptr, 0, f));
}

std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    Mixer::Get().Render(out.data(), frames);
    return out;
}

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// n quarter notes at 120 beats a minute (22050 frames each) on a piano.
std::vector<uint8_t> melody(int beats, int firstNote = 60, bool loop = false) {
    midi::Writer w(480);
    w.Tempo(0, 0, 500000);
    w.Program(0, 0, 0, 0);
    if (loop) w.Marker(0, 0, "loop");
    for (int i = 0; i < beats; ++i) w.Note(0, static_cast<uint32_t>(i) * 480, 400, 0, firstNote + (i * 2) % 12, 110);
    w.EndAt(0, static_cast<uint32_t>(beats) * 480);
    return w.Bytes();
}

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(player.Open(MusicPlayer::DefaultSoundFont(), &err)) << err;
    }
    MusicPlayer player;
};

TEST(MusicPlayer, DefaultSoundFontIsTheDebianGeneralMidiFont) {
    unsetenv("MARROWFIN_SOUNDFONT");
    EXPECT_EQ(MusicPlayer::DefaultSoundFont(), "/usr/share/sounds/sf2/TimGM6mb.sf2");
    setenv("MARROWFIN_SOUNDFONT", "/elsewhere/font.sf2", 1);
    EXPECT_EQ(MusicPlayer::DefaultSoundFont(), "/elsewhere/font.sf2");
    unsetenv("MARROWFIN_SOUNDFONT");
    MusicPlayer p;
    std::string err;
    EXPECT_FALSE(p.Open("/elsewhere/font.sf2", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(p.IsOpen());
    auto m = melody(1);
    int s = p.LoadBytes(m.data(), m.size());
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(p.Play(s)); // no synthesizer: nothing plays
    EXPECT_FALSE(p.IsPlaying(s));
}

TEST_F(MusicPlayerTest, MelodyRendersAudiblyToAWavFile) {
    testutil::TempDir dir;
    auto m = melody(4);
    int s = player.LoadBytes(m.data(), m.size());
    ASSERT_GE(s, 0);
    EXPECT_EQ(player.SegmentFrames(s), 4u * 22050u);
    ASSERT_TRUE(player.Play(s));
    EXPECT_TRUE(player.IsPlaying(s));
    auto out = render(2 * kMixerRate + 4410);
    EXPECT_FALSE(player.IsPlaying(s)); // two seconds of music, then it has ended
    EXPECT_EQ(player.Current(), -1);
    std::string path = dir.file("melody.wav");
    ASSERT_TRUE(wav::Write16(path, out.data(), out.size() / 2, 2, kMixerRate));

    wav::MappedFile file;
    ASSERT_TRUE(file.Open(path));
    wav::PcmInfo info;
    ASSERT_TRUE(wav::Parse(file.Data(), file.Size(), info));
    EXPECT_EQ(info.channels, 2);
    std::vector<int16_t> back(info.dataSize / 2);
    std::memcpy(back.data(), info.data, info.dataSize);
    double level = rms(back);
    EXPECT_GT(level, 300.0) << "the melody is (nearly) silent";
    EXPECT_LT(level, 20000.0);
    // Each beat sounds: the first half second of every beat has sound.
    for (int beat = 0; beat < 4; ++beat) {
        std::vector<int16_t> part(back.begin() + beat * 44100, back.begin() + beat * 44100 + 20000);
        EXPECT_GT(rms(part), 100.0) << beat;
    }
}

TEST_F(MusicPlayerTest, ANewSegmentTakesOverAtTheNextBeat) {
    auto a = melody(8, 60);
    auto b = melody(2, 72);
    int sa = player.LoadBytes(a.data(), a.size());
    int sb = player.LoadBytes(b.data(), b.size());
    ASSERT_TRUE(player.Play(sa));
    render(30000); // past the first beat (22050)
    EXPECT_EQ(player.Current(), sa);
    ASSERT_TRUE(player.Play(sb));
    EXPECT_TRUE(player.IsPlaying(sb));
    EXPECT_TRUE(player.IsPlaying(sa)); // until its next beat
    render(44100 - 30000 - 10);
    EXPECT_EQ(player.Current(), sa);
    render(20);
    EXPECT_EQ(player.Current(), sb);
    EXPECT_FALSE(player.IsPlaying(sa));
    render(2 * 22050);
    EXPECT_EQ(player.Current(), -1);
    EXPECT_FALSE(player.IsAnyPlaying());
}

TEST_F(MusicPlayerTest, LoopMarkerRepeatsAndStopEndsIt) {
    auto m = melody(2, 60, true);
    int s = player.LoadBytes(m.data(), m.size());
    ASSERT_TRUE(player.Play(s));
    render(5 * 22050);
    EXPECT_TRUE(player.IsPlaying(s));
    EXPECT_GT(rms(render(11025)), 100.0); // still sounding on the fifth pass
    player.Stop();
    EXPECT_FALSE(player.IsPlaying(s));
    render(3 * 44100); // the release dies away
    EXPECT_EQ(rms(render(4410)), 0.0);
}

TEST_F(MusicPlayerTest, TempoChangesAndBadFiles) {
    midi::Writer w(100);
    w.Tempo(0, 0, 500000);  // 100 ticks = 0.5 s
    w.Tempo(0, 200, 250000); // then 100 ticks = 0.25 s
    w.Note(0, 0, 50, 0, 60, 100);
    w.EndAt(0, 400);
    auto bytes = w.Bytes();
    int s = player.LoadBytes(bytes.data(), bytes.size());
    EXPECT_EQ(player.SegmentFrames(s), static_cast<uint64_t>(1.5 * kMixerRate));

    testutil::TempDir dir;
    EXPECT_EQ(player.Load(dir.file("missing.sgt")), -1);
    dir.write("bad.sgt", "MThd\0\0\0\6\0\1\0\2");
    std::string err;
    EXPECT_EQ(player.Load(dir.file("bad.sgt"), &err), -1);
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(player.Play(99));
    EXPECT_FALSE(player.Play(-1));
    int count = player.SegmentCount();
    ASSERT_TRUE(w.WriteFile(dir.file("good.sgt")));
    EXPECT_EQ(player.Load(dir.file("good.sgt")), count);
}

TEST_F(MusicPlayerTest, AnAbsurdlyLongSegmentLoadsAndPlays) {
    // One tick a beat and an end two billion ticks on: the beat grid must not take all memory.
    midi::Writer w(1);
    w.Note(0, 0, 1, 0, 60, 100);
    w.EndAt(0, 0x7FFFFFF0);
    auto bytes = w.Bytes();
    int s = player.LoadBytes(bytes.data(), bytes.size());
    ASSERT_GE(s, 0);
    EXPECT_EQ(player.SegmentFrames(s), static_cast<uint64_t>(0x7FFFFFF0 * 0.5 * kMixerRate));
    auto m = melody(1);
    int next = player.LoadBytes(m.data(), m.size());
    ASSERT_TRUE(player.Play(s));
    render(4410);
    EXPECT_EQ(player.Current(), s);
    ASSERT_TRUE(player.Play(next)); // waits for the coarser grid
    render(4410);
    EXPECT_EQ(player.Current(), s);
    EXPECT_TRUE(player.IsPlaying(next));
}

} // namespace
