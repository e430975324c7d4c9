// Video clips: written by the clip writer, played back frame by frame with their sound.
#include "platform/audio/Mixer.h"
#include "platform/video/Video.h"
#include "platform/audio/Wav.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace platform;

namespace {

// Twelve frames at twelve a second make a clip of one second.
constexpr int kW = 64, kH = 48, kFrames = 12, kFps = 12;

// Frame i is one solid colour of a cycle of six.
void colourOf(int i, int& r, int& g, int& b) {
    static const int c[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 255, 255}};
    r = c[i % 6][0];
    g = c[i % 6][1];
    b = c[i % 6][2];
}

// Drops the low three bits of red and blue and the low two of green: 255, 255, 0 becomes 0xFFE0.
uint16_t to565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// Writes the test clip, giving each picture its share of a 440 Hz tone right after it. With
// channels at 0 the clip has no sound. Only Open and Close are handed err, so a failure while
// adding frames or sound shows in the result alone.
bool writeClip(const std::string& path, ClipOptions::Codec codec, int channels = 1, std::string* err = nullptr) {
    ClipOptions o;
    o.width = kW;
    o.height = kH;
    o.framesPerSecond = kFps;
    o.codec = codec;
    o.audioChannels = channels;
    o.audioRate = 22050;
    ClipWriter w;
    if (!w.Open(path, o, err)) return false;
    // The division drops the remainder: 22050 / 12 gives 1837 samples a frame, so the sound is
    // 22044 samples long, six short of a second. Without sound the size is worked out for one
    // channel and the buffer stays unused.
    std::vector<int16_t> tone(22050 / kFps * static_cast<size_t>(channels ? channels : 1));
    // Runs on across the frames. Starting at 0 for each one would break the wave at every picture
    // and upset the crossing count in the mixer test.
    int sample = 0;
    for (int i = 0; i < kFrames; ++i) {
        int r, g, b;
        colourOf(i, r, g, b);
        std::vector<uint16_t> px(static_cast<size_t>(kW) * kH, to565(r, g, b));
        if (!w.AddFrame(px.data(), kW)) return false;
        if (channels) {
            // One k is one moment in time, and the same value goes to each channel: in stereo, k =
            // 5 fills entries 10 and 11.
            for (size_t k = 0; k < tone.size() / static_cast<size_t>(channels); ++k, ++sample)
                for (int c = 0; c < channels; ++c)
                    tone[k * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                        static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * sample / 22050.0));
            // The length is given per channel: 3674 stereo values are passed as 1837.
            if (!w.AddAudio(tone.data(), static_cast<int>(tone.size()) / channels)) return false;
        }
    }
    return w.Close(err);
}

// Pulls sound out of the shared mixer by hand. The output is interleaved stereo, hence two values
// a frame.
std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    Mixer::Get().Render(out.data(), frames);
    return out;
}

// The result is 0 only when each sample is 0, so comparing it with 0.0 is a strict test for
// silence.
double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Each TEST_P below runs once for each codec listed at INSTANTIATE_TEST_SUITE_P, with a fresh
// fixture and so a temporary folder of its own.
class VideoTest : public ::testing::TestWithParam<ClipOptions::Codec> {
protected:
    testutil::TempDir dir;
};

TEST_P(VideoTest, GeneratedClipDecodesEveryFrameAtItsSize) {
    std::string path = dir.file("clip.avi");
    std::string err;
    ASSERT_TRUE(writeClip(path, GetParam(), 1, &err)) << err;
    VideoClip clip;
    ASSERT_TRUE(clip.Open(path, &err)) << err;
    EXPECT_EQ(clip.Width(), kW);
    EXPECT_EQ(clip.Height(), kH);
    EXPECT_NEAR(clip.FrameRate(), kFps, 0.01);
    EXPECT_TRUE(clip.HasSound());
    EXPECT_TRUE(clip.IsStopped()); // opened, not yet running
    EXPECT_FALSE(clip.Update());

    clip.Start();
    EXPECT_FALSE(clip.IsStopped());
    int frames = 0;
    while (clip.Update()) {
        const VideoFrame& f = clip.Frame();
        ASSERT_EQ(f.width, kW);
        ASSERT_EQ(f.height, kH);
        ASSERT_EQ(f.pitch, kW);
        ASSERT_EQ(f.pixels.size(), static_cast<size_t>(kW * kH));
        int r, g, b;
        colourOf(frames, r, g, b);
        // The middle pixel, 24 * 64 + 32 = 1568. Indexing by width is right here because the pitch
        // was just checked to equal it.
        uint16_t p = f.pixels[static_cast<size_t>(kH / 2 * kW + kW / 2)];
        // Full red comes back as 31 << 3 = 248, already 7 below 255. The margin of 24 leaves the
        // rest for the loss of the codec.
        EXPECT_NEAR(((p >> 11) & 31) << 3, r, 24) << "frame " << frames;
        EXPECT_NEAR(((p >> 5) & 63) << 2, g, 24) << "frame " << frames;
        EXPECT_NEAR((p & 31) << 3, b, 24) << "frame " << frames;
        ++frames;
        // Ends the test if Update never returns false.
        ASSERT_LE(frames, kFrames + 5);
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(clip.FramesShown(), kFrames);
    EXPECT_TRUE(clip.IsStopped());
    EXPECT_FALSE(clip.Update());
}

TEST_P(VideoTest, ClipSoundGoesThroughTheMixerUntilStopped) {
    std::string path = dir.file("clip.avi");
    ASSERT_TRUE(writeClip(path, GetParam(), 2));
    VideoClip clip;
    ASSERT_TRUE(clip.Open(path));
    EXPECT_EQ(rms(render(2205)), 0.0); // not running: silent
    clip.Start();
    // Three pictures stand for 0.25 s of clip, more than the 0.1 s rendered next.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(clip.Update());
    auto out = render(4410);
    // A sine with a peak of 8000 has an rms of 8000 / sqrt(2), about 5657.
    EXPECT_NEAR(rms(out), 8000 / std::sqrt(2.0), 600); // the 440 Hz tone, resampled to 44.1 kHz
    int crossings = 0;
    // Looks at the left channel only, the even entries. It starts at 1 because each step compares
    // a sample with the one before; a sine changes sign twice a period.
    for (size_t f = 1; f < out.size() / 2; ++f)
        if ((out[2 * (f - 1)] < 0) != (out[2 * f] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 88, 4); // 44 periods in 0.1 s
    clip.Stop();
    EXPECT_TRUE(clip.IsStopped());
    EXPECT_FALSE(clip.Update());
    EXPECT_EQ(rms(render(2205)), 0.0);
}

// Clips of any size, as other tools make them: every column of every picture is decoded, and
// the conversion stays inside the frame buffer (run under the address sanitizer).
TEST_P(VideoTest, ClipsOfOddSizesShowEveryColumn) {
    // Odd sizes and sizes that do not fill whole 16-pixel blocks, down to a single pixel, with
    // 64x48 as the even case.
    const struct {
        int w, h;
    } sizes[] = {{161, 121}, {162, 120}, {170, 96}, {318, 240}, {33, 17}, {1, 1}, {2, 3}, {63, 48}, {64, 48}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ClipOptions o;
        o.width = size.w;
        o.height = size.h;
        o.codec = GetParam();
        o.audioChannels = 0;
        const std::string path = dir.file("odd.avi");
        ClipWriter w;
        std::string err;
        ASSERT_TRUE(w.Open(path, o, &err)) << err;
        // Light grey with a white right-hand column and bottom row.
        std::vector<uint16_t> px(static_cast<size_t>(size.w) * size.h, to565(200, 200, 200));
        // The last column and row differ from the rest so that the edge holds real picture
        // content, where a conversion that works in groups of pixels is most likely to stop short.
        for (int y = 0; y < size.h; ++y) px[static_cast<size_t>(y) * size.w + size.w - 1] = 0xFFFF;
        for (int x = 0; x < size.w; ++x) px[static_cast<size_t>(size.h - 1) * size.w + x] = 0xFFFF;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.AddFrame(px.data(), size.w));
        ASSERT_TRUE(w.Close(&err)) << err;

        VideoClip clip;
        ASSERT_TRUE(clip.Open(path, &err)) << err;
        clip.Start();
        int frames = 0;
        while (clip.Update()) {
            const VideoFrame& f = clip.Frame();
            ASSERT_EQ(f.width, size.w);
            ASSERT_EQ(f.height, size.h);
            // The pitch may be larger than the width here, so rows are stepped by pitch and the
            // buffer must hold pitch * height.
            ASSERT_GE(f.pitch, size.w);
            ASSERT_GE(f.pixels.size(), static_cast<size_t>(f.pitch) * size.h);
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x) {
                    uint16_t p = f.pixels[static_cast<size_t>(y) * f.pitch + x];
                    // Green alone is enough: grey 200 is stored as 50 and read back as 200, and
                    // white gives 252, while a column that was left black gives 0. The limit of
                    // 150 allows for codec loss.
                    ASSERT_GE(((p >> 5) & 63) << 2, 150) << "pixel " << x << "," << y << " frame " << frames;
                }
            ++frames;
        }
        EXPECT_EQ(frames, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoTest,
                         ::testing::Values(ClipOptions::Codec::Mpeg4, ClipOptions::Codec::Mjpeg),
                         [](const auto& info) {
                             // The names become part of the test names, where GoogleTest takes
                             // only letters, digits and underscores.
                             return info.param == ClipOptions::Codec::Mpeg4 ? "Mpeg4" : "Mjpeg";
                         });

TEST(Video, WriterIsDeterministicAndClipsWithoutSoundPlay) {
    testutil::TempDir dir;
    ASSERT_TRUE(writeClip(dir.file("a.avi"), ClipOptions::Codec::Mpeg4, 0));
    ASSERT_TRUE(writeClip(dir.file("b.avi"), ClipOptions::Codec::Mpeg4, 0));
    std::string a = testutil::readFile(dir.file("a.avi")), b = testutil::readFile(dir.file("b.avi"));
    EXPECT_GT(a.size(), 1000u);
    // Compares whole files, so a time stamp or random id written into the clip would fail here.
    EXPECT_EQ(a, b);

    VideoClip clip;
    ASSERT_TRUE(clip.OpenGameFile(dir.str() + "/A.AVI")); // found in any letter case
    EXPECT_FALSE(clip.HasSound());
    clip.Start();
    // The cap of 100 ends the loop if the clip never stops, and the check after it then fails.
    int n = 0;
    while (clip.Update() && n < 100) ++n;
    EXPECT_EQ(n, kFrames);
}

TEST(Video, WriterRefusesOddSettings) {
    testutil::TempDir dir;
    ClipWriter w;
    ClipOptions o;
    o.width = 0;
    std::string err;
    EXPECT_FALSE(w.Open(dir.file("x.avi"), o, &err));
    EXPECT_FALSE(err.empty());
    o.width = 4097;
    EXPECT_FALSE(w.Open(dir.file("x.avi"), o, &err));
    EXPECT_FALSE(err.empty());
    // The width is made good again before the channel count is tried, so that the refusal is down
    // to the channels.
    o.width = 64;
    o.audioChannels = 3;
    EXPECT_FALSE(w.Open(dir.file("x.avi"), o));
    o.audioChannels = 1;
    EXPECT_FALSE(w.Open(dir.file("no/such/folder/x.avi"), o));
    // No Open has succeeded on this writer, so there is nothing to add to or to close.
    EXPECT_FALSE(w.AddAudio(nullptr, 0));
    EXPECT_FALSE(w.Close());
}

TEST(Video, MissingOrDamagedClipsAreRefused) {
    testutil::TempDir dir;
    ASSERT_TRUE(writeClip(dir.file("good.avi"), ClipOptions::Codec::Mpeg4, 1));
    std::string good = testutil::readFile(dir.file("good.avi"));
    std::string junk(4000, '\0');
    // Filler worked out from the index, so a failure repeats with the same bytes.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
    dir.write("junk.avi", junk);
    // Only the first 300 bytes of a good clip: it begins correctly but breaks off early.
    dir.write("head.avi", good.substr(0, 300));
    std::vector<int16_t> s(1000, 100);
    // A well-formed sound file under a clip's name: there are no pictures in it, so it must be
    // refused too.
    ASSERT_TRUE(wav::Write16(dir.file("sound.avi"), s.data(), s.size(), 1, 22050));
    dir.write("empty.avi", "");
    std::filesystem::create_directories(dir.path() / "folder.avi");
    for (const char* name : {"missing.avi", "junk.avi", "head.avi", "sound.avi", "empty.avi", "folder.avi"}) {
        SCOPED_TRACE(name);
        VideoClip clip;
        std::string err;
        EXPECT_FALSE(clip.Open(dir.file(name), &err));
        // Position 0 means that the message starts with the quoted path, so the reader learns
        // which file failed.
        EXPECT_EQ(err.find("\"" + dir.file(name) + "\": "), 0u) << err;
        EXPECT_FALSE(clip.IsOpen());
        EXPECT_TRUE(clip.IsStopped());
        EXPECT_EQ(clip.Width(), 0);
        // Starting a clip that was refused must do nothing: Update still finds no picture.
        clip.Start();
        EXPECT_FALSE(clip.Update());
    }
    // A clip cut in the middle plays what it has and then stops.
    dir.write("half.avi", good.substr(0, good.size() / 2));
    VideoClip clip;
    // Refusing the cut file is also accepted, hence an if and not an ASSERT.
    if (clip.Open(dir.file("half.avi"))) {
        clip.Start();
        int n = 0;
        while (clip.Update() && n < 100) ++n;
        EXPECT_GE(n, 1);
        EXPECT_LE(n, kFrames);
        EXPECT_TRUE(clip.IsStopped());
    }
    // Damage inside the pictures: still no crash, and the clip ends.
    std::string hurt = good;
    // Changes each seventh byte in the middle third and leaves the start and end of the file
    // alone. XOR with a value other than 0 alters each byte it touches. How many pictures survive
    // is left open; only an end is demanded.
    for (size_t i = good.size() / 3; i < good.size() * 2 / 3; i += 7) hurt[i] = static_cast<char>(hurt[i] ^ 0x5A);
    dir.write("hurt.avi", hurt);
    VideoClip hurtClip;
    if (hurtClip.Open(dir.file("hurt.avi"))) {
        hurtClip.Start();
        int n = 0;
        while (hurtClip.Update() && n < 100) ++n;
        EXPECT_LT(n, 100);
    }
}

TEST(Video, ClockPacesThePictures) {
    testutil::TempDir dir;
    ASSERT_TRUE(writeClip(dir.file("c.avi"), ClipOptions::Codec::Mjpeg, 0));
    VideoClip clip;
    uint32_t now = 1000;
    // The clock reads now by reference, so adding to the variable is what moves time for the clip.
    clip.SetClock([&] { return now; });
    ASSERT_TRUE(clip.Open(dir.file("c.avi")));
    clip.Start();
    ASSERT_TRUE(clip.Update()); // the first picture at once
    EXPECT_EQ(clip.FramesShown(), 1);
    now += 40;
    ASSERT_TRUE(clip.Update()); // not due yet (one picture lasts 83 ms)
    EXPECT_EQ(clip.FramesShown(), 1);
    // Now 90 ms after the start, past the 83 ms of the first picture.
    now += 50;
    ASSERT_TRUE(clip.Update());
    EXPECT_EQ(clip.FramesShown(), 2);
    // Now 590 ms after the start, when the eighth picture would be due (590 / 83.3 is just over
    // 7). The bounds below ask for more than one step but not for the whole way in a single call.
    now += 500; // late: catches up a few pictures at a time
    ASSERT_TRUE(clip.Update());
    EXPECT_GT(clip.FramesShown(), 3);
    EXPECT_LE(clip.FramesShown(), 6);
    // Far past the end of the clip. The remaining pictures are still stepped through, so the count
    // ends at kFrames and not beyond.
    now += 5000;
    int calls = 0;
    while (clip.Update() && calls < 100) ++calls;
    EXPECT_EQ(clip.FramesShown(), kFrames);
    EXPECT_TRUE(clip.IsStopped());
}

} // namespace
