// The species table, the built-in world records, the campaign targets and the three records
// tables (world, campaign, single dive) kept in "game.rec".
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Math3DTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row of the species table. Several rows may share a records id (1 to 13) so that level
// scripts can spell a species in more than one way.
struct speciesInfo {
    const char* szName;
    int32_t nTypicalWeight; // pounds; a catch of this weight scores 1000 points
    int32_t nRecordId;
    const char* szHangModel; // the model hung on the pier
    float fScale;
    float x, y, z; // the hanging model's position on the pier
};
constexpr int kSpeciesRows = 16;
extern speciesInfo g_species[kSpeciesRows]; // SetHangInfo changes scales and positions

// A built-in world record: weight in tenths of a pound.
struct worldRecordInfo {
    int32_t nSpecies;
    const char* szSpecies; // as shown
    const char* szPlace;
    const char* szHolder;
    int32_t nWeight;
};
constexpr int kRecordSpecies = 13;
extern const worldRecordInfo g_worldRecords[kRecordSpecies];

// The three target species (records ids) of each location in a campaign.
extern const int32_t g_campaignTargets[6][3];

struct recordEntry {
    std::string strHolder;
    std::string strPlace;
    std::string strSpecies;
    int32_t nSpecies = 0; // records id; 0 in an empty entry
    int32_t nWeight = 0;  // tenths of a pound once stored in a table
    int32_t nPoints = 0;

    bool IsEmpty() const {
        return strHolder.empty() && strPlace.empty() && strSpecies.empty() && nSpecies == 0 &&
               nWeight == 0 && nPoints == 0;
    }
    bool operator==(const recordEntry&) const = default;
};

using recordTable = std::array<recordEntry, kRecordSpecies>;
using recordTables = std::array<recordTable, 3>;

// The records of the world (table 0), the campaign (1) and single dives (2). One instance,
// reached through GlobalPtr<CGameRecords>. It reads "game.rec" from the working folder when
// created and writes it back (atomically) to the same folder when destroyed.
//
// "game.rec" does not store the records ids; a loaded entry regains its id from its species
// name (the species table's names and the world records' shown names, ignoring case), and a
// loaded table keeps one entry per species: an entry whose species is unknown, or a second
// entry of a species (the one with fewer points), is dropped, and the entries left close up.
//
// A missing file gives the built-in world records in table 0 (as does a file that cannot be
// read). A file that cannot be used (wrong identifier, a string running past the end, cut
// inside a number) gives three empty tables, and a file cut short between fields keeps the
// entries read before the cut. In each of these cases but the missing file, the old file is
// copied to "game.rec.bad" (or ".bad.1", ...) before it is replaced; when no copy can be made
// the file is not replaced at all.
class CGameRecords {
public:
    static constexpr const char* kFileName = "game.rec";
    static constexpr size_t kMaxFileSize = 1u << 20;

    CGameRecords();
    virtual ~CGameRecords();
    CGameRecords(const CGameRecords&) = delete;
    CGameRecords& operator=(const CGameRecords&) = delete;

    // The 13 entries of table 0 to 2.
    const recordTable& GetTable(int nTable) const;
    // Stores the entry when it is new and has more points than the entry of its species (or
    // takes a free entry); 1 when stored, else 0.
    int Submit(const recordEntry& entry, int nTable);
    // Empties a table; table 0 with bDefaults gets the built-in world records again.
    void ResetTable(int nTable, int bDefaults);
    // The high-score screen's background bitmap of a table.
    static int GetTableBitmap(int nTable);

    // Writes "game.rec" now (the destructor does it too). False, with a message on stderr,
    // when it could not be written; the old file then stays as it was.
    bool Save();
    // The host path the records are read from and written to.
    const std::string& FilePath() const { return m_strPath; }
    // True while a damaged file has been read and not yet set aside.
    bool IsDamaged() const { return m_bDamaged; }

    // The file's bytes for tables, and reading them back. Parse gives false for a file that
    // is not whole (tables then hold what Parse decided, as described above).
    static std::vector<uint8_t> Serialize(const recordTables& tables);
    enum class ParseResult { Whole, CutShort, Refused };
    static ParseResult Parse(std::string_view bytes, recordTables& tables);
    // Gives loaded entries their ids back and keeps one entry per species (see above).
    static void RestoreSpecies(recordTable& table);

private:
    void load();

    recordTables m_tables;
    std::string m_strPath;
    bool m_bDamaged = false;
};

// An entry for a catch of a species (records id) weighing nWeight whole pounds, by the current
// diver at the current location (g_nLocation): points = weight × 1000 / the typical weight.
// Its nWeight is the weight as given; a caller that stores it sets tenths of a pound.
recordEntry MakeRecord(int32_t nSpecies, int32_t nWeight);
// The records id of the first species-table row of that name, ignoring case; 0 when none.
int32_t FindSpecies(std::string_view name);

struct hangInfo {
    std::string strModel; // empty when no row has the id
    float fScale = 0;
    D3DVECTOR vPosition;
};
hangInfo GetHangInfo(int32_t nSpecies);
void SetHangInfo(int32_t nSpecies, float fScale, float x, float y, float z);

// Copies the campaign targets into the current profile's targets and sets g_nTargetSpecies to
// the row of g_nLocation (a location outside 0 to 5 leaves g_nTargetSpecies as it is).
void SetCampaignTargets();

// What the records take from other parts of the game, installed by them at start-up: the
// current profile's name (the holder MakeRecord uses; empty while unset), the current profile's
// targets array that SetCampaignTargets fills (not filled while unset), and the string table
// (MakeRecord's place is string 250 + g_nLocation; while unset, or when the table has no such
// string, the built-in names of locations 0 to 5, the same texts).
void SetRecordHolderSource(std::string (*pfnDiverName)());
void SetCampaignTargetsDestination(int32_t (*pTargets)[3]);
void SetRecordsStringTable(bool (*pfnLoadString)(uint32_t id, std::string& out));
