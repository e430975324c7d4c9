// Pictures of the locations drawn by the game's own code: the level script read with the
// script parser, the terrain and water built by CTerrain, models loaded by CModelFile with their
// textures from the bitmap files through the texture cache, rendered by the render engine into a
// memory target. Sea features are scattered the way the level scatters them; fish of the
// script's lines swim in front of the camera.
#include "content/lib/world/World.h"

#include "content/lib/world/PreviewEngine.h"

#include "device/DirectDraw.h"
#include "device/Direct3DIM.h"
#include "device/TextureCache.h"
#include "files/FileParser.h"
#include "files/MgrFile.h"
#include "platform/Crt.h"
#include "platform/gfx/Png.h"
#include "platform/fs/Settings.h"
#include "scene/Frame.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/Terrain.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace content::world {

namespace {

namespace fs = std::filesystem;

// RenderLocation puts the eye at this height. RenderFrames also uses it for the fog distance,
// whatever eye the pose gives: -10 / 60 + 1 is about 0.83.
constexpr float kEyeDepth = -10;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string LowerCopy(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// The text between the n-th pair of double quotes (0 first), or empty.
std::string Quoted(const std::string& line, int n, size_t* after = nullptr) {
    size_t pos = 0;
    for (int k = 0;; ++k) {
        size_t a = line.find('"', pos);
        if (a == std::string::npos) return "";
        size_t b = line.find('"', a + 1);
        if (b == std::string::npos) return "";
        // For the text "a", "b" and n = 1, pos has moved to 3, just past the first closing quote,
        // and the second pair yields b. The after output is written only on success.
        if (k == n) {
            if (after) *after = b + 1;
            return line.substr(a + 1, b - a - 1);
        }
        pos = b + 1;
    }
}

// Terrain and feature lines stay unparsed, in file order, for CTerrain and ScatterFeature. Of a
// fish line only the model name is kept.
struct Script {
    std::vector<std::string> terrain;
    std::vector<std::string> features;
    std::vector<std::pair<std::string, int>> fish; // model, kind (0 reef, 1 game, 2 shark)
};

Script ReadScript(const std::string& name) {
    Script s;
    CFileParser p(name);
    if (!p.IsOpen()) throw std::runtime_error("cannot open " + name);
    // An empty string ends both loops, so the values of a section must be read to their end before
    // the next section is asked for. Sections with other names are read through and dropped.
    for (std::string sec = p.ReadSection(); !sec.empty(); sec = p.ReadSection()) {
        std::string lower = LowerCopy(sec);
        for (std::string v = p.ReadValue(); !v.empty(); v = p.ReadValue()) {
            if (lower == "terrain") s.terrain.push_back(v);
            else if (lower == "feature") s.features.push_back(v);
            else if (lower == "game") s.fish.push_back({Quoted(v, 1), 1});
            else if (lower == "animating") s.fish.push_back({Quoted(v, 1), 0});
            else if (lower == "predators") s.fish.push_back({Quoted(v, 1), 2});
        }
    }
    return s;
}

// Whatever the loader throws, a bare C string included, leaves here as a runtime_error naming the
// model. The caller owns the returned model and gives it up with Release.
CModel* LoadModelFile(const std::string& name) {
    try {
        return new CModelFile(name);
    } catch (const char* msg) {
        throw std::runtime_error("model " + name + ": " + msg);
    } catch (const std::exception& e) {
        throw std::runtime_error("model " + name + ": " + e.what());
    } catch (...) {
        throw std::runtime_error("model " + name + " cannot be loaded");
    }
}

// The level's way of scattering a feature over the faces of a terrain texture (a quarter of
// the face centroids, five model copies starting at different frames), kept to what the
// camera can see.
void ScatterFeature(const std::string& line, CModel* terrain, const D3DVECTOR& eye, std::vector<std::unique_ptr<CFrame>>& frames) {
    size_t after = 0;
    std::string model = Quoted(line, 0, &after);
    double scale = 1;
    int unused = 0, period = 0;
    // After the model's closing quote comes a comma, which the + 1 skips; the size test keeps the
    // pointer inside the string. In "m", 1.5, 0, 20, "t" the scan starts at the space before 1.5.
    if (model.empty() || after + 1 > line.size() ||
        std::sscanf(line.c_str() + after + 1, "%lf, %d, %d", &scale, &unused, &period) != 3)
        throw std::runtime_error("bad feature line: " + line);
    std::string texture = Quoted(line, 1);
    const std::vector<std::string>& names = terrain->GetTextureNames();
    int tex = -1;
    // Runs from the last name down and stops at the first match, so of names equal but for case
    // the highest index wins.
    for (int i = int(names.size()) - 1; i >= 0 && tex < 0; --i)
        if (LowerCopy(names[size_t(i)]) == LowerCopy(texture)) tex = i;
    if (tex < 0) throw std::runtime_error("the terrain has no texture " + texture);
    std::vector<CModel::modelFace> faces;
    std::vector<D3DVECTOR> verts;
    terrain->GetModelFaces(0, terrain->GetFaceCount(), faces);
    terrain->GetVertices(0, terrain->GetVertexCount(), verts);
    D3DVECTOR off = terrain->GetOffset();
    CModel* copies[5];
    for (int i = 0; i < 5; ++i) {
        copies[i] = LoadModelFile(model);
        copies[i]->AlignBottom(0);
        // With 20 frames the copies start at 0, 4, 8, 12 and 16, so neighbouring plants do not
        // sway in step.
        copies[i]->SetAnimationTime(float(i * copies[i]->GetFrameCount() / 5));
        copies[i]->SetScale(float(scale) * (0.9f + 0.2f * float(crt::rand()) / 32767.0f));
    }
    int n = 0;
    for (int i = int(faces.size()) - 1; i >= 0; --i) {
        const CModel::modelFace& f = faces[size_t(i)];
        if (f.texture != tex) continue;
        // Passes only when bits 0x100 and 0x10 are both clear. The number is drawn before the
        // distance test, so the faces chosen do not depend on where the eye stands.
        if (crt::rand() & 0x110) continue;
        D3DVECTOR c{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const D3DVECTOR& p = verts[size_t(f.vertex[k])];
            c.x += (p.x + off.x) / 3;
            c.y += (p.y + off.y) / 3;
            c.z += (p.z + off.z) / 3;
        }
        // Distance is measured on the ground plane and compared squared: dx = 50, dz = 120 gives
        // 16900, exactly the limit, and is kept.
        float dx = c.x - eye.x, dz = c.z - eye.z;
        if (dx * dx + dz * dz > 130.0f * 130.0f) continue;
        auto fr = std::make_unique<CFrame>();
        // Frames share the five copies in turn, so a copy's scale and animation time apply to each
        // frame that shows it.
        fr->SetModel(copies[n % 5]);
        fr->SetPosition(c);
        frames.push_back(std::move(fr));
        ++n;
    }
    // Gives up this function's own references, also for copies that no frame received because
    // fewer than five faces were kept.
    for (CModel* m : copies) m->Release();
}

float BoundingLength(CFrame* f) {
    D3DVECTOR mn, mx;
    f->GetModel()->GetBoundingBox(mn, mx);
    return mx.z - mn.z;
}

// Builds the whole scene once, around the eye of the first pose, then moves camera and fish for
// each picture and hands the pixels to sink. An error in the script, terrain or a model is thrown
// before the first picture is drawn.
void RenderFrames(Engine& e, const LocationInfo& loc, int count, const std::function<ViewPose(int)>& pose,
                  const std::function<void(int, const uint16_t*)>& sink) {
    Script script = ReadScript(LevelScriptName(loc));
    // A fixed seed per location repeats the same scatter on each run, provided the rand() calls
    // keep their order.
    crt::srand(uint32_t(loc.index) + 1);
    CCamera* cam = GlobalPtr<CCamera>::Get();
    cam->Reset();
    std::unique_ptr<CTerrain> terrain;
    try {
        terrain = std::make_unique<CTerrain>(script.terrain);
    } catch (const std::exception& ex) {
        throw std::runtime_error(std::string(loc.name) + ": the terrain cannot be built: " + ex.what());
    }
    // Asked for even when count is 0, and reused for picture 0 below, so pose is called once per
    // picture number, in rising order.
    const ViewPose first = pose(0);
    const float h = first.heading * 3.14159265f / 180;
    // Heading turns from +z toward +x: at 90 degrees ahead is (1, 0, 0) and right is (0, 0, -1).
    const D3DVECTOR eye = first.eye;
    const D3DVECTOR ahead{std::sin(h), 0, std::cos(h)}, right{std::cos(h), 0, -std::sin(h)};

    std::vector<std::unique_ptr<CFrame>> features, frames;
    struct Swimmer {
        D3DVECTOR start;
        float yaw, phase, speed;
    };
    std::vector<Swimmer> swimmers;
    for (const std::string& f : script.features) ScatterFeature(f, terrain->GetFrame()->GetModel(), eye, features);
    // Fish of every line of the script across the view, game fish nearest.
    int slot = 0;
    for (int kind : {1, 0, 2})
        for (const auto& [model, k] : script.fish) {
            if (k != kind) continue;
            // Fish per script line, hiding the parameter of the same name inside this loop: four
            // reef fish, two game fish or one shark.
            int count = kind == 0 ? 4 : (kind == 1 ? 2 : 1);
            for (int c = 0; c < count; ++c, ++slot) {
                auto fr = std::unique_ptr<CFrame>(e.engine->CreateModelFrame(model));
                if (!fr) throw std::runtime_error(std::string(loc.name) + ": cannot load " + model);
                // Big fish farther off, so the whole of them is in the picture.
                float dist = 12 + 3.2f * float(slot) + (kind == 2 ? 12 : 0) + 1.5f * std::max(0.0f, BoundingLength(fr.get()) - 4);
                // As 7 and 9 share no factor, nine slots in a row take nine different columns:
                // slots 0, 1, 2 give -4, 3, 1. The spread widens with distance to fill the view.
                float across = float((slot * 7) % 9 - 4) * 2.2f * (0.6f + dist / 40);
                float y = eye.y - 1.5f - float((slot * 5) % 6) * 1.1f - (kind == 2 ? 4 : 0);
                fr->SetPosition(eye.x + ahead.x * dist + right.x * across, y, eye.z + ahead.z * dist + right.z * across);
                // Swimming across the view, a little toward or away from it.
                // A frame with yaw a looks along (-sin a, 0, cos a).
                float yaw = -h + 1.5707963f * ((slot & 1) ? 1.0f : -1.0f) + 0.35f * float((slot * 3) % 5 - 2) / 2;
                // Even slots swim to the right of the view and odd ones to the left, each turned
                // by up to 0.35 radians.
                fr->SetYaw(yaw);
                CModel* m = fr->GetModel();
                m->SetAnimationTime(float(slot) * 1.7f);
                // Pushed together with the frame, because the picture loop pairs swimmers[k] with
                // frames[k].
                swimmers.push_back({fr->GetPosition(), yaw, float(slot) * 1.7f, kind == 2 ? 1.2f : 2.0f});
                frames.push_back(std::move(fr));
            }
        }

    auto fog = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    e.engine->SetFogColor(RGB(fog(loc.fog.r), fog(loc.fog.g), fog(loc.fog.b)));
    // Fog ends at about 1.33 times the engine's range, so a range of 60 gives 80. The floor of 20
    // keeps the end beyond the start at 12.
    e.engine->SetFogRange(12.0f, std::max(20.0f, e.engine->GetRange() * (kEyeDepth / 60 + 1) * 1.6f));
    for (int n = 0; n < count; ++n) {
        const ViewPose p = n == 0 ? first : pose(n);
        const float ph = p.heading * 3.14159265f / 180, down = p.down * 3.14159265f / 180;
        cam->SetPosition(p.eye.x, p.eye.y, p.eye.z);
        cam->SetTarget(p.eye.x + std::sin(ph) * 30, p.eye.y - 30 * std::tan(down), p.eye.z + std::cos(ph) * 30);
        // Fish swim on along their heading, their tails beating (15 pictures a second).
        const float t = float(n) / 15;
        for (size_t k = 0; k < frames.size(); ++k) {
            const Swimmer& s = swimmers[k];
            // Computed from the start position each time, so no error builds up: at picture 30, t
            // is 2 and a fish of speed 2 is 4 units along.
            frames[k]->SetPosition(s.start.x - std::sin(s.yaw) * s.speed * t, s.start.y, s.start.z + std::cos(s.yaw) * s.speed * t);
            frames[k]->GetModel()->SetAnimationTime(s.phase + t);
        }
        terrain->Update(p.eye.x, p.eye.y, p.eye.z);
        // Features out of the view cone are hidden, as the level hides them.
        for (auto& f : features) f->SetVisible(!e.engine->IsOutOfView(f->GetPosition()));
        e.engine->PrepareModels();
        e.engine->Render();
        // The sink gets the engine's own colour buffer, which the next picture overwrites, so it
        // must use or copy the pixels before it returns.
        sink(n, e.color.data());
    }
    // Everything goes while the engine still lives, frames before the terrain, the same order in
    // which an exception would destroy these locals.
    frames.clear();
    features.clear();
    terrain.reset();
}

void RenderLocation(Engine& e, const LocationInfo& loc, float heading, float downDeg, const std::string& pngPath) {
    RenderFrames(e, loc, 1, [&](int) { return ViewPose{{0, kEyeDepth, 0}, heading, downDeg}; },
                 [&](int, const uint16_t* pixels) {
                     platform::RgbImage img = platform::RgbFrom565(pixels, kWidth, kHeight, kWidth);
                     std::string err;
                     if (!platform::WritePng(pngPath, img, err)) throw std::runtime_error("cannot write " + pngPath + ": " + err);
                 });
}

} // namespace

// Both callbacks run with the working folder set to root, so relative paths used inside them
// resolve there.
void RenderFlight(const std::string& root, const LocationInfo& loc, int count, const std::function<ViewPose(int)>& pose,
                  const std::function<void(int, const uint16_t*)>& sink) {
    InRoot(root, [&](Engine& e) { RenderFrames(e, loc, count, pose, sink); });
}

void WritePreviews(const std::string& root, const std::string& dir) {
    // Made absolute before InRoot changes the working folder; a relative path would otherwise
    // point into the game root.
    fs::path out = fs::absolute(dir);
    fs::create_directories(out);
    InRoot(root, [&](Engine& e) {
        for (const LocationInfo& loc : Locations())
            RenderLocation(e, loc, loc.viewHeading, loc.viewDown, (out / (std::string(loc.code) + ".png")).string());
    });
}

void WriteLocationPicture(const std::string& root, const LocationInfo& loc, float heading, float down, const std::string& pngPath) {
    std::string path = fs::absolute(pngPath).string();
    InRoot(root, [&](Engine& e) { RenderLocation(e, loc, heading, down, path); });
}

} // namespace content::world
