/*
 * Counts uses of surfaces that it does not own: no surface is deleted here, even when its entry
 * goes.
 */
#include "device/CacheSurface.h"

void CCacheSurface::Add(CSurface* pKey, int nValue) {
    for (entry& e : m_entries)
        if (e.pKey == pKey) {
            // The entry keeps its first value; nValue is ignored here.
            ++e.nCount;
            return;
        }
    m_entries.push_back(entry{pKey, nValue, 1});
}

CSurface* CCacheSurface::Find(int nValue) {
    for (entry& e : m_entries)
        if (e.nValue == nValue) {
            ++e.nCount;
            return e.pKey;
        }
    return nullptr;
}

int CCacheSurface::Release(CSurface* pKey, int bRemove) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        entry& e = m_entries[i];
        if (e.pKey != pKey) continue;
        if (--e.nCount > 0) return -1;
        const int value = e.nValue;
        // Without bRemove the entry stays at count 0, and a later Find brings it back to 1.
        if (bRemove) m_entries.erase(m_entries.begin() + long(i));
        return value;
    }
    return -1;
}

int CCacheSurface::GetCount(CSurface* pKey) const {
    for (const entry& e : m_entries)
        if (e.pKey == pKey) return e.nCount;
    return 0;
}
