// The font cache: one font object per registry id, handed out with a use count.
#pragma once

#include "device/PrivateFont.h"
#include "platform/GlobalPtr.h"

#include <memory>
#include <vector>

class CCacheFont {
public:
    struct handle {
        CPrivateFont* pFont = nullptr; // owned
        int nFontId = 0;
        int nCount = 0;
    };

    CCacheFont();
    ~CCacheFont();
    CCacheFont(const CCacheFont&) = delete;
    CCacheFont& operator=(const CCacheFont&) = delete;

    // The cached font of an id with one more use, or a new one with use count 1; null when
    // the font cannot be made.
    CPrivateFont* Fetch(int nFontId);
    // One use fewer. At 0 the entry leaves the cache and its font id is returned; -1 when
    // the font is not cached or still in use. The font object stays valid until the cache
    // is destroyed.
    int Release(CFont* pFont);
    // One use fewer, the entry staying cached even at 0 (a control giving its font back).
    void Unuse(CFont* pFont);
    // The use count of a font (0 when not cached).
    int GetCount(CFont* pFont) const;

    std::vector<handle> m_fonts;

private:
    // Fonts that left the cache; a caller may still hold one.
    std::vector<std::unique_ptr<CPrivateFont>> m_retired;
};

// The font dialog, started from the given font's description. On OK: with bReplace and a
// font given, that font is released and, when the release gave back its id, the slot takes
// the chosen description; otherwise the chosen description is registered. Returns the cached
// font of that id. On Cancel returns the given font.
CPrivateFont* ChooseFont(CPrivateFont* pFont, int bReplace);
