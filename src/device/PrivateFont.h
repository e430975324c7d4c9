// The font registry: 500 slots of font descriptions, so that every menu font is a small id
// and identical descriptions share one id; and the GDI font made from a slot.
#pragma once

#include "platform/gfx/Font.h"

constexpr int kFontSlots = 500;

// With nFontId >= 0 that slot takes the description. With -1: the first slot holding an
// identical description (all 60 bytes), else the first unused slot. -1 when the id is out of
// range or every slot is in use.
int RegisterFont(const LOGFONTA& lf, int nFontId = -1);
// The description in a slot, or null for an id out of range.
const LOGFONTA* GetRegisteredFont(int nFontId);
// Empties every slot (for tests).
void ResetFontRegistry();

class CPrivateFont : public CFont {
public:
    struct error {};
    // Creates the font of a registry slot; raises CPrivateFont::error when that fails.
    explicit CPrivateFont(int nFontId);
    int GetFontId() const { return m_nFontId; }

private:
    int m_nFontId;
};
