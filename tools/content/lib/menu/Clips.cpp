// The menu's video clips, flown through the generated locations with the game's own renderer
// and encoded with the platform's clip writer, each with its caption file:
//   menuData\Marrowfin.avi (start-up), menuData\Intro.avi (the six places),
//   menuData\Credits.avi, and menuData\movieList.script naming the start-up clips (the intro
//   last, so "Play Intro" plays it).
#include "content/lib/menu/MenuArt.h"

#include "content/lib/world/PreviewEngine.h"
#include "content/lib/world/World.h"
#include "platform/video/Video.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace content::menu {

namespace {

// Wider than the screen's 4:3, so the video screen shows the clip between two bands that hold
// the captions (a 4:3 clip would fill the screen and hide them).
constexpr int kClipWidth = 320, kClipHeight = 180, kFps = 15;
constexpr int kCropTop = (world::kHeight - 2 * kClipHeight) / 2; // rows of the render left out

struct Caption {
    int start, duration; // seconds
    const char* top;     // "blank" for none
    const char* bottom;
};

struct Shot {
    int location;
    float seconds;
    float heading, turn; // degrees at the start, degrees turned over the shot
    float depth;         // eye height (negative)
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Renders the shots one after another into one clip (the middle 16:9 of each render at half
// size: each picture is the mean of 2 x 2 pixels) and writes it and its captions.
void WriteClip(Output& out, const std::string& name, const std::vector<Shot>& shots, const std::vector<Caption>& captions) {
    namespace fs = std::filesystem;
    const std::string tmp = (fs::temp_directory_path() / ("mfcontent-clip-" + std::to_string(::getpid()) + ".avi")).string();
    platform::ClipWriter writer;
    platform::ClipOptions opt;
    opt.width = kClipWidth;
    opt.height = kClipHeight;
    opt.framesPerSecond = kFps;
    opt.audioChannels = 0;
    std::string err;
    if (!writer.Open(tmp, opt, &err)) throw std::runtime_error("cannot write the clip " + name + ": " + err);
    std::vector<uint8_t> rgb(size_t(kClipWidth) * kClipHeight * 3);
    const std::string root = fs::absolute(out.Root()).string();
    for (const Shot& s : shots) {
        const world::LocationInfo& loc = world::Locations().at(size_t(s.location));
        const int count = int(std::lround(s.seconds * kFps));
        world::RenderFlight(
            root, loc, count,
            [&](int n) {
                const float t = float(n) / float(count), h = (s.heading + s.turn * t) * 3.14159265f / 180;
                // Glide forward along the heading, rising and sinking a little.
                const float dist = 14 * t;
                return world::ViewPose{{std::sin(h) * dist, s.depth + 1.5f * std::sin(t * 3.14159265f), std::cos(h) * dist},
                                       s.heading + s.turn * t, 12};
            },
            [&](int, const uint16_t* px) {
                for (int y = 0; y < kClipHeight; ++y)
                    for (int x = 0; x < kClipWidth; ++x) {
                        int sum[3] = {0, 0, 0};
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx) {
                                const uint16_t p = px[size_t(kCropTop + 2 * y + dy) * world::kWidth + size_t(2 * x + dx)];
                                sum[0] += ((p >> 11) & 31) * 255 / 31;
                                sum[1] += ((p >> 5) & 63) * 255 / 63;
                                sum[2] += (p & 31) * 255 / 31;
                            }
                        uint8_t* o = &rgb[(size_t(y) * kClipWidth + size_t(x)) * 3];
                        for (int c = 0; c < 3; ++c) o[c] = uint8_t(sum[c] / 4);
                    }
                if (!writer.AddFrameRgb24(rgb.data(), kClipWidth * 3)) throw std::runtime_error("cannot encode the clip " + name);
            });
    }
    if (!writer.Close(&err)) throw std::runtime_error("cannot finish the clip " + name + ": " + err);
    out.Write(name, ReadBytes(tmp));
    std::error_code ec;
    fs::remove(tmp, ec);
    std::string text = "; Captions: [start,duration] in seconds, the top line, the bottom line.\n";
    for (const Caption& c : captions) {
        char head[32];
        std::snprintf(head, sizeof head, "[%d,%d]\n", c.start, c.duration);
        text += std::string("\n") + head + c.top + "\n" + c.bottom + "\n";
    }
    out.WriteText(name.substr(0, name.rfind('.') + 1) + "txt", text);
}

} // namespace

void GenerateClips(Output& out, Rng&) {
    WriteClip(out, "menuData\\Marrowfin.avi", {{0, 4, 90, 25, -8}},
              {{0, 4, "MARROWFIN", "Spear-fishing in six seas"}});
    std::vector<Shot> intro;
    std::vector<Caption> introCaptions;
    const char* lines[] = {"Kelp forests and bluefin tuna", "Blue marlin over the sea fans", "Ragged-tooth sharks on the old reef",
                           "Trevally in the clearest water", "Big tuna, and the great white", "Coral gardens and sailfish"};
    int at = 0;
    for (const world::LocationInfo& loc : world::Locations()) {
        intro.push_back({loc.index, 3, loc.viewHeading, 20, -9});
        introCaptions.push_back({at, 3, loc.name, lines[loc.index]});
        at += 3;
    }
    WriteClip(out, "menuData\\Intro.avi", intro, introCaptions);
    WriteClip(out, "menuData\\Credits.avi", {{5, 10, 300, -30, -8}, {3, 9, 0, 30, -9}, {0, 9, 90, -20, -9}},
              {{0, 4, "MARROWFIN", "A game of our own, made with free software"},
               {4, 4, "Graphics, sound and input", "SDL2"},
               {8, 4, "Type", "FreeType, fontconfig, Liberation and DejaVu fonts"},
               {12, 4, "Music", "FluidSynth and the TimGM6mb SoundFont"},
               {16, 4, "Video and compression", "FFmpeg and zlib"},
               {20, 4, "Tests and timing", "GoogleTest and Google Benchmark"},
               {24, 4, "Thank you for diving", "blank"}});
    out.WriteText("menuData\\movieList.script", "; The start-up clips, in order; \"Play Intro\" plays the last.\n"
                                                "menuData\\Marrowfin.avi\nmenuData\\Intro.avi\n");
}

} // namespace content::menu
