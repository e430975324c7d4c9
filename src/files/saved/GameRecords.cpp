/*
 * Turns catches into scored records, keeps the best one per species in each table, and saves the
 * tables to a file. MakeRecord works out an entry's points from the species table and takes the
 * holder and place from callbacks installed earlier; Submit then lets the entry replace its
 * species' old one if it scores more. CGameRecords loads its tables when constructed and saves
 * them when destroyed, with Serialize and Parse agreeing field for field. Species ids are not in
 * the file, so they are found again from the names after parsing. The callbacks, the species table
 * and g_nLocation are shared by the free functions.
 */
#include "files/saved/GameRecords.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include "app/GameState.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// clang-format off
speciesInfo g_species[kSpeciesRows] = {
    {"Amberjack",         30,  1, "amberhang",      0.43f, -2.2f, 12.25f, 11.2f},
    {"Black Marlin",      200, 2, "blkmarlinhang",  1.0f,  -4.3f, 12.25f, 30.7f},
    {"Blue Marlin",       300, 3, "blumarlinhang",  1.0f,  -4.3f, 12.25f, 31.0f},
    {"Bluefin Tuna",      150, 4, "blfinhang",      1.11f, -2.8f, 12.25f, 18.5f},
    {"Dogtooth Tuna",     75,  5, "dogtoothhang",   0.73f, -2.5f, 12.25f, 14.8f},
    {"Mahi Mahi",         30,  6, "mahimahihang",   0.53f, -2.8f, 12.25f, 13.3f},
    {"Mahi-Mahi",         30,  6, "mahimahihang",   0.53f, -2.8f, 12.25f, 13.3f},
    {"Giant Trevally",    50,  7, "trevallyhang",   0.53f, -2.6f, 12.25f, 14.4f},
    {"Atlantic Mackerel", 35,  8, "kingmackhang",   0.48f, -2.3f, 12.25f, 12.1f},
    {"Atlantic Mackeral", 35,  8, "kingmackhang",   0.48f, -2.3f, 12.25f, 12.1f},
    {"Sailfish",          100, 9, "sailfishhang",   1.11f, -2.4f, 12.25f, 26.6f},
    {"Wahoo",             40, 10, "wahoohang",      0.59f, -2.6f, 12.25f, 16.1f},
    {"White Sea Bass",    35, 11, "seabasshang",    0.73f, -3.5f, 13.85f, 27.1f},
    {"White SeaBass",     35, 11, "seabasshang",    0.73f, -3.5f, 13.85f, 27.1f},
    {"Yellowfin Tuna",    150, 12, "yellowfinhang", 0.81f, -2.8f, 12.25f, 18.3f},
    {"Yellowtail",        40, 13, "yellowtailhang", 0.81f, -3.3f, 12.25f, 19.9f},
};

// The holders are made-up people.
const worldRecordInfo g_worldRecords[kRecordSpecies] = {
    {1,  "Pacific Amberjack",    "Mexico",       "Rodrigo Valdes Ochoa", 1016},
    {2,  "Black Marlin",         "South Africa", "Pieter van Rensburg",  5335},
    {3,  "Blue Marlin",          "New Zealand",  "Aroha Tipene",         481},
    {4,  "Pacific Bluefin Tuna", "Mexico",       "Lucia Barragan",       3980},
    {5,  "Dogtooth Tuna",        "Australia",    "Callum Whitford",      1828},
    {6,  "Mahi Mahi",            "Mexico",       "Esteban Quiroga",      701},
    {7,  "Giant Trevally",       "Australia",    "Mei Lin Tan",          1210},
    {8,  "Atlantic Mackerel",    "USVI",         "Desmond Hodge",        530},
    {9,  "Sailfish",             "South Africa", "Thandiwe Mokoena",     1400},
    {10, "Wahoo",                "South Africa", "Marius Venter",        948},
    {11, "White Sea Bass",       "California",   "Kenji Nakamura-Ellis", 805},
    {12, "Yellowfin Tuna",       "Mexico",       "Ximena Arreola",       3070},
    {13, "Yellowtail",           "New Zealand",  "Rewi Haddon",          1052},
};

// One row per location, three records ids in each: row 0 is White Sea Bass (11), Yellowtail (13)
// and Bluefin Tuna (4). SetCampaignTargets copies by position, so the order within a row is the
// order of the target slots.
const int32_t g_campaignTargets[6][3] = {
    {11, 13, 4}, {12, 1, 3}, {2, 8, 10}, {7, 6, 12}, {4, 13, 12}, {5, 9, 10},
};
// clang-format on

namespace {

// {07BF1200-323E-11D3-A765-00609707C250} as laid out in memory.
constexpr uint8_t kRecordsId[16] = {0x00, 0x12, 0xBF, 0x07, 0x3E, 0x32, 0xD3, 0x11,
                                    0xA7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xC2, 0x50};

constexpr int kLocationStringBase = 250;
// The location names when the string table has none (a bundle not loaded yet).
const char* const kLocationNames[6] = {"Catalina Island", "Coiba Island",     "Aliwal Shoal",
                                       "Niihau Island",   "Guadalupe Island", "Great Barrier Reef"};

// The callbacks start null and MakeRecord tests them before each use, so a record can be made
// before they are installed.
std::string (*g_pfnHolder)() = nullptr;
bool (*g_pfnLoadString)(uint32_t, std::string&) = nullptr;
// The address is kept, not the contents, so the array must stay in place as long as
// SetCampaignTargets may be called.
int32_t (*g_pProfileTargets)[3] = nullptr;

// Searches in table order, so the first spelling of a shared id wins: id 6 gives "Mahi Mahi", not
// "Mahi-Mahi". An id without a row gives null, which the caller must test.
const speciesInfo* firstRow(int32_t id) {
    for (const speciesInfo& s : g_species)
        if (s.nRecordId == id) return &s;
    return nullptr;
}

// Shifting puts the low byte first whatever the machine's own byte order. A weight of 1016 (0x3F8)
// becomes F8 03 00 00.
void putInt(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A string is its byte count and then its bytes, without a terminator; an empty one is just four
// zero bytes. Reader::getString expects the same form.
void putString(std::vector<uint8_t>& out, const std::string& s) {
    putInt(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Reads fields; the end of the data reads as 0 / empty, a field cut in two or a length running
// past the end marks the data broken.
struct Reader {
    std::string_view data;
    // Parse starts this after the 16-byte identifier, and no read moves it beyond data.size(), so
    // the subtractions below cannot wrap around.
    size_t pos = 0;
    // Set when a read starts exactly at the end. Parse then keeps what came before, whereas broken
    // makes it discard everything.
    bool ended = false;
    bool broken = false;

    int32_t getInt() {
        if (pos == data.size()) {
            ended = true;
            return 0;
        }
        if (data.size() - pos < 4) {
            broken = true;
            return 0;
        }
        // The inner cast to uint8_t matters where char is signed: a byte such as 0xF8 would
        // otherwise be sign-extended and set all the higher bits.
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(data[pos + i])) << (8 * i);
        pos += 4;
        return static_cast<int32_t>(u);
    }
    std::string getString() {
        int32_t n = getInt();
        if (n <= 0) {
            if (n < 0) broken = true;
            return {};
        }
        // The count is checked against the bytes left before anything is copied, so a damaged
        // length can neither read past the end nor ask for a huge string.
        if (static_cast<size_t>(n) > data.size() - pos) {
            broken = true;
            return {};
        }
        std::string s(data.substr(pos, static_cast<size_t>(n)));
        pos += static_cast<size_t>(n);
        return s;
    }
};

// The second search is needed for built-in records whose shown names are not in the species table:
// "Pacific Amberjack" and "Pacific Bluefin Tuna" are found only in g_worldRecords. Without it,
// those two would be dropped on the next load.
int32_t speciesOfName(const std::string& name) {
    if (int32_t id = FindSpecies(name)) return id;
    for (const worldRecordInfo& w : g_worldRecords)
        if (platform::EqualsNoCase(w.szSpecies, name)) return w.nSpecies;
    return 0;
}

} // namespace

// ---- species ----

int32_t FindSpecies(std::string_view name) {
    for (const speciesInfo& s : g_species)
        if (platform::EqualsNoCase(s.szName, name)) return s.nRecordId;
    return 0;
}

hangInfo GetHangInfo(int32_t nSpecies) {
    hangInfo info;
    if (const speciesInfo* s = firstRow(nSpecies)) {
        info.strModel = s->szHangModel;
        info.fScale = s->fScale;
        info.vPosition = D3DVECTOR{s->x, s->y, s->z};
    }
    return info;
}

void SetHangInfo(int32_t nSpecies, float fScale, float x, float y, float z) {
    // Changes every row with the id, so that the two spellings of id 11, for example, keep the
    // same scale and position. GetHangInfo reads only the first of them.
    for (speciesInfo& s : g_species) {
        if (s.nRecordId != nSpecies) continue;
        s.fScale = fScale;
        s.x = x;
        s.y = y;
        s.z = z;
    }
}

void SetRecordHolderSource(std::string (*pfnDiverName)()) {
    g_pfnHolder = pfnDiverName;
}

void SetCampaignTargetsDestination(int32_t (*pTargets)[3]) {
    g_pProfileTargets = pTargets;
}

void SetRecordsStringTable(bool (*pfnLoadString)(uint32_t id, std::string& out)) {
    g_pfnLoadString = pfnLoadString;
}

void SetCampaignTargets() {
    // The profile gets all six rows whatever the location; only g_nTargetSpecies depends on it.
    // Location 2 gives 2, 8 and 10: Black Marlin, Atlantic Mackerel and Wahoo.
    if (g_pProfileTargets)
        for (int l = 0; l < 6; ++l)
            for (int i = 0; i < 3; ++i)
                g_pProfileTargets[l][i] = g_campaignTargets[l][i];
    if (g_nLocation < 0 || g_nLocation > 5) return;
    for (int i = 0; i < 3; ++i)
        g_nTargetSpecies[i] = g_campaignTargets[g_nLocation][i];
}

recordEntry MakeRecord(int32_t nSpecies, int32_t nWeight) {
    recordEntry e;
    if (g_pfnHolder) e.strHolder = g_pfnHolder();
    bool found =
        g_pfnLoadString &&
        g_pfnLoadString(static_cast<uint32_t>(kLocationStringBase + g_nLocation), e.strPlace);
    if (!found && g_nLocation >= 0 && g_nLocation < 6) e.strPlace = kLocationNames[g_nLocation];
    // The entry gets the table's first spelling, not the one a level script may have used. This
    // name matters after saving, as it is what the id is recovered from.
    const speciesInfo* s = firstRow(nSpecies);
    if (s) e.strSpecies = s->szName;
    e.nSpecies = nSpecies;
    e.nWeight = nWeight;
    // An id outside the table has no typical weight and so scores nothing.
    if (s && s->nTypicalWeight != 0)
        e.nPoints = static_cast<int32_t>(static_cast<int64_t>(nWeight) * 1000 / s->nTypicalWeight);
    return e;
}

// ---- the records ----

CGameRecords::CGameRecords() {
    GlobalPtr<CGameRecords>::Register(this);
    // The file goes back to the folder it came from, wherever the working folder is at exit.
    std::string name = platform::fs::HostPath(kFileName);
    m_strPath = name[0] == '/' ? name : platform::fs::GetCurrentDirectory() + "/" + name;
    // The path must be settled before this call, since load reads from it and names it in its
    // messages.
    load();
}

CGameRecords::~CGameRecords() {
    // Saves while the instance is still registered. A destructor cannot return the result, but
    // Save reports a failure itself.
    Save();
    GlobalPtr<CGameRecords>::Unregister(this);
}

const recordTable& CGameRecords::GetTable(int nTable) const {
    if (nTable < 0 || nTable > 2)
        throw std::out_of_range("records table " + std::to_string(nTable));
    return m_tables[nTable];
}

int CGameRecords::Submit(const recordEntry& entry, int nTable) {
    if (nTable < 0 || nTable > 2) return 0;
    recordTable& t = m_tables[nTable];
    if (entry.nWeight != 0) {
        for (const recordEntry& e : t)
            if (e.nPoints == entry.nPoints && e.nSpecies == entry.nSpecies &&
                platform::EqualsNoCase(e.strHolder, entry.strHolder) && platform::EqualsNoCase(e.strPlace, entry.strPlace) &&
                platform::EqualsNoCase(e.strSpecies, entry.strSpecies))
                return 0;
    }
    // Used entries sit at the front without gaps, so the first slot that is free or of this
    // species is the right one. Equal points leave the old holder in place, and as a free slot
    // counts 0 points, an entry scoring 0 is not stored there either. An Amberjack with 1333
    // points loses to the built-in one with 3366.
    for (recordEntry& e : t) {
        if (e.nSpecies != entry.nSpecies && e.nSpecies != 0) continue;
        if (entry.nPoints <= e.nPoints) return 0;
        e = entry;
        return 1;
    }
    return 0;
}

void CGameRecords::ResetTable(int nTable, int bDefaults) {
    if (nTable < 0 || nTable > 2) return;
    m_tables[nTable].fill(recordEntry{});
    if (nTable != 0 || !bDefaults) return;
    // MakeRecord needs whole pounds for the points, so the tenths are divided first and put back
    // afterwards. Blue Marlin: 481 / 10 = 48, then 48 × 1000 / 300 = 160 points, with 481 stored
    // as the weight. The texts are replaced too, because MakeRecord filled in the current diver
    // and place.
    for (const worldRecordInfo& w : g_worldRecords) {
        recordEntry e = MakeRecord(w.nSpecies, w.nWeight / 10);
        e.strHolder = w.szHolder;
        e.strPlace = w.szPlace;
        e.strSpecies = w.szSpecies;
        e.nWeight = w.nWeight;
        Submit(e, 0);
    }
}

// The numbers do not follow the table order: table 1 has 13058 and table 2 has 13057, so 13056 +
// nTable would swap two backgrounds.
int CGameRecords::GetTableBitmap(int nTable) {
    switch (nTable) {
    case 0:
        return 13056;
    case 1:
        return 13058;
    case 2:
        return 13057;
    default:
        return 0;
    }
}

std::vector<uint8_t> CGameRecords::Serialize(const recordTables& tables) {
    std::vector<uint8_t> out(kRecordsId, kRecordsId + 16);
    // Empty entries are written as well, so Parse can read a fixed number of fields. Three empty
    // tables take 16 + 39 × 20 = 796 bytes.
    for (const recordTable& t : tables) {
        for (const recordEntry& e : t) {
            putString(out, e.strHolder);
            putString(out, e.strPlace);
            putString(out, e.strSpecies);
            putInt(out, e.nWeight);
            putInt(out, e.nPoints);
        }
    }
    return out;
}

CGameRecords::ParseResult CGameRecords::Parse(std::string_view bytes, recordTables& tables) {
    for (recordTable& t : tables)
        t.fill(recordEntry{});
    if (bytes.size() < 16 || std::memcmp(bytes.data(), kRecordsId, 16) != 0)
        return ParseResult::Refused;
    Reader r{bytes, 16};
    for (recordTable& t : tables) {
        for (recordEntry& e : t) {
            e.strHolder = r.getString();
            e.strPlace = r.getString();
            e.strSpecies = r.getString();
            e.nWeight = r.getInt();
            e.nPoints = r.getInt();
            // After a wrong length the start of the next field is unknown, so a break in one entry
            // empties all three tables, including those already read.
            if (r.broken) {
                for (recordTable& u : tables)
                    u.fill(recordEntry{});
                return ParseResult::Refused;
            }
        }
    }
    // This runs for a cut file too. The entry at the cut may have a holder but no species name,
    // and is dropped here.
    for (recordTable& t : tables)
        RestoreSpecies(t);
    return r.ended ? ParseResult::CutShort : ParseResult::Whole;
}

void CGameRecords::RestoreSpecies(recordTable& table) {
    // Entries are gathered from the front, with n counting the used slots; n cannot exceed the
    // table's size, as each source entry adds one at most. The slots left over stay empty, which
    // gives Submit the gap-free table it relies on. Of two entries with equal points, the earlier
    // stays.
    recordTable kept;
    size_t n = 0;
    for (recordEntry& e : table) {
        if (e.IsEmpty()) continue;
        e.nSpecies = speciesOfName(e.strSpecies);
        if (e.nSpecies == 0) continue;
        bool merged = false;
        for (size_t i = 0; i < n; ++i) {
            if (kept[i].nSpecies != e.nSpecies) continue;
            if (e.nPoints > kept[i].nPoints) kept[i] = e;
            merged = true;
            break;
        }
        if (!merged) kept[n++] = e;
    }
    table = kept;
}

void CGameRecords::load() {
    for (recordTable& t : m_tables)
        t.fill(recordEntry{});
    m_bDamaged = false;
    std::string bytes;
    int err = 0;
    if (!platform::fs::ReadWholeFile(m_strPath, bytes, kMaxFileSize, &err)) {
        // A file that cannot be read gives the built-in records, like a missing one, but it is
        // not replaced unless a copy of it can be kept.
        ResetTable(0, 1);
        // With no file there is nothing to lose, so m_bDamaged stays false and Save may write at
        // once.
        if (err == ENOENT) return;
        m_bDamaged = true;
        platform::log::Notice("the records file \"" + m_strPath + "\" cannot be read (" +
               (err == EFBIG ? std::string("it is too large") : std::string(std::strerror(err))) +
               "); the built-in records are used.");
        return;
    }
    ParseResult result = Parse(bytes, m_tables);
    if (result == ParseResult::Whole) return;
    // Makes the next Save copy the old file aside before writing over it.
    m_bDamaged = true;
    platform::log::Notice("the records file \"" + m_strPath + "\" is " +
           (result == ParseResult::Refused ? "damaged; the records start empty."
                                           : "cut short; the records after the cut are lost.") +
           " " + platform::fs::KeptAsideText(m_strPath + ".bad", "the records are next saved"));
}

bool CGameRecords::Save() {
    if (m_bDamaged) {
        std::string err;
        std::string kept = platform::fs::KeepCopyAside(m_strPath, m_strPath + ".bad", &err);
        if (kept.empty()) {
            platform::log::Notice("records not saved, so as not to overwrite the damaged file: " + err);
            return false;
        }
        platform::log::Notice("the damaged records file was kept as \"" + kept + "\"");
        // Cleared as soon as the copy exists, so if the write below fails, the next Save does not
        // make a second copy.
        m_bDamaged = false;
    }
    std::string err;
    if (!platform::fs::WriteFileAtomically(m_strPath, Serialize(m_tables), &err)) {
        platform::log::Notice("cannot save the records: " + err);
        return false;
    }
    return true;
}
