// A counted cache of surfaces: each entry holds a surface, a value of the caller's (such as
// the bitmap id the surface was loaded from) and a use count.
#pragma once

#include "platform/GlobalPtr.h"

#include <vector>

class CSurface;

class CCacheSurface {
public:
    struct entry {
        CSurface* pKey = nullptr;
        int nValue = 0;
        int nCount = 0;
    };

    CCacheSurface() { GlobalPtr<CCacheSurface>::Register(this); }
    ~CCacheSurface() { GlobalPtr<CCacheSurface>::Unregister(this); }
    CCacheSurface(const CCacheSurface&) = delete;
    CCacheSurface& operator=(const CCacheSurface&) = delete;

    // One more use of the surface: a new entry with count 1, or the existing entry's count + 1.
    void Add(CSurface* pKey, int nValue);
    // The surface of the first entry with that value, its use count increased; null if none.
    CSurface* Find(int nValue);
    // One use fewer: -1 for an unknown key or while the surface is still in use, else the
    // entry's value (the entry leaves the cache when bRemove is set).
    int Release(CSurface* pKey, int bRemove);
    // The use count of a key's entry (0 when not cached).
    int GetCount(CSurface* pKey) const;
    int GetSize() const { return int(m_entries.size()); }

private:
    std::vector<entry> m_entries;
};
