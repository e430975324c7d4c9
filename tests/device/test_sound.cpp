// Sound effects: the WAV check, loading by name, the one-shot voices, the loop voice, volumes.
#include "device/DirectSound.h"
#include "platform/fs/Files.h"
#include "platform/audio/Mixer.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Writes the low byte first, as RIFF files need, whatever the machine's own byte order: 44100
// (0xAC44) becomes 44 AC 00 00.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
// The id must be exactly four characters, since nothing here pads or cuts it. No filler byte
// follows an odd-sized body, and the layout test makes use of that.
std::string chunk(const std::string& id, const std::string& body) {
    std::string s = id;
    put32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}
// Builds the 16-byte PCM format body: tag 1, channels, rate, bytes per second, bytes per frame,
// bits per sample. Mono at 22050 Hz gives 44100 bytes a second and 2 bytes a frame. Channel counts
// the check should refuse, such as 0 and 2, are written just the same.
std::string fmtBody(int channels, uint32_t rate) {
    std::string b;
    put16(b, 1);
    put16(b, static_cast<uint16_t>(channels));
    put32(b, rate);
    put32(b, rate * 2 * static_cast<uint32_t>(channels));
    put16(b, static_cast<uint16_t>(2 * channels));
    put16(b, 16);
    return b;
}
// A constant level lets a test read one rendered value and tell which sounds are in the mix.
// Negative levels pass through the unsigned cast with their bits unchanged.
std::string samples(size_t n, int16_t v) {
    std::string s;
    for (size_t i = 0; i < n; ++i) put16(s, static_cast<uint16_t>(v));
    return s;
}
// RIFF size word is not looked at by the check; the chunks are what count.
std::string riff(const std::string& afterWave) {
    std::string s = "RIFF";
    put32(s, static_cast<uint32_t>(4 + afterWave.size()));
    return s + "WAVE" + afterWave;
}
// The headers take 44 bytes: 12 for RIFF and WAVE, 8 plus 16 for the format chunk and 8 for the
// data header. Tests that cut files short count from there.
std::string monoWav(uint32_t rate, size_t n, int16_t v) {
    return riff(chunk("fmt ", fmtBody(1, rate)) + chunk("data", samples(n, v)));
}

// Runs the check and hands back the format and size when asked, after a rejection as well as a
// success. The starting values 0 and 4 are just placeholders; 4 is none of the accepted formats 0
// to 2.
bool check(const std::string& s, int32_t* format = nullptr, int32_t* size = nullptr) {
    const uint8_t* data = nullptr;
    int32_t sz = 0, f = 4;
    bool ok = CheckWave(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &data, &sz, &f);
    if (format) *format = f;
    if (size) *size = sz;
    if (ok) {
        // Whatever size the file claims, an accepted data range must lie inside the buffer passed
        // in, because callers would read that many bytes from it.
        EXPECT_TRUE(data >= reinterpret_cast<const uint8_t*>(s.data()) &&
                    data + sz <= reinterpret_cast<const uint8_t*>(s.data()) + s.size());
    }
    return ok;
}

TEST(WaveCheck, AcceptsTheThreeMonoRatesOnly) {
    // A format of -1 marks a file that must be refused. The rate has to match exactly: 44101 fails
    // although it is one off an accepted rate.
    struct {
        int channels;
        uint32_t rate;
        int format;
    } cases[] = {{1, 44100, 0}, {1, 22050, 1}, {1, 11025, 2}, {2, 44100, -1}, {2, 22050, -1},
                 {1, 48000, -1}, {1, 8000, -1}, {1, 44101, -1}, {0, 44100, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.rate);
        std::string w = riff(chunk("fmt ", fmtBody(c.channels, c.rate)) + chunk("data", samples(10, 1)));
        int32_t format = 4, size = 0;
        EXPECT_EQ(check(w, &format, &size), c.format >= 0);
        if (c.format >= 0) {
            EXPECT_EQ(format, c.format);
            // Ten samples of two bytes each; the size is counted in bytes, not samples.
            EXPECT_EQ(size, 20);
        }
    }
}

TEST(WaveCheck, ChunkLayout) {
    std::string fmt = chunk("fmt ", fmtBody(1, 22050));
    std::string data = chunk("data", samples(8, 3));
    // A LIST chunk between the format and the data is walked over.
    EXPECT_TRUE(check(riff(fmt + chunk("LIST", "INFOabcd") + data)));
    // The format chunk must follow "WAVE" at once.
    EXPECT_FALSE(check(riff(chunk("LIST", "INFOabcd") + fmt + data)));
    // No data chunk, or one past the end.
    EXPECT_FALSE(check(riff(fmt)));
    EXPECT_FALSE(check(riff(fmt + chunk("LIST", "xy"))));
    // A format chunk whose size runs past the file.
    std::string big = riff(fmt + data);
    // The format chunk's size word sits at offsets 16 to 19, after the 12-byte RIFF header and the
    // 4-byte id. Changing its lowest and highest bytes turns 16 into 0x7F00007F, far past the end
    // of the file.
    big[16] = '\x7F';
    big[19] = '\x7F';
    EXPECT_FALSE(check(big));
    // Not RIFF / not WAVE / too short.
    std::string w = riff(fmt + data);
    // The unchanged file passes first, so each refusal below comes from the one thing altered
    // there.
    EXPECT_TRUE(check(w));
    EXPECT_FALSE(check("RIFX" + w.substr(4)));
    EXPECT_FALSE(check(w.substr(0, 8) + "WAVX" + w.substr(12)));
    // 27 bytes end inside the format body, which starts at offset 20 and needs 16 bytes.
    EXPECT_FALSE(check(w.substr(0, 27)));
    EXPECT_FALSE(check(""));
    // Odd-sized chunks are not padded: a chunk of 3 bytes is followed right after.
    EXPECT_TRUE(check(riff(fmt + chunk("junk", "abc") + data)));
    // A data chunk that claims more than the file holds is cut to what is there.
    std::string cut = riff(fmt + data).substr(0, 44 + 6);
    int32_t size = 0;
    ASSERT_TRUE(check(cut, nullptr, &size));
    EXPECT_EQ(size, 6);
    // The data chunk header itself cut short: rejected.
    EXPECT_FALSE(check(riff(fmt + data).substr(0, 44 - 2)));
}

// Pulls sound straight from the mixer, so time in these tests moves only with the frames asked
// for. The result is interleaved stereo: out[2 * i] is the left sample of frame i.
std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform::Mixer::Get().Render(out.data(), frames);
    return out;
}

class SoundTest : public ::testing::Test {
protected:
    // The file manager must exist before a sound is loaded from disk. Init() is left to the tests,
    // because some of them need the service without a device.
    void SetUp() override {
        platform::SetBackend(std::make_unique<platform::HeadlessBackend>());
        platform::SetSoundEnabled(true);
        cwd = std::make_unique<testutil::ScopedCwd>(dir.path());
        CMgrFile::ResetPaths();
        files = std::make_unique<CMgrFile>();
        sound = std::make_unique<CDirectSound>();
    }
    // Undoes SetUp in reverse order. Tests may already have reset sound or files themselves;
    // resetting an empty pointer does nothing.
    void TearDown() override {
        sound.reset();
        files.reset();
        CMgrFile::ResetPaths();
        cwd.reset();
        platform::SetBackend(nullptr);
    }
    // Writes a constant-level mono file and loads it at once, returning the sound's index. The
    // default 2000 samples last about 45 ms at 44100 Hz, so a sound is still going after the short
    // renders most tests use.
    int LoadLevel(const std::string& name, int16_t level, int volume = 100, uint32_t rate = 44100,
                  size_t n = 2000) {
        dir.write(name, monoWav(rate, n, level));
        return sound->Load(name, volume);
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::ScopedCwd> cwd;
    std::unique_ptr<CMgrFile> files;
    std::unique_ptr<CDirectSound> sound;
};

TEST_F(SoundTest, InitMakesFourVoicesAndThePrimaryBuffer) {
    EXPECT_TRUE(GlobalPtr<CDirectSound>::Exists());
    // Construction registers the service but opens no device; that is left to Init().
    EXPECT_FALSE(sound->HasDevice());
    sound->Init(nullptr);
    ASSERT_TRUE(sound->HasDevice());
    for (int v = 0; v < 4; ++v) {
        ASSERT_NE(sound->GetVoice(v), nullptr);
        // 153600 bytes hold 76800 mono 16-bit samples, about 1.74 seconds at 44100 Hz. The size is
        // the same for the four voices and does not depend on the sound played.
        EXPECT_EQ(sound->GetVoice(v)->Size(), 153600u);
    }
    EXPECT_EQ(sound->GetVoice(4), nullptr);
    ASSERT_NE(sound->GetPrimaryBuffer(), nullptr);
    platform::WaveFormat f;
    sound->GetPrimaryBuffer()->GetFormat(&f);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 44100u);
    sound.reset();
    EXPECT_FALSE(GlobalPtr<CDirectSound>::Exists());
}

TEST_F(SoundTest, LoadRegistersByNameIgnoringCase) {
    sound->Init(nullptr);
    int a = LoadLevel("Sounds/Splash.wav", 1000, 90);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(sound->GetSound(a).nVolume, 90);
    // 2000 samples at two bytes each.
    EXPECT_EQ(sound->GetSound(a).nDataSize, 4000);
    EXPECT_EQ(sound->GetSound(a).nFormat, 0);
    // The same name in other letters is the same sound; the file is not looked at again.
    std::filesystem::remove(dir.file("Sounds/Splash.wav"));
    // With the file gone, a second read would fail, so getting the same index shows that the name
    // is looked up first.
    EXPECT_EQ(sound->Load("SOUNDS/splash.WAV", 50), a);
    EXPECT_EQ(sound->GetSoundCount(), 1);

    EXPECT_EQ(sound->Load("missing.wav", 100), -1);
    dir.write("stereo.wav", riff(chunk("fmt ", fmtBody(2, 44100)) + chunk("data", samples(10, 1))));
    EXPECT_EQ(sound->Load("stereo.wav", 100), -1);
    dir.write("text.wav", "hello");
    EXPECT_EQ(sound->Load("text.wav", 100), -1);
    // Index 1 directly after index 0: the three failed loads in between registered nothing.
    EXPECT_EQ(LoadLevel("b.wav", 10, 100, 11025), 1);
    EXPECT_EQ(sound->GetSound(1).nFormat, 2);
    EXPECT_EQ(sound->GetSoundCount(), 2);
}

TEST_F(SoundTest, SoundsAreFoundInTheDataFolders) {
    // The folder is added with backslashes and other capitals than the file written below, so the
    // search has to cope with both.
    files->AddPath("Sounds\\underwater\\");
    dir.write("sounds/Underwater/bubble.wav", monoWav(22050, 100, 5));
    EXPECT_EQ(sound->Load("sounds\\surface sounds\\bubble.wav", 100), 0); // by its last component
    EXPECT_EQ(sound->Load("other.wav", 100), -1);
    dir.write("sounds/Underwater/Click.wav", monoWav(22050, 100, 5));
    // PlaySound takes a bare name too and finds it through the same folders.
    EXPECT_TRUE(PlaySound("click.wav", nullptr, SND_ASYNC));
    // Stops the click, which would otherwise still be playing.
    PlaySound(nullptr, nullptr, SND_PURGE);

    files.reset(); // without the file manager loading raises its error
    EXPECT_THROW(sound->Load("new.wav", 100), GlobalPtr<CMgrFile>::error);
    // A known name is answered before the file manager is needed, so the missing manager does not
    // matter here.
    EXPECT_EQ(sound->Load("SOUNDS\\SURFACE SOUNDS\\BUBBLE.WAV", 100), 0); // known names still answer
}

TEST_F(SoundTest, FifthOneShotReusesVoiceZeroAndCutsTheFirst) {
    sound->Init(nullptr);
    // Distinct levels make the sum show which voices sound: the first four give 10000, and with
    // 100 in place of 1000 the sum is 9100.
    int levels[5] = {1000, 2000, 3000, 4000, 100};
    int idx[5];
    for (int i = 0; i < 5; ++i) idx[i] = LoadLevel("s" + std::to_string(i) + ".wav", static_cast<int16_t>(levels[i]));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sound->Play(idx[i]), i);
    auto out = render(10);
    EXPECT_EQ(out[0], 10000);
    // Voices are handed out in turn, not by which one is free. Voice 0 has played just 10 of its
    // 2000 samples, yet it is taken over and its sound cut off.
    EXPECT_EQ(sound->Play(idx[4]), 0);
    out = render(10);
    EXPECT_EQ(out[0], 2000 + 3000 + 4000 + 100);
    EXPECT_EQ(sound->Play(-1), -1);
    EXPECT_EQ(sound->Play(99), -1);
    // The two refused calls did not use up a turn, so the next voice is 1, following the 0 given
    // to the fifth sound.
    EXPECT_EQ(sound->Play(idx[0]), 1); // the round goes on
}

TEST_F(SoundTest, AVoiceIsBusyForItsWholeLength) {
    sound->Init(nullptr);
    int s = LoadLevel("short.wav", 500, 100, 44100, 100);
    int v = sound->Play(s);
    EXPECT_EQ(sound->IsPlaying(v), 1);
    auto out = render(200);
    // Frame 99 holds the last of the 100 samples and frame 100 the first moment after it.
    EXPECT_EQ(out[2 * 99], 500);
    EXPECT_EQ(out[2 * 100], 0); // silence after the sound, but the voice plays on
    EXPECT_EQ(sound->IsPlaying(v), 1);
    // Together with the 200 frames already pulled this makes 76800, the voice's full length, and
    // that is when it counts as finished.
    render(76800 - 200);
    EXPECT_EQ(sound->IsPlaying(v), 0);
    EXPECT_EQ(sound->IsPlaying(4), 0);
    EXPECT_EQ(sound->IsPlaying(-1), 0);

    // A slower sound plays at its own rate: 11025 Hz lasts four times as long.
    int slow = LoadLevel("slow.wav", 800, 100, 11025, 100);
    sound->Play(slow);
    out = render(500);
    // 100 samples at a quarter of the mixer's rate fill 400 frames. The probes stand 10 frames to
    // either side of that point, clear of the exact edge.
    EXPECT_EQ(out[2 * 390], 800);
    EXPECT_EQ(out[2 * 410], 0);
}

TEST_F(SoundTest, VolumeInHundredthsOfADecibel) {
    sound->Init(nullptr);
    // The value is (volume - 100) * 100, with the volume held to 0 to 100: 90 gives -1000, while
    // -5 counts as 0 and gives -10000, and 150 counts as 100 and gives 0.
    struct {
        int volume;
        LONG db;
    } cases[] = {{100, 0}, {0, -10000}, {-5, -10000}, {90, -1000}, {50, -5000}, {150, 0}};
    for (auto c : cases) {
        CDirectSound::soundInfo info;
        info.nVolume = c.volume;
        EXPECT_EQ(sound->VolumeFor(info), c.db) << c.volume;
    }
    int full = LoadLevel("full.wav", 10000, 100);
    int mute = LoadLevel("mute.wav", 10000, 0);
    int ninety = LoadLevel("ninety.wav", 10000, 90);
    sound->Play(full);
    EXPECT_EQ(render(4)[0], 10000);
    sound->Play(mute);
    EXPECT_EQ(render(4)[0], 10000); // the muted one adds nothing
    sound->Play(ninety);
    // The first sound plays on at 10000, and -10 dB scales the new one by 10^(-10/20), about
    // 0.316, which adds 3162. One unit of rounding is allowed.
    EXPECT_NEAR(render(4)[0], 10000 + 3162, 1); // -10 dB
    // Starts at 1, a value outside the range of volumes, so the check cannot pass unless the call
    // really wrote its result.
    LONG vol = 1;
    sound->GetVoice(0)->GetVolume(&vol);
    EXPECT_EQ(vol, 0);
    sound->GetVoice(1)->GetVolume(&vol);
    EXPECT_EQ(vol, -10000);
}

TEST_F(SoundTest, PlayLoopTwiceIsSilentAndAnotherSwitches) {
    sound->Init(nullptr);
    // Ten samples are far shorter than the 100 frames rendered, so a level near the end of the
    // render can only come from repeating.
    int a = LoadLevel("a.wav", 1500, 100, 44100, 10);
    int b = LoadLevel("b.wav", -2500, 100, 22050, 10);
    sound->PlayLoop(a);
    ASSERT_NE(sound->GetLoopBuffer(), nullptr);
    auto out = render(100);
    EXPECT_EQ(out[2 * 95], 1500); // still going after ten samples
    // Asking for the sound that is already looping works as a switch: it ends the loop and drops
    // the buffer, so a caller that repeats the request turns it off.
    sound->PlayLoop(a);
    EXPECT_EQ(sound->GetLoopBuffer(), nullptr);
    EXPECT_EQ(render(10)[0], 0);

    sound->PlayLoop(a);
    // A different index replaces the running loop instead of ending it. The new buffer takes the
    // new sound's own rate, 22050 Hz.
    sound->PlayLoop(b);
    out = render(100);
    EXPECT_EQ(out[0], -2500);
    EXPECT_EQ(out[2 * 90], -2500);
    DWORD hz = 0;
    sound->GetLoopBuffer()->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);

    // StopLoop keeps the voice and the sound: asking for it again now silences.
    sound->StopLoop();
    EXPECT_NE(sound->GetLoopBuffer(), nullptr);
    EXPECT_EQ(render(10)[0], 0);
    // The service still remembers b as its loop sound after StopLoop(), so this counts as the
    // second request and releases the buffer instead of restarting it.
    sound->PlayLoop(b);
    EXPECT_EQ(sound->GetLoopBuffer(), nullptr);
    sound->PlayLoop(-1);
    EXPECT_EQ(sound->GetLoopBuffer(), nullptr);

    // Loop and one-shots sound together.
    sound->PlayLoop(a);
    sound->Play(b);
    // The mix is a signed sum, -1000 here, so the loop and the one-shot are both in it.
    EXPECT_EQ(render(4)[0], 1500 - 2500);
}

TEST_F(SoundTest, WithoutADeviceLoadingWorksAndPlayingDoesNothing) {
    // Sound is off during Init() alone, so the service stays without a device even though sound is
    // back on afterwards.
    platform::SetSoundEnabled(false);
    sound->Init(nullptr);
    platform::SetSoundEnabled(true);
    EXPECT_FALSE(sound->HasDevice());
    int a = LoadLevel("a.wav", 1000);
    EXPECT_EQ(a, 0);
    // The turn of voices moves on without a device: Play still returns 0 and then 1, though
    // nothing sounds and IsPlaying reports 0.
    EXPECT_EQ(sound->Play(a), 0);
    EXPECT_EQ(sound->Play(a), 1);
    EXPECT_EQ(sound->IsPlaying(0), 0);
    sound->PlayLoop(a);
    EXPECT_EQ(sound->GetLoopBuffer(), nullptr);
    sound->StopLoop();
    EXPECT_EQ(render(10)[0], 0);
}

TEST_F(SoundTest, EmptySoundLoadsButDoesNotLoop) {
    sound->Init(nullptr);
    // A data chunk of size 0 is valid, so the sound gets an index like any other.
    dir.write("empty.wav", riff(chunk("fmt ", fmtBody(1, 44100)) + chunk("data", "")));
    int e = sound->Load("empty.wav", 100);
    ASSERT_EQ(e, 0);
    // With no samples there is nothing to repeat, so no loop buffer is made and no error is
    // raised.
    EXPECT_NO_THROW(sound->PlayLoop(e));
    EXPECT_EQ(sound->GetLoopBuffer(), nullptr);
    // A one-shot uses a voice of fixed size, so even an empty sound keeps it busy for the full
    // 76800 samples.
    int v = sound->Play(e);
    EXPECT_EQ(sound->IsPlaying(v), 1); // a whole voice of silence
    EXPECT_EQ(render(4)[0], 0);
}

TEST_F(SoundTest, PlaySoundPlaysOneFileAndPurges) {
    dir.write("Click.wav", monoWav(22050, 500, 700));
    EXPECT_TRUE(PlaySound("click.wav", nullptr, SND_ASYNC));
    // PlaySound plays outside the four voices, hence the separate query. It works here although
    // Init() was not called on the sound service.
    EXPECT_TRUE(platform::IsWavFileAsyncPlaying());
    EXPECT_EQ(render(4)[0], 700);
    // A null name with the purge flag stops the current file and still reports success, unlike a
    // name that cannot be found.
    EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
    EXPECT_FALSE(platform::IsWavFileAsyncPlaying());
    EXPECT_EQ(render(4)[0], 0);
    EXPECT_FALSE(PlaySound("none.wav", nullptr, SND_ASYNC));
    // A sound still playing when the sound service goes (the game ends) stops with it.
    EXPECT_TRUE(PlaySound("click.wav", nullptr, SND_ASYNC));
    // Destroying the service has to end the file started through PlaySound as well, although no
    // voice of its own is playing it.
    sound.reset();
    EXPECT_FALSE(platform::IsWavFileAsyncPlaying());
    EXPECT_EQ(render(4)[0], 0);
}

} // namespace
