// The world generators: they build everything in memory and write it through the game's own
// model, bitmap and behaviour-file writers.
#include "content/lib/world/World.h"

#include "files/saved/GameRecords.h"
#include "platform/fs/Archive.h"
#include "platform/gfx/Bmp.h"
#include "scene/Model.h"
#include "content/lib/world/Behaviour.h"
#include "content/lib/world/DiverBody.h"
#include "content/lib/world/Dock.h"
#include "content/lib/world/Features.h"
#include "content/lib/world/Fish.h"
#include "content/lib/world/Sky.h"
#include "content/lib/world/Species.h"
#include "content/lib/world/Terrain.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace content::world {

namespace {

// Keeps the bits above the low 32 of one draw. Callers that take several seeds get them in call
// order, so reordering the calls changes what is generated.
uint32_t Seed32(Rng& rng) { return uint32_t(rng.Next() >> 32); }

// Checks the mesh with Valid before converting it, so a bad index or a frame of the wrong size
// throws with the model's name and nothing is written for it.
void WriteMesh(Output& out, const std::string& name, const Mesh& m) {
    std::string why;
    if (!m.Valid(&why)) throw std::runtime_error("model " + name + ": " + why);
    ModelData d;
    d.textureNames = m.textures;
    d.vertices = m.vertices;
    for (const Uv& uv : m.uvs) d.texCoords.push_back(CModel::textureCoords{uv.u, uv.v});
    for (const Face& f : m.faces) {
        CModel::modelFace mf;
        // Position and texture coordinate are indexed separately for each corner, so one position
        // can carry different coordinates in different faces.
        for (int k = 0; k < 3; ++k) {
            mf.vertex[k] = f.v[k];
            mf.texCoord[k] = f.t[k];
        }
        mf.texture = f.texture;
        d.faces.push_back(mf);
    }
    // Every file carries the animation block; a static model has no frames in it.
    d.hasAnimation = true;
    d.verticesPerFrame = m.frames.empty() ? 0 : int32_t(m.vertices.size());
    d.frameNames = m.frameNames;
    // Frames are laid end to end: position v of frame i lands at i * verticesPerFrame + v. That
    // holds only because Valid has checked that each frame has one position per vertex.
    for (const auto& fr : m.frames) d.frameVertices.insert(d.frameVertices.end(), fr.begin(), fr.end());
    out.Write(name + ".model", WriteModelFile(d));
}

void WriteBitmap(Output& out, const std::string& name, const Canvas& c) {
    out.Write(name, platform::bmp::Encode24(c.ToImage()));
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// The design shown for a records id: the game fish whose name the species table knows by it.
const FishSpecies* SpeciesOfRecord(int32_t id) {
    // The first match in species order wins, and null means that no game design has this id.
    // HandbookFish skips such a row, while GenerateFish throws.
    for (const FishSpecies& s : AllSpecies())
        if (s.kind == FishKind::Game && FindSpecies(s.design.display) == id) return &s;
    return nullptr;
}

// Builds a square shaft from three rings and two end points. Each vertex is followed at once by
// its texture coordinate, which keeps the two index sequences equal, as AddFaceSameUv requires.
Mesh SpearMesh(const std::string& tex) {
    Mesh m;
    int t = m.Texture(tex);
    // The point toward -z, as the game flies it.
    auto ring = [&](float z, float r, float v) {
        int first = int(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            // Quarter turns offset by 45 degrees: corner 0 lies at (0.707 r, 0.707 r), so the flat
            // sides face the x and y axes.
            float a = 1.5707963f * float(k) + 0.785398f;
            m.AddVertex(r * std::cos(a), r * std::sin(a), z);
            m.AddUv(float(k) / 4, v);
        }
        return first;
    };
    // The order of these calls fixes the indices: tail 0 to 3, neck 4 to 7, barb 8 to 11, then tip
    // 12 and end 13. The barb's radius of 0.07 against the shaft's 0.03 makes the flare behind the
    // point.
    int tail = ring(2.5f, 0.03f, 1), neck = ring(-2.35f, 0.03f, 0.2f), barb = ring(-2.45f, 0.07f, 0.1f);
    int tip = m.AddVertex(0, 0, -2.8f);
    m.AddUv(0.5f, 0);
    int end = m.AddVertex(0, 0, 2.5f);
    m.AddUv(0.5f, 1);
    auto side = [&](int r0, int r1) {
        for (int k = 0; k < 4; ++k) {
            // The modulo closes the ring: at k = 3 the side joins corner 3 back to corner 0.
            int a = r0 + k, b = r0 + (k + 1) % 4, c = r1 + k, d = r1 + (k + 1) % 4;
            // Rings run from the tail (+z) forward; wound to face outward.
            m.AddFaceSameUv(a, b, c, t);
            m.AddFaceSameUv(b, d, c, t);
        }
    };
    side(tail, neck);
    side(neck, barb);
    for (int k = 0; k < 4; ++k) {
        m.AddFaceSameUv(barb + k, barb + (k + 1) % 4, tip, t);
        m.AddFaceSameUv(tail + (k + 1) % 4, tail + k, end, t);
    }
    // Turn every face to look away from the shaft's axis (and the caps away from its ends).
    for (Face& f : m.faces) {
        const D3DVECTOR &a = m.vertices[size_t(f.v[0])], &b = m.vertices[size_t(f.v[1])], &c = m.vertices[size_t(f.v[2])];
        D3DVECTOR n = Cross(Sub(b, a), Sub(c, a));
        D3DVECTOR mid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        // The clamp gives the end faces a reference point inside the shaft. The tail cap lies flat
        // at z = 2.5 and is measured from 2.4, leaving 0.1 along z; measured from 2.5 the dot
        // product would be zero and a wrong winding would go unnoticed.
        D3DVECTOR axis{0, 0, std::clamp(mid.z, -2.3f, 2.4f)};
        if (Dot(n, Sub(mid, axis)) < 0) {
            // Vertex and texture indices swap together, so each corner keeps its own coordinate
            // when the face is turned.
            std::swap(f.v[1], f.v[2]);
            std::swap(f.t[1], f.t[2]);
        }
    }
    return m;
}

} // namespace

// ---------------------------------------------------------------- scripts

std::string LevelScriptText(const LocationInfo& loc) {
    // Writes the sections in turn, taking file names from the same helpers GenerateLocations uses
    // to write those files, so script and files agree. A fish type missing from the species table
    // throws.
    std::string s;
    char line[512];
    s += "; " + std::string(loc.name) + "\n";
    s += "[Terrain]\n; surface model, water seen from above, water seen from below, terrain model\n";
    s += SurfaceModelName(loc) + "\n" + WaterTopTexture(loc) + "\n" + WaterUnderTexture(loc) + "\n" + TerrainModelName(loc) + "\n\n";
    s += "[Feature]\n; \"model\", scale, -, animation period, \"terrain texture it grows on\"\n";
    for (const FeaturePlacement& f : loc.features) {
        // For Catalina's first feature this gives "Terrain\giantkelp", 1.00, 0, 14,
        // "cali_kelpbed.bmp".
        std::snprintf(line, sizeof line, "\"%s\", %.2f, 0, %d, \"%s.bmp\"\n", FeatureModelName(f.model).c_str(), double(f.scale),
                      f.period, f.texture);
        s += line;
    }
    s += "\n[AI]\n" + BehaviourFileName(loc) + "\n";
    // Looks the type up once and takes the display name, school size and period from the species,
    // so the location table needs only type names.
    auto fishLine = [&](const char* type) {
        const FishSpecies* sp = FindFishSpecies(type);
        if (!sp) throw std::runtime_error(std::string("no fish named ") + type);
        std::snprintf(line, sizeof line, "\"%s\", \"%s\", 1.0, %d, %g, 0, 0, 0, 0\n", sp->design.display,
                      FishModelName(sp->design.type).c_str(), sp->eco.school, double(sp->eco.period));
        s += line;
    };
    const char* header = "; \"name\", \"model\" (its last part names the behaviour type), scale, school, animation period, -, -, -, extra\n";
    s += "\n[Game]\n";
    s += header;
    for (const char* t : loc.gameFish) fishLine(t);
    // The whole list is written twice rather than each fish twice in a row: Catalina gets
    // garibaldi, kelpbass, sheephead and then the same three again, six lines in all.
    s += "\n[Animating]\n";
    s += header;
    // Two schools of each reef fish.
    for (int k = 0; k < 2; ++k)
        for (const char* t : loc.reefFish) fishLine(t);
    s += "\n[predators]\n";
    s += header;
    for (const char* t : loc.predators) fishLine(t);
    return s;
}

// DiverScriptText writes one line for each entry, in this order. A larger speed value is slower: 5
// advances a sixth of a frame each step, 0 a whole frame.
const std::vector<DiverAnimation>& DiverAnimations() {
    // A kick cycle of 8 frames lasts 16 steps (about a second); the one-shots are quick.
    static const std::vector<DiverAnimation> a = {
        {"MAPPING", "survey", 5}, {"SWIMMING", "kick", 1},     {"SWIMMING_TO_IDLE", "glide", 0},
        {"IDLE", "tread", 3},     {"LOAD", "stretch", 1},      {"SWBLACKOUT", "limp", 3},
    };
    return a;
}

std::string DiverScriptName(bool female) { return female ? "diver\\diverf0.script" : "diver\\diverm0.script"; }

std::string DiverScriptText(bool female) {
    std::string s = female ? "; the female diver\n[diver]\n" : "; the male diver\n[diver]\n";
    s += "; state, \"frame-name prefix\", speed (the animation advances 1 / (speed + 1) frames a step)\n";
    char line[256];
    for (const DiverAnimation& a : DiverAnimations()) {
        std::snprintf(line, sizeof line, "%s, \"%s\", %g\n", a.key, a.prefix, double(a.speed));
        s += line;
    }
    // The spear rests at the diver's eye (the first-person view's eye point), ahead of the
    // head; the diver faces -z.
    D3DVECTOR eye = DiverEye(female);
    s += "; WEAPON, \"spear model\", -, -, -, rest position x, y, z (also the eye point)\n";
    std::snprintf(line, sizeof line, "WEAPON, \"%s\", 1.0, 0, 0, %.2f, %.2f, %.2f\n", kSpearModel, double(eye.x), double(eye.y), double(eye.z));
    s += line;
    return s;
}

// Collects table names first, then the species that are not game fish. Names are compared ignoring
// case and the first one wins, so a table name takes precedence over a later display name. Only
// names are unique; a type may occur more than once.
std::vector<HandbookEntry> HandbookFish() {
    std::vector<HandbookEntry> list;
    std::set<std::string> seen;
    auto add = [&](const std::string& name, const char* type) {
        // The insertion reports whether the lower-case name was new, and the list keeps the
        // original spelling.
        if (seen.insert(Lower(name)).second) list.push_back({name, type});
    };
    for (const speciesInfo& row : g_species)
        if (const FishSpecies* s = SpeciesOfRecord(row.nRecordId)) add(row.szName, s->design.type);
    for (const FishSpecies& s : AllSpecies())
        if (s.kind != FishKind::Game) add(s.design.display, s.design.type);
    return list;
}

// ---------------------------------------------------------------- generators

void GenerateLocations(Output& out, Rng& rng) {
    // Written once, outside the loop, because its name carries no location prefix.
    WriteBitmap(out, std::string("Terrain\\") + kIceWater, IceWaterTexture());
    for (const LocationInfo& loc : Locations()) {
        Rng lr = rng.Derive(loc.code);
        // The three seeds are drawn left to right from the location's own generator. Swapping
        // them, or putting a new draw before them, would change the terrain, sky and water of
        // every location.
        uint32_t terrainSeed = Seed32(lr), skySeed = Seed32(lr), waterSeed = Seed32(lr);
        // The build result stays alive through this pass because its field is needed again below
        // for the behaviour file.
        TerrainBuild tb = BuildTerrain(loc, terrainSeed);
        WriteMesh(out, TerrainModelName(loc), tb.mesh);
        for (const auto& [name, tex] : tb.textures) WriteBitmap(out, "Terrain\\" + name, tex);
        SkyModel sky = BuildSky(loc, skySeed);
        WriteMesh(out, SurfaceModelName(loc), sky.mesh);
        WriteBitmap(out, "Terrain\\" + sky.textureName, sky.texture);
        WriteBitmap(out, "Terrain\\" + WaterTopTexture(loc), WaterTopTextureOf(loc, waterSeed));
        // The neighbouring seed gives the view from below a different seed from the view from
        // above.
        WriteBitmap(out, "Terrain\\" + WaterUnderTexture(loc), WaterUnderTextureOf(loc, waterSeed + 1));

        std::vector<uint8_t> bytes;
        {
            // The archive fills the byte vector. It is closed and destroyed at the end of this
            // block, before the bytes are handed to the output.
            platform::Archive ar(bytes, BehaviourFileName(loc));
            CFishAI::WriteBehaviourFile(ar, BuildBehaviour(loc, tb.field));
            ar.Close();
        }
        out.Write(BehaviourFileName(loc), bytes);
        out.WriteText(LevelScriptName(loc), LevelScriptText(loc));
    }
}

void GenerateFeatures(Output& out, Rng& rng) {
    // Models go to the path that LevelScriptText puts in the [Feature] section. A feature used by
    // a location must therefore be among these names to get its model here.
    for (const char* name : FeatureNames()) {
        Rng fr = rng.Derive(name);
        FeatureModel f = BuildFeature(name, Seed32(fr));
        WriteMesh(out, FeatureModelName(name), f.mesh);
        WriteBitmap(out, "Terrain\\" + f.textureName, f.texture);
    }
}

void GenerateFish(Output& out, Rng& rng) {
    // Keeps the finished models by type for the handbook and the pier below, which reuse their
    // meshes instead of building them again. The loop over all species must finish first, since
    // at() throws for a missing type.
    std::map<std::string, FishModel> built;
    for (const FishSpecies& s : AllSpecies()) {
        Rng fr = rng.Derive(s.design.type);
        FishModel fm = BuildFish(s.design, Seed32(fr));
        WriteMesh(out, FishModelName(s.design.type), fm.mesh);
        WriteBitmap(out, "Terrain\\" + fm.textureName, fm.texture);
        // The move comes last because the mesh and texture are still read by the writes above.
        built.emplace(s.design.type, std::move(fm));
    }
    // The handbook's fish, 5 units long.
    for (const HandbookEntry& h : HandbookFish()) WriteMesh(out, "fish\\" + h.name, ScaledFish(built.at(h.type).mesh, 5.0f));
    // The pier's hanging fish.
    WriteBitmap(out, "data\\hang_rope.bmp", HangRopeTexture());
    std::set<std::string> hung;
    for (const speciesInfo& row : g_species) {
        // Several rows may name the same hanging model. Only the first is built, so its design,
        // scale and height decide the file.
        if (!hung.insert(Lower(row.szHangModel)).second) continue;
        const FishSpecies* s = SpeciesOfRecord(row.nRecordId);
        if (!s) throw std::runtime_error(std::string("no fish for ") + row.szName);
        Mesh hang = HangingFish(built.at(s->design.type).mesh, row.fScale);
        // Hung by the tail from the dock's beam.
        D3DVECTOR mn, mx;
        // Measured before the rope is added, so that mn and mx describe the fish alone. The
        // centring below depends on that.
        hang.Bounds(mn, mx);
        // Dividing by the row's scale turns dock measures into model units: at a scale of 2, 0.05
        // becomes 0.025, which scaling by 2 brings back to 0.05.
        hang.Append(HangRope(mx.y, (kHangBeam - row.y) / row.fScale, 0.05f / row.fScale));
        // The pier hangs the box's centre at its place: keep that the fish's own middle.
        hang.CentreBoxOn({(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2});
        WriteMesh(out, std::string("data\\") + row.szHangModel, hang);
    }
}

void GenerateDivers(Output& out, Rng& rng) {
    for (bool female : {false, true}) {
        out.WriteText(DiverScriptName(female), DiverScriptText(female));
        WriteMesh(out, SwimmerModelName(female), SwimmerModel(female));
        WriteMesh(out, DockDiverModelName(female), DockDiverModel(female));
    }
    for (const SuitTexture& t : SuitTextures()) WriteBitmap(out, "data\\" + t.name + ".bmp", t.picture);
    for (const SuitTexture& t : DiverFixedTextures()) WriteBitmap(out, "data\\" + t.name + ".bmp", t.picture);
    Canvas steel(16, 16);
    // The blend weight runs from 0 to 7/8 and restarts at x = 8, giving two identical bands across
    // the picture.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) steel.Set(x, y, Mix(MakeRgb(120, 126, 132), MakeRgb(200, 206, 212), float(x % 8) / 8));
    // The spear as long as the diver's gun (its shaft's thickness kept, so it shows in flight).
    Mesh spear = SpearMesh("spear.bmp");
    // Only z shrinks: the ends move from -2.8 and 2.5 to -1.26 and 1.125. The factor is positive,
    // so the faces keep their outward winding.
    spear.Transform([](D3DVECTOR p) { return D3DVECTOR{p.x, p.y, p.z * 0.45f}; });
    WriteMesh(out, std::string("data\\") + kSpearModel, spear);
    WriteBitmap(out, "data\\spear.bmp", steel);
    // The pier's dock.
    WriteMesh(out, "data\\dock", DockModel());
    // Takes the seed the way Seed32 does, from a generator derived for the dock.
    for (const auto& [name, tex] : DockTextures(uint32_t(rng.Derive("dock").Next() >> 32))) WriteBitmap(out, "data\\" + name + ".bmp", tex);
}

} // namespace content::world
