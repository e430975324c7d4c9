/*
 * Builds one dive location and steps it. Load clears the old level, makes the diver, reads the
 * level script into terrain, features and fish, and then sets up view, fog and sound. Fish are
 * made through CFishAI: CreateAquarium asks it for schools, it calls CreateFish for each record,
 * and on each later step it calls OnFishStep, which moves the creature and copies its position
 * back to the record. The diver and the creatures that are not fish are stepped from m_updateList.
 * Creatures and records point at each other, so Clear empties both together.
 */
#include "world/Level.h"

#include "app/GameState.h"
#include "device/DirectSound.h"
#include "device/Surface.h"
#include "files/FileParser.h"
#include "files/MgrFile.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Crt.h"
#include "platform/Log.h"
#include "platform/fs/Archive.h"
#include "platform/fs/Files.h"
#include "platform/res/Resources.h"
#include "platform/Text.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/Terrain.h"
#include "world/FishAI.h"
#include "world/GameFish.h"
#include "world/LevelDiver.h"
#include "world/Predator.h"
#include "world/SeaFeature.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

// The position in this table is the sound's id: LoadSounds keeps the handles in the same order,
// and RandomVariant names groups by number. Inserting or moving an entry means adjusting the ids
// and those groups as well. The second value is the volume handed to the sound loader.
const CLevel::soundEntry CLevel::kSounds[CLevel::SOUND_COUNT] = {
    {"sounds\\surface sounds\\band stretch 1.WAV", 95},
    {"sounds\\surface sounds\\band stretch 2.WAV", 95},
    {"sounds\\surface sounds\\band stretch 3.WAV", 95},
    {"sounds\\surface sounds\\band stretch 4.WAV", 95},
    {"sounds\\surface sounds\\band stretch 5.WAV", 95},
    {"sounds\\surface sounds\\dive 1 good.wav", 92},
    {"sounds\\surface sounds\\dive 2 good.wav", 92},
    {"sounds\\surface sounds\\gull 1.WAV", 81},
    {"sounds\\surface sounds\\gull 2.WAV", 79},
    {"sounds\\surface sounds\\surface loop 3.wav", 82},
    {"sounds\\surface sounds\\surface swim 1.WAV", 89},
    {"sounds\\surface sounds\\surface wave 1.wav", 90},
    {"sounds\\surface sounds\\surface wave 2.wav", 82},
    {"sounds\\surface sounds\\surfacing 1.wav", 95},
    {"sounds\\surface sounds\\surfacing 2.wav", 95},
    {"sounds\\underwater\\croak 1.WAV", 95},
    {"sounds\\underwater\\croak 2.wav", 95},
    {"sounds\\underwater\\croak 3.wav", 95},
    {"sounds\\underwater\\croak 4.wav", 95},
    {"sounds\\underwater\\flasher.wav", 95},
    {"sounds\\underwater\\fishflee 1.WAV", 75},
    {"sounds\\underwater\\hi exert 1.WAV", 95},
    {"sounds\\underwater\\hi exert 2.WAV", 95},
    {"sounds\\underwater\\low O2.WAV", 100},
    {"sounds\\underwater\\non shrimp loop.wav", 95},
    {"sounds\\underwater\\null shot.WAV", 95},
    {"sounds\\underwater\\shrimp loop.wav", 79},
    {"sounds\\underwater\\spear falls 1.WAV", 84},
    {"sounds\\underwater\\spear falls 2.WAV", 84},
    {"sounds\\underwater\\spear firing2.wav", 93},
    {"sounds\\underwater\\spear firing3.wav", 93},
    {"sounds\\underwater\\spear firing4.wav", 93},
    {"sounds\\underwater\\spear hit coral 1.WAV", 84},
    {"sounds\\underwater\\spear hit sand 1.WAV", 80},
    {"sounds\\underwater\\spear hits fish 1.WAV", 89},
    {"sounds\\underwater\\spear hits fish 2.WAV", 89},
    {"sounds\\underwater\\strum 1.WAV", 99},
    {"sounds\\underwater\\strum 2.WAV", 99},
    {"sounds\\underwater\\strum 3.WAV", 99},
    {"sounds\\underwater\\strum 4.WAV", 99},
    {"sounds\\underwater\\swb 1.WAV", 95},
    {"sounds\\underwater\\swimming 1.WAV", 88},
    {"sounds\\underwater\\wave 1.WAV", 88},
    {"sounds\\underwater\\wave 2.WAV", 88},
    {"sounds\\underwater\\wave 3.WAV", 88},
    {"sounds\\underwater\\wave 4.wav", 83},
    {"sounds\\underwater\\wave 5.wav", 82},
    {"sounds\\underwater\\wave 6.wav", 83},
    {"sounds\\underwater\\wave 7.wav", 83},
    {"sounds\\underwater\\whale 1.WAV", 67},
    {"sounds\\underwater\\whale 2.WAV", 75},
    {"sounds\\underwater\\whale 3.WAV", 77},
    {"sounds\\underwater\\whale 4.WAV", 81},
    {"sounds\\underwater\\whale 5.WAV", 84},
};

namespace {

constexpr int kLoadingBitmap = 143;
constexpr int kFogBitmap = 133;
constexpr UINT kLocationNames = 250;
constexpr COLORREF kCaptionColour = RGB(249, 164, 6);

std::string TrimLeft(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}

// The text between the first '"' and the next one, and the line cut after the first comma that
// follows the opening quote. False when the line has no opening quote.
bool TakeQuoted(std::string& line, std::string& text) {
    const size_t open = line.find('"');
    if (open == std::string::npos) return false;
    const size_t close = line.find('"', open + 1);
    // Without a closing quote the text runs to the end of the line.
    text = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    // The search starts inside the quotes, so a comma within the quoted text would already cut the
    // line there. Names in the script must not contain one.
    const size_t comma = line.find(',', open + 1);
    line = comma == std::string::npos ? std::string() : TrimLeft(line.substr(comma + 1));
    return true;
}

// The new object is not stored here because its constructor registers it, and the registry hands
// it out from then on.
CFishAI* FishAI() {
    // The controller lives for the whole run; the first level makes it when nothing has.
    if (!GlobalPtr<CFishAI>::Exists()) new CFishAI;
    return GlobalPtr<CFishAI>::Get();
}

} // namespace

CLevel::CLevel() {
    GlobalPtr<CLevel>::Register(this);
    CFishAI* ai = FishAI();
    ai->Reset();
    // SpawnSchool passes its pInfo through untouched, so the cast holds as long as schools are
    // spawned with a fishCreateInfo, as CreateAquarium does.
    ai->SetSpawnCallback([this](void* pInfo, CFishAI::fish* pRecord) {
        return CreateFish(*static_cast<const fishCreateInfo*>(pInfo), pRecord);
    });
    ai->SetUpdateCallback([this](CFishAI::fish* pRecord, const D3DVECTOR& force) { OnFishStep(pRecord, force); });
}

// The controller outlives the level and its callbacks capture this, so they are taken out here; a
// later step would otherwise call into a deleted level.
CLevel::~CLevel() {
    Clear();
    if (GlobalPtr<CFishAI>::Exists()) {
        CFishAI* ai = GlobalPtr<CFishAI>::Get();
        ai->SetSpawnCallback(nullptr);
        ai->SetUpdateCallback(nullptr);
    }
    delete m_pLoading;
    GlobalPtr<CLevel>::Unregister(this);
}

void CLevel::Clear() {
    // The behaviour records point at the creatures: they go first.
    if (GlobalPtr<CFishAI>::Exists()) GlobalPtr<CFishAI>::Get()->Reset();
    for (CSeaCreatures* c : m_creatures) delete c;
    m_creatures.clear();
    m_updateList.clear();
    // The diver is not deleted separately, because its creature stands in m_creatures and has just
    // gone with the others.
    m_pDiver = nullptr;
    delete m_pTerrain;
    m_pTerrain = nullptr;
    m_fishInfos.clear();
    m_fishNames.clear();
    m_fishModels.clear();
    m_nDeadFishType = -1;
    m_nSavedType = -1;
    m_nSwimSound = -1;
}

// ---------------------------------------------------------------------------------------------
// Loading

void CLevel::ProgressStep() {
    CSurface* primary = CSurface::GetPrimaryChain();
    if (!primary) return;
    const RECT screen = primary->GetRect();
    if (m_pLoading && !m_pLoading->IsEmpty())
        primary->Blt(m_pLoading, m_pLoading->GetRect(), screen);
    else
        primary->Fill(RGB(0, 0, 0));
    primary->DrawText(m_strCaption, RECT{64, 460, 640, 480}, DT_SINGLELINE, kCaptionColour, nullptr);
    primary->Flip();
}

// The order matters: the old level goes before anything new is made, and the diver comes before
// the aquarium. An exception from CreateDiver leaves Load early, with m_pLoading still set; the
// next Load or the destructor deletes it.
void CLevel::Load(const std::string& levelName) {
    delete m_pLoading;
    m_pLoading = new CSurface;
    try {
        m_pLoading->LoadBitmap(kLoadingBitmap, 1);
    } catch (int) {
        platform::log::Notice("the loading picture (bitmap " + std::to_string(kLoadingBitmap) + ") is missing; loading on black");
    }
    std::string place;
    platform::res::Resources().LoadString(kLocationNames + static_cast<UINT>(g_nLocation), place);
    m_strCaption = "Loading " + place;
    ProgressStep();

    // The camera may still ride on the old diver's frame, see SetThirdPersonCamera, so it is reset
    // before Clear deletes that diver.
    if (GlobalPtr<CCamera>::Exists()) GlobalPtr<CCamera>::Get()->Reset();
    Clear();

    m_strCaption += ".";
    ProgressStep();
    char script[1024];
    std::snprintf(script, sizeof script, "%s.script", levelName.c_str());

    m_strCaption += ".";
    ProgressStep();
    // Height 0 is the surface of the sea. CFishAI::Reset leaves the ceiling alone, so it is set
    // for each level.
    FishAI()->SetCeiling(0.0f);
    CreateDiver();

    m_strCaption += ".";
    ProgressStep();
    CreateAquarium(script);

    CSeaCreatures* diverCreature = m_pDiver ? m_pDiver->GetCreature() : nullptr;
    // Fish are left out because CFishAI steps them through OnFishStep; listing them here would
    // move them twice. The diver's creature is a CAnimatingFish too but has no behaviour record,
    // so it is let in by name. The list is filled backwards and Update walks it backwards, so
    // creatures step in the order they were made, the diver first.
    for (size_t i = m_creatures.size(); i-- > 0;) {
        CSeaCreatures* c = m_creatures[i];
        if (c == diverCreature || !dynamic_cast<CAnimatingFish*>(c)) m_updateList.push_back(c);
    }
    SetThirdPersonCamera();
    SetThirdPersonCamera();

    {
        CSurface fog;
        bool found = false;
        try {
            fog.LoadBitmap(kFogBitmap, 1);
            // The bitmap is read as a row of cells 16 pixels wide, one per location, sampled in
            // the middle: location 2 reads the pixel at (40, 8). A bitmap too small for the
            // location keeps the previous colour.
            const int x = g_nLocation * 16 + 8, y = 8;
            const SIZE size = fog.GetSize();
            if (x < size.cx && y < size.cy) {
                m_fogColour = fog.GetDC()->GetPixel(x, y);
                fog.ReleaseDC();
                found = true;
            }
        } catch (int) {
        }
        if (!found)
            platform::log::Notice("no fog colour for location " + std::to_string(g_nLocation) + " (bitmap " +
                                  std::to_string(kFogBitmap) + "); the fog colour is left as it was");
    }

    m_strCaption += ".";
    ProgressStep();
    LoadSounds();
    PlaySound(SOUND_SURFACE_LOOP, 1);
    // The dive starts at the surface: the first step is no surfacing, which would play the
    // surface loop a second time and so stop it.
    m_fLastDepth = -1.0f;

    g_nViewMode = 1;
    if (m_pDiver) m_pDiver->ApplyViewMode();
    SetThirdPersonCamera();

    delete m_pLoading;
    m_pLoading = nullptr;
    if (CSurface* primary = CSurface::GetPrimaryChain()) primary->CopyFrontToBack(1);
}

void CLevel::CreateDiver() {
    char script[64];
    // A male diver reads "diver\diverm0.script", a female one "diver\diverf0.script".
    std::snprintf(script, sizeof script, "diver\\diver%c%d.script", g_profile.bFemale ? 'f' : 'm', 0);
    CFileParser parser(GlobalPtr<CMgrFile>::Get()->FindFile(script));
    if (!parser.IsOpen()) platform::log::Notice(std::string("the diver script \"") + script + "\" cannot be opened");
    // This moves the parser into the first section; ReadScript further down goes on from there
    // with the same parser.
    parser.ReadSection();

    DiverFactory factory = GetDiverFactory();
    if (!factory) throw noDiver("No diver can be made: no diver factory is installed");
    diverCreateInfo info;
    info.strScript = script;
    info.bFemale = g_profile.bFemale;
    info.nSkill = g_profile.nSkill;
    ILevelDiver* diver = factory(info);
    if (!diver) throw noDiver("No diver can be made: the diver factory gave none");
    CAnimatingFish* creature = diver->GetCreature();
    // The creature is handed to m_creatures before it is loaded, so that Clear still deletes it if
    // a later step throws.
    m_creatures.push_back(creature);
    m_pDiver = diver;

    creature->LoadFish(BuildSuitTextures(), 0.0f, "");
    diver->ReadScript(parser);
    const D3DVECTOR p = creature->GetPosition();
    // The diver starts at the surface whatever height loading gave it; x and z are kept.
    creature->SetPosition(p.x, 0.0f, p.z);
    const int skill = g_profile.nSkill;
    // Skill 1 gives 3 and skill 2 gives 2; every other value gives 4.
    diver->SetDifficulty(skill == 1 ? 3.0f : skill == 2 ? 2.0f : 4.0f);
}

bool CLevel::ReadSpeciesLine(const std::string& text, speciesLine& out) {
    std::string line = text;
    if (!TakeQuoted(line, out.name) || !TakeQuoted(line, out.model)) return false;
    // Numbers missing at the end of the line become 0, because atof of an empty string is 0. After
    // the name and the model, "0, 0, 1.5" fills the first three and leaves the rest at 0.
    for (float& n : out.numbers) {
        n = static_cast<float>(std::atof(line.c_str()));
        const size_t comma = line.find(',');
        line = comma == std::string::npos ? std::string() : TrimLeft(line.substr(comma + 1));
    }
    return true;
}

bool CLevel::ReadFeatureLine(const std::string& line, featureLine& out) {
    const size_t q1 = line.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    // Reading starts two characters after the closing quote, past the comma. The line "rock", 1.5,
    // 0, 20, "sand" gives model rock, scale 1.5, period 20 and texture sand. All three numbers are
    // required, and a line refused here may already have changed some of them in out.
    if (q2 == std::string::npos || q2 + 2 > line.size() ||
        std::sscanf(line.c_str() + q2 + 2, "%lf, %d, %d", &out.scale, &out.unused, &out.period) != 3)
        return false;
    const std::string rest = line.substr(q2 + 2);
    const size_t t1 = rest.find('"');
    const size_t t2 = t1 == std::string::npos ? t1 : rest.find('"', t1 + 1);
    if (t2 == std::string::npos) return false;
    out.model = line.substr(q1 + 1, q2 - q1 - 1);
    out.texture = rest.substr(t1 + 1, t2 - t1 - 1);
    return true;
}

void CLevel::ReadSpecies(const std::string& text, int kind) {
    speciesLine species;
    if (!ReadSpeciesLine(text, species)) {
        platform::log::Notice("a fish line without a name and a model is skipped: " + text);
        return;
    }
    m_fishNames.push_back(species.name);
    m_fishModels.push_back(species.model);
    fishCreateInfo info;
    // The info points at the stored strings instead of copying them. Both containers must
    // therefore keep their elements in place while more lines are read, and may be emptied only
    // together with m_fishInfos.
    info.name = &m_fishNames.back();
    info.model = &m_fishModels.back();
    info.scale = 1.0f;
    info.period = species.numbers[2];
    info.extra = species.numbers[6];
    info.kind = kind;
    m_fishInfos.push_back(info);
}

void CLevel::ReadFeature(const std::string& line) {
    featureLine f;
    if (!ReadFeatureLine(line, f)) {
        platform::log::Notice("a feature line that does not read as \"model\", scale, n, period, \"texture\" is skipped: " +
                              line);
        return;
    }
    if (!m_pTerrain) {
        platform::log::Notice("a feature needs a terrain; it is skipped: " + line);
        return;
    }
    auto* feature = new CSeaFeature;
    // The feature is placed with the help of the terrain's model, which is why a level without a
    // terrain gets no features.
    feature->PlaceOnTexture(f.model, m_pTerrain->GetFrame()->GetModel(), f.texture);
    m_creatures.push_back(feature);
    feature->SetAnimationPeriod(static_cast<float>(f.period));
    feature->RandomizeScale(static_cast<float>(f.scale));
}

void CLevel::CreateAquarium(const std::string& scriptPath) {
    SetCampaignTargets();
    CFileParser parser(scriptPath);
    if (!parser.IsOpen())
        platform::log::Notice("the level script \"" + scriptPath + "\" cannot be opened; the level has only the diver");

    // Features stand on the terrain: they are placed once every section is read, so the
    // sections may come in any order.
    std::vector<std::string> features;
    // An empty section name ends the file, and an empty value ends a section. Species are only
    // collected here; they are matched to behaviour types after the loop, so the AI section may
    // come after them.
    for (std::string section = parser.ReadSection(); !section.empty(); section = parser.ReadSection()) {
        int kind = -1;
        if (platform::EqualsNoCase(section, "Animating")) kind = 0;
        else if (platform::EqualsNoCase(section, "Game")) kind = 1;
        else if (platform::EqualsNoCase(section, "predators")) kind = 2;
        if (kind >= 0) {
            for (std::string v = parser.ReadValue(); !v.empty(); v = parser.ReadValue()) ReadSpecies(v, kind);
        } else if (platform::EqualsNoCase(section, "Feature")) {
            for (std::string v = parser.ReadValue(); !v.empty(); v = parser.ReadValue()) features.push_back(v);
        } else if (platform::EqualsNoCase(section, "Terrain")) {
            std::vector<std::string> lines;
            for (std::string v = parser.ReadValue(); !v.empty(); v = parser.ReadValue()) lines.push_back(v);
            // A second Terrain section replaces the first. The pointer is cleared before the new
            // terrain is made, so a constructor that throws leaves no terrain rather than a
            // deleted one.
            delete m_pTerrain;
            m_pTerrain = nullptr;
            try {
                m_pTerrain = new CTerrain(lines);
            } catch (const std::exception& e) {
                platform::log::Notice("the terrain of \"" + scriptPath + "\" cannot be made (" + e.what() + ")");
            }
        } else if (platform::EqualsNoCase(section, "AI")) {
            const std::string file = parser.ReadValue();
            try {
                platform::Archive ar(platform::fs::HostPath(file), platform::Archive::load, 4096);
                // A refused file leaves the controller's tables unchanged. Load has emptied them
                // through Clear, so no type is found below and no school is made. A file that is
                // accepted empties the fish records, so it must be read before anything is
                // spawned.
                FishAI()->Serialize(ar);
            } catch (const std::exception& e) {
                platform::log::Notice("the behaviour file \"" + file + "\" cannot be read (" + e.what() + "); the level has no fish");
            }
        }
    }
    for (const std::string& f : features) ReadFeature(f);

    CFishAI* ai = FishAI();
    const std::vector<CFishAI::interact>& types = ai->GetInteracts();
    // The cap is applied before spawning, since SpawnSchool takes the size from the type when it
    // is called.
    for (int t = 0; t < static_cast<int>(types.size()); ++t)
        if (types[static_cast<size_t>(t)].schoolSize > kMaxSchoolSize) {
            platform::log::Notice("the school of \"" + types[static_cast<size_t>(t)].name + "\" (" +
                                  std::to_string(types[static_cast<size_t>(t)].schoolSize) + " fish) is cut to " +
                                  std::to_string(kMaxSchoolSize));
            ai->SetSchoolSize(t, kMaxSchoolSize);
        }

    for (size_t i = m_fishInfos.size(); i-- > 0;) {
        fishCreateInfo& info = m_fishInfos[i];
        info.behaviour = -1;
        const std::string& model = *info.model;
        const size_t slash = model.find_last_of('\\');
        // The model's file name without its folders is the name of the behaviour type:
        // "fish\grouper" looks for "grouper", ignoring case. A species without a type keeps -1,
        // which SpawnSchool ignores.
        info.behaviour = ai->FindInteract(slash == std::string::npos ? model : model.substr(slash + 1));
        if (info.behaviour < 0)
            platform::log::Notice("no behaviour type for the fish \"" + model + "\"; none are made");
    }
    // CreateFish runs inside this call and is done with the info when it returns, so the three
    // lists can be emptied right after.
    for (size_t i = m_fishInfos.size(); i-- > 0;) ai->SpawnSchool(m_fishInfos[i].behaviour, &m_fishInfos[i]);
    m_fishInfos.clear();
    m_fishModels.clear();
    m_fishNames.clear();
    // Stays -1 when the file has no such type, which turns off the type change in OnFishStep.
    m_nDeadFishType = ai->FindInteract("dead fish");
}

// Called from SpawnSchool for each fish of a school, while the record's owner is still unset. The
// creature belongs to m_creatures; the returned pointer only becomes the record's owner.
CAnimatingFish* CLevel::CreateFish(const fishCreateInfo& info, void* pRecord) {
    auto* record = static_cast<CFishAI::fish*>(pRecord);
    CAnimatingFish* fish = nullptr;
    if (info.kind == 1) {
        fish = new CGameFish;
        const int32_t id = FindSpecies(*info.name);
        // Into the first empty slot from the last, unless it is among the targets already.
        if (id && std::find(g_nTargetSpecies, g_nTargetSpecies + 3, id) == g_nTargetSpecies + 3) {
            for (int slot = 2; slot >= 0; --slot)
                if (g_nTargetSpecies[slot] == 0) {
                    g_nTargetSpecies[slot] = id;
                    break;
                }
        }
    } else if (info.kind == 2) {
        fish = new CPredator;
    } else {
        fish = new CAnimatingFish;
    }
    m_creatures.push_back(fish);
    // A fish that fails to load is still returned and stays in m_creatures, but gets no record
    // attached and is never respawned here.
    if (fish->LoadFish(*info.model, FishAI()->RandomWeight(record->type), *info.name)) {
        fish->SetAnimationPeriod(info.period);
        fish->SetScale(info.scale);
        fish->SetCruiseSpeed(record->speed);
        // The record is attached before Respawn, because CGameFish::Respawn writes the fish's
        // radius into it, and the separation between fish is computed from that radius.
        fish->AttachAIRecord(record);
        fish->Respawn();
    }
    return fish;
}

void CLevel::OnFishStep(void* pRecord, const D3DVECTOR& force) {
    auto* record = static_cast<CFishAI::fish*>(pRecord);
    CAnimatingFish* fish = record->owner;
    // While the diver holds a catch, its record takes the "dead fish" type, so other fish react to
    // it by that column of the table. If type 3 is caught and "dead fish" is 8, then 3 is saved,
    // the record becomes 8, and it returns to 3 once nothing is held. CFishAI copied the types
    // before this call, so the change takes effect in its next step.
    if (m_nDeadFishType != -1) {
        CGameFish* held = m_pDiver ? m_pDiver->GetCatch() : nullptr;
        if (held) {
            if (fish == held && record->type != m_nDeadFishType) {
                m_nSavedType = record->type;
                record->type = m_nDeadFishType;
            }
        } else if (record->type == m_nDeadFishType) {
            record->type = m_nSavedType;
        }
    }
    // A fish without a model stays out of the model's way at its spawn point.
    if (!fish || !fish->GetFrame()) return;
    // The force becomes the wish the creature steers by. What it really did is copied back
    // afterwards, so that the next step computes its forces from the true position and heading.
    fish->SetDesiredDirection(force);
    fish->Update();
    record->position = fish->GetPosition();
    record->direction = fish->GetSwimDirection();
}

void CLevel::LoadSounds() {
    CDirectSound* sound = GlobalPtr<CDirectSound>::Get();
    m_soundHandles.clear();
    for (const soundEntry& s : kSounds) m_soundHandles.push_back(sound->Load(s.file, s.volume));
    m_surfaceAmbient = {SOUND_GULL_1, SOUND_GULL_2};
    m_underwaterAmbient.clear();
    // The pool takes the whole run of ids between these two, so a sound inserted in that stretch
    // of the table joins the underwater ambience.
    for (int id = SOUND_WAVE_1; id <= SOUND_WHALE_5; ++id) m_underwaterAmbient.push_back(id);
}

// ---------------------------------------------------------------------------------------------
// Stepping

int CLevel::RandomVariant(int id) {
    struct group {
        int first, count;
    };
    static const group groups[] = {{0, 5}, {5, 2}, {13, 2}, {15, 4}, {29, 3}, {34, 2}, {36, 4}};
    for (const group& g : groups)
        if (g.first == id) return g.first + crt::rand() % g.count;
    return id;
}

// Returns the result of Play for a single sound and -1 for a loop, so a loop cannot be followed
// through the return value. An id without a loaded handle is passed on as -1.
int CLevel::PlaySound(int id, int bLoop) {
    const int variant = RandomVariant(id);
    const int index = variant >= 0 && variant < static_cast<int>(m_soundHandles.size())
                          ? m_soundHandles[static_cast<size_t>(variant)]
                          : -1;
    CDirectSound* sound = GlobalPtr<CDirectSound>::Get();
    if (bLoop) {
        sound->PlayLoop(index);
        return -1;
    }
    return sound->Play(index);
}

float CLevel::GetHeight(float x, float y, float z) const {
    // Without a terrain the sea has no bed.
    return m_pTerrain ? m_pTerrain->GetHeight(x, y, z) : -500.0f;
}

// The camera's position is read once, before anything moves, and serves both the water and the
// fog. Fish step before the creatures in m_updateList, so they react to the diver as the last
// update left it.
void CLevel::Update(int) {
    CCamera* camera = GlobalPtr<CCamera>::Get();
    const D3DVECTOR eye = camera->GetWorldPosition();
    if (m_pTerrain) m_pTerrain->Update(eye.x, eye.y, eye.z);
    FishAI()->Update();
    for (size_t i = m_updateList.size(); i-- > 0;) m_updateList[i]->Update();

    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    engine->SetFogColor(m_fogColour);
    const float y = std::min(eye.y, 0.0f);
    // The view closes in with depth. With a range of 100 the fog ends at 160 with the eye at or
    // above the surface, at 80 at y -30, and never nearer than 20, which is reached well before y
    // -60.
    engine->SetFogRange(12.0f, std::max(engine->GetRange() * (y / 60.0f + 1.0f) * 1.6f, 20.0f));

    if (m_pDiver && m_pDiver->GetOxygen() < 0.03f) m_pDiver->Blackout();
    UpdateAmbientSound();
}

// Compares the depth now with that of the last update to find the moments of diving and surfacing.
// Depth above 0 means under water; the surface sounds belong to 0 and below.
void CLevel::UpdateAmbientSound() {
    if (!m_pDiver) return;
    CDirectSound* sound = GlobalPtr<CDirectSound>::Get();
    const float d = m_pDiver->GetDepth();
    const float p = m_fLastDepth;
    if (d > 0) {
        // True only in the first update under water after one above it, so the dive sound and the
        // loop start once per dive.
        if (p < 0) {
            PlaySound(SOUND_DIVE, 0);
            PlaySound(SOUND_UNDERWATER_LOOP, 1);
        }
        if (m_pDiver->GetOxygen() < 0.1f) {
            const int t = m_pDiver->GetDiveClock();
            // The warning falls in the first 60 units of every odd thousand of the dive clock:
            // 3040 plays it, while 4040 and 3100 do not.
            if (t % 1000 < 60 && (t / 1000) % 2 == 1) PlaySound(SOUND_LOW_OXYGEN, 0);
        }
    } else if (p >= 0) {
        m_nSwimSound = PlaySound(SOUND_SURFACING, 0);
        PlaySound(SOUND_SURFACE_LOOP, 1);
    } else if (m_pDiver->GetSpeed() > 0.1 && !sound->IsPlaying(m_nSwimSound)) {
        m_nSwimSound = PlaySound(SOUND_SURFACE_SWIM, 0);
    }
    if (!sound->IsPlaying(m_nSwimSound)) m_nSwimSound = -1;

    // One remainder out of 600 starts an ambient sound, so on average one plays in about 600
    // updates.
    if (crt::rand() % 600 == 300) {
        const std::vector<int>& pool = d > 0 ? m_underwaterAmbient : m_surfaceAmbient;
        if (!pool.empty()) PlaySound(pool[static_cast<size_t>(crt::rand()) % pool.size()], 0);
    }
    // Stored last, because every comparison above needs the value of the previous update.
    m_fLastDepth = d;
    m_fLastSpeed = static_cast<float>(m_pDiver->GetSpeed());
}

// ---------------------------------------------------------------------------------------------
// Views

void CLevel::SetThirdPersonCamera() {
    if (!m_pDiver || !m_pDiver->GetCreature()->GetFrame()) return;
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->AttachTo(m_pDiver->GetCreature()->GetFrame());
    // The position is relative to the diver's frame. The first person view looks toward negative
    // z, so 8 in z puts the camera behind the diver, aimed at a point 2 above the frame's origin.
    camera->SetPosition(0.13f, 3.6f, 8.0f);
    camera->SetTarget(0.0f, 2.0f, 0.0f);
}

// Attaches the camera to nothing and only sets place and target, so it relies on
// SetThirdPersonCamera having put the camera on the diver's frame.
void CLevel::PlaceFirstPersonCamera() {
    if (!m_pDiver) return;
    CCamera* camera = GlobalPtr<CCamera>::Get();
    const D3DVECTOR eye = m_pDiver->GetEyePoint();
    camera->SetPosition(eye.x, eye.y, eye.z);
    camera->SetTarget(eye.x, eye.y, eye.z - 1.0f);
}

void CLevel::SetViewMode(int mode) {
    g_nViewMode = mode;
    if (m_pDiver) m_pDiver->ApplyViewMode();
    if (mode == 2)
        PlaceFirstPersonCamera();
    else
        SetThirdPersonCamera();
}

void CLevel::ToggleView() {
    CCamera* camera = GlobalPtr<CCamera>::Get();
    if (g_nViewMode != 1) {
        g_nViewMode = 1;
        if (m_pDiver) m_pDiver->ApplyViewMode();
        SetThirdPersonCamera();
        // Pop comes after the standard view is set, so that what Push kept on leaving this view
        // has the last word.
        camera->Pop();
    } else {
        // Push has to come before the first person camera is placed, while the camera still holds
        // the outside view.
        camera->Push();
        g_nViewMode = 2;
        if (m_pDiver) m_pDiver->ApplyViewMode();
        PlaceFirstPersonCamera();
    }
}
