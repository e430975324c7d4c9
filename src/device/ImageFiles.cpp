#include "device/ImageFiles.h"
#include "platform/Text.h"

#include "files/MgrFile.h"
#include "platform/GlobalPtr.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct Entry {
    int id;
    std::string path;
};

// Created on first use and kept for the whole run; ids are never reused.
std::vector<Entry>& List() {
    static std::vector<Entry> list;
    return list;
}

// Ids count from 1; an id that a bitmap resource uses (by its low 16 bits, as the loader
// looks resources up) is skipped, so that an image file never hides behind a resource.
int NextId(int last) {
    int id = last + 1;
    while (!platform::res::Resources().BitmapFile(id & 0xFFFF).empty()) ++id;
    return id;
}

} // namespace

int RegisterImageFile(const std::string& strName) {
    auto& list = List();
    for (const Entry& e : list)
        if (platform::EqualsNoCase(strName, e.path)) return e.id;
    std::string path = GlobalPtr<CMgrFile>::Get()->FindFile(strName);
    const int id = NextId(list.empty() ? 0 : list.back().id);
    list.push_back(Entry{id, std::move(path)});
    return id;
}

std::string GetImageFileName(int nID, int bEmptyIfUnknown) {
    const auto& list = List();
    auto it = std::lower_bound(list.begin(), list.end(), nID,
                               [](const Entry& e, int id) { return e.id < id; });
    if (it != list.end() && it->id == nID) return it->path;
    if (bEmptyIfUnknown) return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "Internal ID %d", nID);
    return buf;
}
