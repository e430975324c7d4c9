#include "device/PrivateFont.h"

#include <cstring>

namespace {

struct Slot {
    uint8_t bytes[platform::gfx::kLogFontBytes] = {};
    LOGFONTA lf;
    int bUsed = 0;
};

Slot* Slots() {
    static Slot slots[kFontSlots];
    return slots;
}

} // namespace

int RegisterFont(const LOGFONTA& lf, int nFontId) {
    Slot* slots = Slots();
    if (nFontId >= kFontSlots || nFontId < -1) return -1;
    uint8_t bytes[platform::gfx::kLogFontBytes];
    platform::gfx::LogFontToBytes(lf, bytes);
    auto store = [&](Slot& s) {
        std::memcpy(s.bytes, bytes, sizeof bytes);
        s.lf = platform::gfx::LogFontFromBytes(bytes);
        // A slot given a description is in use, so that no other description takes it.
        s.bUsed = 1;
    };
    if (nFontId >= 0) {
        store(slots[nFontId]);
        return nFontId;
    }
    for (int i = 0; i < kFontSlots; ++i)
        if (std::memcmp(slots[i].bytes, bytes, sizeof bytes) == 0) {
            slots[i].bUsed = 1;
            return i;
        }
    for (int i = 0; i < kFontSlots; ++i)
        if (!slots[i].bUsed) {
            store(slots[i]);
            return i;
        }
    // Every slot holds another font: the caller gets no id and draws with the context's font.
    return -1;
}

const LOGFONTA* GetRegisteredFont(int nFontId) {
    if (nFontId < 0 || nFontId >= kFontSlots) return nullptr;
    return &Slots()[nFontId].lf;
}

void ResetFontRegistry() {
    Slot* slots = Slots();
    for (int i = 0; i < kFontSlots; ++i) slots[i] = Slot{};
}

CPrivateFont::CPrivateFont(int nFontId) : m_nFontId(nFontId) {
    const LOGFONTA* lf = GetRegisteredFont(nFontId);
    if (!lf || !CreateFontIndirect(lf)) throw error{};
}
