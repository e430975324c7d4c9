/*
 * Holds the current diver's profile in g_profile and converts profiles to and from a fixed byte
 * layout kept in the settings. Each diver is an entry of the "Divers" section found by name, while
 * the entry with the empty name tells who is current. At start-up LoadDiverProfiles installs the
 * hooks that give the records their holder and their targets array, then reads the current diver's
 * profile. Changes to g_profile are not stored by themselves: WriteProfile has to be called.
 * ResetCampaign and NewGame also set the shared campaign globals.
 */
#include "files/saved/Profile.h"
#include "platform/Bytes.h"
#include "platform/Text.h"

#include "app/GameState.h"
#include "files/saved/Controls.h"
#include "files/saved/GameRecords.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"
#include "scene/TextureSubstitution.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

diverProfile g_profile;
uint8_t g_profileReserved[kProfileReservedSize] = {};
// Another name for g_profile.best, not a copy. It stays right when a profile is loaded because
// loading assigns into the same object.
int32_t (&g_nBest)[6][3] = g_profile.best;

namespace {

constexpr const char* kDiversSection = "Divers";
// The enumeration of divers reads names into an 80-byte buffer.
constexpr size_t kListNameBuffer = 80;

// Rows follow one another, four bytes a number: t[2][1] goes to offset 4 × (2 × 3 + 1) = 28.
// getTable must use the same formula.
void putTable(uint8_t* p, const int32_t (&t)[6][3]) {
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 3; ++i)
            platform::PutLEI32(p + 4 * (l * 3 + i), t[l][i]);
}

void getTable(const uint8_t* p, int32_t (&t)[6][3]) {
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 3; ++i)
            t[l][i] = platform::GetLEI32(p + 4 * (l * 3 + i));
}

// The holder of a new record is the current profile's name (63 characters at most).
std::string holderName() {
    // Read afresh at each call, so records made after a change of diver carry the new name without
    // setting the hook again.
    return g_profile.Name();
}

} // namespace

// ---- the profile's bytes ----

std::string diverProfile::Name() const {
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    return std::string(name, strnlen(name, sizeof name));
}

void diverProfile::SetName(std::string_view text) {
    // Clearing the whole array removes the tail of a longer old name. It also means that text must
    // not point into this same name.
    std::memset(name, 0, sizeof name);
    size_t n = text.size() < kProfileNameMax ? text.size() : kProfileNameMax;
    std::memcpy(name, text.data(), n);
}

// The offsets are the stored format, and ProfileFromBytes must mirror them. Writing field by field
// keeps structure padding out of it. Each table takes 72 bytes, so best fills 20 to 91 and targets
// start at 92; the last number ends at byte 255.
void WriteProfileBytes(const diverProfile& p, uint8_t out[kProfileSize]) {
    std::memcpy(out + 0, p.signature, 16);
    platform::PutLEI32(out + 16, p.nFirstOpenLocation);
    putTable(out + 20, p.best);
    putTable(out + 92, p.targets);
    platform::PutLEI32(out + 164, p.reserved);
    std::memcpy(out + 168, p.name, 64);
    out[168 + 63] = 0;
    platform::PutLEI32(out + 232, p.bFemale);
    platform::PutLEI32(out + 236, p.nSkill);
    platform::PutLEI32(out + 240, p.nSuit);
    platform::PutLEI32(out + 244, p.nFins);
    platform::PutLEI32(out + 248, p.nSnorkel);
    platform::PutLEI32(out + 252, p.nMask);
}

std::vector<uint8_t> ProfileBytes(const diverProfile& p) {
    std::vector<uint8_t> out(kProfileSize);
    WriteProfileBytes(p, out.data());
    return out;
}

diverProfile ProfileFromBytes(const uint8_t bytes[kProfileSize]) {
    diverProfile p;
    std::memcpy(p.signature, bytes + 0, 16);
    p.nFirstOpenLocation = platform::GetLEI32(bytes + 16);
    getTable(bytes + 20, p.best);
    getTable(bytes + 92, p.targets);
    p.reserved = platform::GetLEI32(bytes + 164);
    std::memcpy(p.name, bytes + 168, 64);
    // Stored bytes may lack a terminator, so one is forced here.
    p.name[63] = 0;
    p.bFemale = platform::GetLEI32(bytes + 232);
    p.nSkill = platform::GetLEI32(bytes + 236);
    p.nSuit = platform::GetLEI32(bytes + 240);
    p.nFins = platform::GetLEI32(bytes + 244);
    p.nSnorkel = platform::GetLEI32(bytes + 248);
    p.nMask = platform::GetLEI32(bytes + 252);
    return p;
}

bool ParseProfile(std::string_view bytes, diverProfile& out) {
    // Only the size is checked. Field values are taken as they come, which is why
    // BuildSuitTextures tests the range of its indexes.
    if (bytes.size() != kProfileSize) {
        out = diverProfile{};
        return false;
    }
    out = ProfileFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()));
    return true;
}

// ---- divers ----


void ListDivers(std::vector<std::string>& names) {
    names.clear();
    for (std::string& n : platform::settings::ListProfileEntries(kDiversSection)) {
        if (n.empty()) continue; // the current diver
        // Names that would not fit the enumeration's buffer are skipped rather than ending
        // the list, so one odd entry cannot hide the divers after it.
        if (n.size() >= kListNameBuffer) continue;
        names.push_back(std::move(n));
    }
}

// An empty name, a missing entry and an entry of the wrong size all give a default profile, with
// no sign of which it was.
diverProfile ReadProfile(std::string_view name) {
    diverProfile p;
    if (name.empty()) return p;
    std::vector<uint8_t> bytes;
    if (!platform::settings::GetProfileBinary(kDiversSection, name, bytes)) return p;
    ParseProfile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), p);
    return p;
}

bool WriteProfile(std::string_view name) {
    // The empty name is the current diver's entry, never a profile.
    if (name.empty()) return false;
    // The stored copy carries its own name: the diver selection writes the profile before it
    // makes the diver current, and the main menu then reads it back by name.
    diverProfile p = g_profile;
    p.SetName(name);
    uint8_t bytes[kProfileSize];
    WriteProfileBytes(p, bytes);
    return platform::settings::WriteProfileBinary(kDiversSection, name, bytes, sizeof bytes);
}

bool IsValidDiverName(std::string_view name) {
    if (name.empty() || name.size() > kDiverNameMax) return false;
    for (char ch : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool CreateDiver(std::string_view name, int nSex, int nSkill) {
    if (!IsValidDiverName(name)) return false;
    // Never overwrite a diver's progress; the store's names match ignoring case.
    for (const std::string& n : platform::settings::ListProfileEntries(kDiversSection))
        if (platform::EqualsNoCase(n, name)) return false;
    diverProfile p;
    // The argument runs opposite to the field: nSex 0 stores bFemale 1, and other values store 0.
    p.bFemale = nSex == 0 ? 1 : 0;
    p.nSkill = nSkill;
    uint8_t bytes[kProfileSize];
    WriteProfileBytes(p, bytes);
    return platform::settings::WriteProfileBinary(kDiversSection, name, bytes, sizeof bytes);
}

void DeleteDiver(std::string_view name) {
    if (name.empty()) return; // the current diver's entry, not a diver
    platform::settings::DeleteProfileEntry(kDiversSection, name);
}

void SelectDiver(std::string_view name) {
    SetCurrentDiver(name);
    // Only the name changes in g_profile; its progress and gear stay as they were, as nothing is
    // read from the store here.
    g_profile.SetName(name);
    LoadControls();
}

// Wipes the progress but leaves the name, sex, skill and gear alone. The zeroed targets are filled
// again by SetCampaignTargets.
void ResetCampaign() {
    std::memset(g_profile.signature, 0, sizeof g_profile.signature);
    g_profile.nFirstOpenLocation = 0;
    std::memset(g_profile.best, 0, sizeof g_profile.best);
    std::memset(g_profile.targets, 0, sizeof g_profile.targets);
    g_profile.reserved = 0;
    for (int i = 0; i < 3; ++i)
        g_nCatch[i] = g_nTargetSpecies[i] = 0;
    g_nBlackouts = 0;
    g_nLocation = 0;
    g_nGameType = 0;
    g_bDiscardDive = 1;
}

void NewGame(int nGameType) {
    for (int i = 0; i < 3; ++i)
        g_nCatch[i] = g_nTargetSpecies[i] = 0;
    g_nBlackouts = 0;
    g_nGameType = nGameType;
    g_nLocation = 0;
    // Looks for the first target without a best value, where k / 3 is the location and k % 3 the
    // slot: k = 7 is slot 1 of location 2. When none is left, first stays 18 and the result is 6,
    // one past the last location.
    int first = 18;
    for (int k = 0; k < 18; ++k) {
        if (g_profile.best[k / 3][k % 3] == 0) {
            first = k;
            break;
        }
    }
    g_profile.nFirstOpenLocation = first / 3;
    g_bDiscardDive = 1;
}

std::string BuildSuitTextures() {
    struct part {
        const char* base;
        int32_t index;
    };
    // Both suit names use nSuit, so they change together.
    const part parts[5] = {
        {"snork", g_profile.nSnorkel}, {"lng_suit", g_profile.nSuit}, {"med_suit", g_profile.nSuit},
        {"fin", g_profile.nFins},      {"mask", g_profile.nMask},
    };
    for (const part& p : parts) {
        // Three digits name a texture; anything else (a damaged profile) keeps the default.
        int32_t index = p.index >= 0 && p.index <= 999 ? p.index : 0;
        // The longest base has 8 characters, so with three digits and the terminator 12 bytes are
        // used. For nFins 7, "fin000" is replaced by "fin007"; index 0 maps a name to itself.
        char replacement[32];
        std::snprintf(replacement, sizeof replacement, "%s%03d", p.base, static_cast<int>(index));
        SetTextureSubstitution(std::string(p.base) + "000", replacement);
    }
    return std::string(g_profile.bFemale ? "f" : "m") + "_lngtextures000";
}

// ---- start-up ----

void InstallProfileHooks() {
    SetRecordHolderSource(holderName);
    // Passes the array inside g_profile itself, so targets set later land in the live profile.
    SetCampaignTargetsDestination(g_profile.targets);
}

void LoadDiverProfiles() {
    InstallProfileHooks();
    std::string diver = GetCurrentDiver();
    g_profile = ReadProfile(diver);
    // CreateDiver stores a profile without setting its name, so the name is filled in here; new
    // records take their holder from it.
    if (!diver.empty()) g_profile.SetName(diver);
    LoadControls();
}

void ResetProfileState() {
    ForgetCurrentDiver();
    // Overwrites the object in place, so the installed hooks and g_nBest still refer to the live
    // profile.
    g_profile = diverProfile{};
    std::memset(g_profileReserved, 0, sizeof g_profileReserved);
}
