/*
 * Shares one font object among the users of an id by counting uses, and lets the font dialog
 * replace a font. An entry that Unuse brings to 0 can be fetched again, while one that Release
 * brings to 0 is retired, so the next Fetch of its id builds a new object.
 */
#include "device/CacheFont.h"

#include "platform/window/Window.h"

CCacheFont::CCacheFont() { GlobalPtr<CCacheFont>::Register(this); }

CCacheFont::~CCacheFont() {
    GlobalPtr<CCacheFont>::Unregister(this);
    for (handle& h : m_fonts) delete h.pFont;
    m_fonts.clear();
}

CPrivateFont* CCacheFont::Fetch(int nFontId) {
    for (handle& h : m_fonts)
        if (h.nFontId == nFontId) {
            ++h.nCount;
            return h.pFont;
        }
    CPrivateFont* font = nullptr;
    try {
        font = new CPrivateFont(nFontId);
    } catch (...) {
        // Nothing has been cached at this point, so a later Fetch of the id tries again.
        return nullptr;
    }
    m_fonts.push_back(handle{font, nFontId, 1});
    return font;
}

int CCacheFont::Release(CFont* pFont) {
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        handle& h = m_fonts[i];
        if (h.pFont != pFont) continue;
        if (--h.nCount > 0) return -1;
        // The id is copied because the erase below invalidates h.
        const int id = h.nFontId;
        m_retired.emplace_back(h.pFont);
        m_fonts.erase(m_fonts.begin() + long(i));
        return id;
    }
    return -1;
}

void CCacheFont::Unuse(CFont* pFont) {
    for (handle& h : m_fonts)
        if (h.pFont == pFont) {
            if (h.nCount > 0) --h.nCount;
            return;
        }
}

int CCacheFont::GetCount(CFont* pFont) const {
    for (const handle& h : m_fonts)
        if (h.pFont == pFont) return h.nCount;
    return 0;
}

CPrivateFont* ChooseFont(CPrivateFont* pFont, int bReplace) {
    LOGFONTA initial;
    const bool haveFont = pFont && pFont->GetLogFont(&initial);
    CFontDialog dlg(haveFont ? &initial : nullptr, CF_EFFECTS | CF_SCREENFONTS);
    if (dlg.DoModal() != IDOK) return pFont;
    LOGFONTA chosen;
    dlg.GetCurrentFont(&chosen);
    CCacheFont* cache = GlobalPtr<CCacheFont>::Get();
    int id = -1;
    if (pFont && bReplace) {
        // With two uses the count drops to 1, Release gives -1 and the choice gets an id of its
        // own, leaving the other user's font alone.
        id = cache->Release(pFont);
        if (id >= 0) RegisterFont(chosen, id);
    }
    if (id < 0) id = RegisterFont(chosen, -1);
    return cache->Fetch(id);
}
