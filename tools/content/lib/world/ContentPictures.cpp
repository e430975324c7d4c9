// Pictures of the dive's and the pier's content drawn by the game's own code, for the docs:
// both divers in each animation state, the dock scene with a hanging fish, and the dive panel
// with its gauges in the normal and the warning states.
#include "content/lib/world/World.h"

#include "content/lib/pictures/Lettering.h"
#include "content/lib/pictures/Panel.h"
#include "content/lib/world/DiverBody.h"
#include "content/lib/world/Dock.h"
#include "content/lib/world/PreviewEngine.h"
#include "files/FileParser.h"
#include "files/saved/GameRecords.h"
#include "platform/fs/Files.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Png.h"
#include "platform/res/Resources.h"
#include "scene/Frame.h"
#include "scene/Model.h"
#include "scene/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace content::world {

namespace {

namespace fs = std::filesystem;

// A failed write becomes an exception, so the run stops at that picture instead of going on
// without it.
void Save(const platform::RgbImage& img, const std::string& path) {
    std::string err;
    if (!platform::WritePng(path, img, err)) throw std::runtime_error("cannot write " + path + ": " + err);
}

// Takes the whole frame, whatever viewport was set; PierPicture relies on this to fill the rows
// below its view.
platform::RgbImage Grab(Engine& e) { return platform::RgbFrom565(e.color.data(), kWidth, kHeight, kWidth); }

// A picture shrunk by a whole factor (box filter) into a sheet at (x, y).
void Paste(platform::RgbImage& sheet, const platform::RgbImage& img, int factor, int x0, int y0) {
    // Rows and columns left over after the division by factor are dropped.
    for (int y = 0; y < img.height / factor; ++y)
        for (int x = 0; x < img.width / factor; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                // Averages one channel over a factor x factor block; with factor 2, four values
                // are summed and divided by 4.
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i) sum += img.rgb[(size_t(y * factor + j) * size_t(img.width) + size_t(x * factor + i)) * 3 + size_t(c)];
                size_t o = (size_t(y0 + y) * size_t(sheet.width) + size_t(x0 + x)) * 3 + size_t(c);
                // Clips at the right and bottom edges only, so x0 and y0 must not be negative.
                if (x0 + x < sheet.width && y0 + y < sheet.height) sheet.rgb[o] = uint8_t(sum / (factor * factor));
            }
}

// A label painted over a sheet.
void Label(platform::RgbImage& sheet, const std::string& text, int x, int y) {
    // The lettering needs a Canvas, so the whole sheet is copied into one, written on and
    // converted back. Set makes each pixel opaque, which keeps ToImage from turning any of them
    // into the colour key.
    Canvas c(sheet.width, sheet.height);
    for (int i = 0; i < sheet.width * sheet.height; ++i)
        c.Set(i % sheet.width, i / sheet.width, MakeRgb(sheet.rgb[size_t(i) * 3], sheet.rgb[size_t(i) * 3 + 1], sheet.rgb[size_t(i) * 3 + 2]));
    pictures::Lettering(c, text, float(x), float(y), 8, 1.6f, MakeRgb(250, 240, 200));
    sheet = c.ToImage();
}

// Finds the first and last frame whose name contains the prefix, at any position in the name. The
// frames of a state are expected to stand together, as whatever lies between the two counts as
// part of the run.
std::pair<int, int> Run(CModel* m, const std::string& prefix) {
    int first = -1, last = -1;
    const auto& names = m->GetFrameNames();
    for (int i = 0; i < int(names.size()); ++i)
        if (names[size_t(i)].find(prefix) != std::string::npos) {
            if (first < 0) first = i;
            last = i;
        }
    // Without this a missing state would give frame -1 to the caller.
    if (first < 0) throw std::runtime_error("no frames named " + prefix);
    return {first, last};
}

// The divers: each state of the swimmer at a frame in the middle of its run, then the dock
// diver breathing and cheering; one sheet per diver.
void DiverSheet(Engine& e, bool female, const std::string& path) {
    platform::RgbImage sheet;
    sheet.width = 1280;
    sheet.height = 480;
    sheet.rgb.assign(size_t(sheet.width) * size_t(sheet.height) * 3, 0);
    CCamera* cam = GlobalPtr<CCamera>::Get();
    // The male in the first colours; the female in others, as the selection screen sets them.
    const char* const parts[5][2] = {{"snork000", "snork001"}, {"lng_suit000", "lng_suit003"}, {"med_suit000", "med_suit003"},
                                     {"fin000", "fin005"},     {"mask000", "mask001"}};
    // For the male each texture is mapped to itself, so both divers go through the same calls.
    for (const auto& part : parts) CModel::SetTextureSubstitution(part[0], female ? part[1] : part[0]);
    e.engine->SetFogColor(RGB(36, 110, 140));
    e.engine->SetFogRange(40, 90);
    struct Shot {
        std::string prefix;
        bool dock;
    };
    // The sheet holds 4 x 2 tiles of 320 x 240, so there is room for eight shots. A ninth would
    // start at y = 480 and be clipped away by Paste.
    std::vector<Shot> shots;
    for (const DiverAnimation& a : DiverAnimations()) shots.push_back({a.prefix, false});
    shots.push_back({"breathe", true});
    shots.push_back({"win", true});
    int tile = 0;
    for (const Shot& s : shots) {
        std::string model = s.dock ? DockDiverModelName(female) : SwimmerModelName(female);
        std::unique_ptr<CFrame> fr(e.engine->CreateModelFrame(model));
        if (!fr) throw std::runtime_error("cannot load " + model);
        CModel* m = fr->GetModel();
        auto [first, last] = Run(m, s.prefix);
        m->SetAnimationRange(0, 0);
        // A one-shot shows its movement in its first step; a loop is shown part way.
        bool oneShot = s.prefix == "stretch" || s.prefix == "glide";
        // Whole-number arithmetic: a loop running from frame 10 to 22 is shown at 10 + 12 * 2 / 3
        // = 18, a one-shot starting at 10 is shown at 11.
        m->SetAnimationTime(float(oneShot ? first + 1 : first + (last - first) * 2 / 3));
        // The camera is shared by the shots and placed differently for swimmer and dock diver, so
        // each shot starts from a reset one.
        cam->Reset();
        if (s.dock) {
            fr->SetModelScale(2.0f);
            cam->SetPosition(2.5f, 3.6f, -9.5f);
            cam->SetTarget(0, 2.6f, 0);
        } else {
            m->SetOffset(0, 0, 0); // as the diver sets it
            cam->SetPosition(3.4f, 2.5f, -2.3f);
            cam->SetTarget(0, 1.0f, 0.25f);
        }
        e.engine->PrepareModels();
        e.engine->Render();
        // Tiles fill row by row: tile 5 goes to (320, 240).
        int tx = (tile % 4) * 320, ty = (tile / 4) * 240;
        Paste(sheet, Grab(e), 2, tx, ty);
        Label(sheet, s.prefix, tx + 8, ty + 16);
        ++tile;
        // Releases this shot's model before the next one is created.
        fr.reset();
    }
    // The substitutions belong to the CModel class, not to one model, so they would otherwise
    // carry over into the pictures drawn next.
    CModel::ClearTextureSubstitutions();
    Save(sheet, path);
}

// The pier as its scene sets it up: the location's water, the dock, the diver on the dock and a
// fish hung at its place; the camera where the scene starts and where it ends, side by side.
void PierPicture(Engine& e, int32_t species, const std::string& path) {
    const LocationInfo& loc = Locations()[0];
    std::vector<std::string> terrain;
    CFileParser p(LevelScriptName(loc));
    // An empty string ends both the list of sections and the values of a section. Values outside
    // "Terrain" are read and dropped.
    for (std::string sec = p.ReadSection(); !sec.empty(); sec = p.ReadSection())
        for (std::string v = p.ReadValue(); !v.empty(); v = p.ReadValue())
            if (sec == "Terrain") terrain.push_back(v);
    CWaterPlane water(terrain);
    std::unique_ptr<CFrame> dock(e.engine->CreateModelFrame("dock"));
    std::unique_ptr<CFrame> diver(e.engine->CreateModelFrame("m_lngdock0"));
    // The species decides the model, the place and the scale of the hung fish, so the picture
    // follows the game's own hanging data.
    hangInfo h = GetHangInfo(species);
    std::unique_ptr<CFrame> fish(e.engine->CreateModelFrame(h.strModel));
    if (!dock || !diver || !fish) throw std::runtime_error("the pier's models do not load");
    dock->SetPosition(0, kDockY, kDockZ);
    diver->SetPosition(3.75f, 1.75f, 26.0f);
    diver->SetModelScale(2.0f);
    fish->SetPosition(h.vPosition.x, h.vPosition.y, h.vPosition.z);
    fish->SetModelScale(h.fScale);
    // The view is 382 rows high, which leaves 98 of the 480 rows for the panel.
    e.engine->SetViewportRect(RECT{0, 0, 640, 382});
    e.engine->SetFogColor(RGB(int(loc.fog.r * 255), int(loc.fog.g * 255), int(loc.fog.b * 255)));
    e.engine->SetFogRange(60, 120);
    CCamera* cam = GlobalPtr<CCamera>::Get();
    platform::RgbImage sheet;
    sheet.width = 640;
    sheet.height = 240;
    sheet.rgb.assign(size_t(sheet.width) * size_t(sheet.height) * 3, 0);
    // Both passes begin from the same camera placement; the second then moves it on before
    // drawing.
    for (int end = 0; end < 2; ++end) {
        cam->Reset();
        cam->AttachTo(e.engine->GetSceneRoot());
        cam->SetPosition(0, 8, -13.6f);
        cam->SetTarget(0, 8, 0);
        cam->LookAlong(0, 0, 1);
        if (end)
            for (int step = 0; step < 100; ++step) cam->MoveToward(0.13333334f);
        // These positions are written out, not read from the camera; the first repeats the
        // camera's starting z of -13.6, so a change there has to be made here as well.
        water.Follow(0, 8, end ? -5.0f : -13.6f);
        e.engine->PrepareModels();
        e.engine->Render();
        platform::RgbImage img = Grab(e);
        // The pier panel below the view, as the pier draws it.
        platform::Image565 panel;
        std::string err;
        // Bitmap 147 is the pier panel. The copy below indexes it as 640 pixels wide with at least
        // 98 rows, so its size must match.
        if (!platform::bmp::ReadFile(platform::fs::HostPath(platform::res::Resources().BitmapFile(147)), panel, err))
            throw std::runtime_error(err);
        for (int y = 0; y < 98; ++y)
            for (int x = 0; x < 640; ++x) {
                uint16_t px = panel.pixels[size_t(y) * 640 + size_t(x)];
                // Panel row 0 lands on frame row 382, right under the view, and row 97 on the last
                // row, 479.
                uint8_t* o = &img.rgb[(size_t(382 + y) * 640 + size_t(x)) * 3];
                o[0] = uint8_t(platform::Red565(px));
                o[1] = uint8_t(platform::Green565(px));
                o[2] = uint8_t(platform::Blue565(px));
            }
        // Half size makes each view 320 wide, so the second starts at x = 320.
        Paste(sheet, img, 2, end * 320, 0);
    }
    Save(sheet, path);
    // The engine is shared with the other pictures, so the full viewport is put back.
    e.engine->SetViewportRect(RECT{0, 0, kWidth, kHeight});
}

// The dive panel with the gauges written as the display writes them: at rest, then with every
// warning on, hard effort and little air; the top bar with a message above them.
void PanelPicture(const std::string& path) {
    // A 25-row top bar and two 98-row panels, each panel with a 4-row gap above it: 25 + 196 + 8 =
    // 229.
    const int W = 640, H = 25 + 98 * 2 + 8;
    platform::RgbImage sheet;
    sheet.width = W;
    sheet.height = H;
    // The dark grey stays visible in the gaps between the bar and the panels.
    sheet.rgb.assign(size_t(W) * size_t(H) * 3, 20);
    const std::vector<uint8_t>* info = platform::res::Resources().FindCustom("Info", 133);
    // The size is checked before LogFontFromBytes reads a font record from the start of the data.
    if (!info || info->size() < platform::gfx::kLogFontBytes) throw std::runtime_error("no Info font records");
    LOGFONTA lf = platform::gfx::LogFontFromBytes(info->data());
    CFont font;
    font.CreateFontIndirect(&lf);
    auto load = [](int id) {
        CBitmap b;
        if (!b.LoadFromFile(platform::fs::HostPath(platform::res::Resources().BitmapFile(id))))
            throw std::runtime_error("bitmap " + std::to_string(id) + " does not load");
        return b;
    };
    // Copies raw 5-6-5 pixels with no clipping and no colour-key test, so the rectangle must lie
    // inside both bitmaps and key-coloured pixels are copied like the rest.
    auto blit = [](CBitmap& dst, CBitmap& src, int sx, int sy, int w, int h, int dx, int dy) {
        platform::Image565 *d = dst.Image(), *s = src.Image();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) d->pixels[size_t(dy + y) * size_t(d->width) + size_t(dx + x)] = s->pixels[size_t(sy + y) * size_t(s->width) + size_t(sx + x)];
    };
    // Converts a finished bitmap to 8-bit channels and places it at the left edge of the sheet
    // from row y0; it must be no wider than the sheet and must fit below y0.
    auto put = [&](CBitmap& b, int y0) {
        platform::Image565* img = b.Image();
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                uint16_t px = img->pixels[size_t(y) * size_t(img->width) + size_t(x)];
                uint8_t* o = &sheet.rgb[(size_t(y0 + y) * size_t(W) + size_t(x)) * 3];
                o[0] = uint8_t(platform::Red565(px));
                o[1] = uint8_t(platform::Green565(px));
                o[2] = uint8_t(platform::Blue565(px));
            }
    };
    CBitmap top = load(13085);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // With the bitmap selected, the text is drawn straight into its pixels, which put then
        // reads.
        dc.SelectObject(&top);
        dc.SetBkMode(TRANSPARENT);
        RECT r{pictures::kMessageText.left, pictures::kMessageText.top, pictures::kMessageText.right, pictures::kMessageText.bottom};
        dc.DrawText("Good shot - go get it before the sharks do!", &r, DT_CENTER | DT_SINGLELINE);
    }
    put(top, 0);
    // Loaded once, because these are only copied from; the panel is drawn over and so is loaded
    // again for each state.
    CBitmap exertion = load(137), oxygen = load(138), warn[3] = {load(13083), load(139), load(140)};
    // effort and air are picture numbers in the two strips, not amounts: a higher number shows
    // harder effort or less air left.
    struct State {
        const char *clock, *depth, *compass;
        int effort, air;
        bool warnings;
    };
    const State states[2] = {{"0:42", "12", "NE", 3, 2, false}, {"1:10", "36", "SW", 7, 7, true}};
    for (int k = 0; k < 2; ++k) {
        const State& s = states[k];
        CBitmap panel = load(130);
        // The warnings cover whole gauge areas, so they go on before the readings; drawn later
        // they would hide the text.
        if (s.warnings) {
            blit(panel, warn[0], 0, 0, 128, 98, pictures::kClockX, 0);
            blit(panel, warn[1], 0, 0, 128, 98, pictures::kDepthX, 0);
            blit(panel, warn[2], 0, 0, 128, 98, pictures::kCompassX, 0);
        }
        // Each strip is a row of equal pictures, 86 wide for exertion and 42 for oxygen. Effort 3
        // starts at x = 258 and air 7 at x = 294.
        blit(panel, exertion, 86 * s.effort, 0, 86, 98, pictures::kExertionX, 0);
        blit(panel, oxygen, 42 * s.air, 0, 42, 98, pictures::kOxygenX, 0);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&panel);
        // The panel and the font are both selected before any reading is drawn: one is the target,
        // the other gives the gauges their lettering.
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0x00202020);
        auto text = [&](const char* t, const pictures::TextArea& a) {
            // Each reading is centred both ways in its gauge's text area, so short and long values
            // sit in the middle alike.
            RECT r{a.left, a.top, a.right, a.bottom};
            dc.DrawText(t, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        };
        text(s.depth, pictures::kDepthText);
        text(s.compass, pictures::kCompassText);
        text(s.clock, pictures::kClockText);
        // Puts the first panel at row 29 and the second at row 131, which ends on the sheet's last
        // row, 228.
        put(panel, 25 + 4 + k * (98 + 4));
    }
    Save(sheet, path);
}

} // namespace

void WriteContentPictures(const std::string& root, const std::string& dir) {
    // Made absolute before InRoot is entered, so the output paths do not depend on the working
    // directory while the pictures are drawn.
    fs::path out = fs::absolute(dir);
    fs::create_directories(out);
    // The pictures share one engine and are drawn one after another, so each drawing function sets
    // the fog and camera it needs. An exception in one leaves the later ones unwritten.
    InRoot(root, [&](Engine& e) {
        DiverSheet(e, false, (out / "diver_m.png").string());
        DiverSheet(e, true, (out / "diver_f.png").string());
        PierPicture(e, 13, (out / "pier_yellowtail.png").string());
        PierPicture(e, 3, (out / "pier_bluemarlin.png").string());
        PanelPicture((out / "panel.png").string());
    });
}

} // namespace content::world
