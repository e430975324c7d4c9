// The saved-game reader: any bytes are a whole game or refused without reading out of bounds;
// a whole game loads into the game state with its location in range (no overflow folding the
// catches), and writes back to bytes that read the same.
#include "app/GameState.h"
#include "files/saved/SavedGame.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    savedGame g;
    if (!ParseSavedGame(bytes, g)) return 0;
    if (size < kSavedGameSize || g.nLocation < 0 || g.nLocation > 5) std::abort();
    std::vector<uint8_t> written = SerializeSavedGame(g);
    savedGame again;
    std::string_view w(reinterpret_cast<const char*>(written.data()), written.size());
    if (!ParseSavedGame(w, again) || SerializeSavedGame(again) != written) std::abort();
    for (size_t i = 0; i < kSavedGameSize; ++i)
        if (i != 168 + 63 && written[i] != data[i]) std::abort();

    ResetGameState();
    ApplySavedGame(g);
    if (g_nLocation < 0 || g_nLocation > 5 || g_bDiscardDive != 1) std::abort();
    for (int i = 0; i < 3; ++i) {
        if (g_nCatch[i] != 0) std::abort();
        if (g_nBest[g.nLocation][i] < g.profile.best[g.nLocation][i]) std::abort();
    }
    return 0;
}
