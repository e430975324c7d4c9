// The records file reader: any bytes give tables without reading out of bounds, and tables
// read from a whole file are written back to bytes that read the same.
#include "files/saved/GameRecords.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    recordTables tables;
    CGameRecords::ParseResult result = CGameRecords::Parse(bytes, tables);
    // Every entry left is of a species of ours, once per table.
    for (const recordTable& t : tables) {
        bool seen[kRecordSpecies + 1] = {};
        for (const recordEntry& e : t) {
            if (e.IsEmpty()) continue;
            if (e.nSpecies < 1 || e.nSpecies > kRecordSpecies || seen[e.nSpecies]) std::abort();
            seen[e.nSpecies] = true;
        }
    }
    if (result == CGameRecords::ParseResult::Refused) return 0;
    std::vector<uint8_t> written = CGameRecords::Serialize(tables);
    recordTables again;
    std::string_view w(reinterpret_cast<const char*>(written.data()), written.size());
    if (CGameRecords::Parse(w, again) != CGameRecords::ParseResult::Whole || again != tables)
        std::abort();
    return 0;
}
