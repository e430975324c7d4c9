// A minimal resource bundle: what was added by hand, nothing loaded from files. Built only while
// src/platform/Resources.cpp does not exist.
#include "platform/Resources.h"

namespace platform::res {

// Refuses every path without touching the maps, so entries added by hand survive a failed load.
bool ResourceBundle::LoadFile(const std::string&, std::string& error) {
    error = "resource bundle files are not supported in this build";
    return false;
}
bool ResourceBundle::LoadBytes(const std::vector<uint8_t>&, std::string& error) {
    error = "resource bundle files are not supported in this build";
    return false;
}
void ResourceBundle::Clear() {
    m_strings.clear();
    m_dialogs.clear();
    m_bitmaps.clear();
    m_custom.clear();
}
// On an unknown id, out keeps its old value; test the result, not the string.
bool ResourceBundle::LoadString(UINT id, std::string& out) const {
    auto it = m_strings.find(id);
    if (it == m_strings.end()) return false;
    out = it->second;
    return true;
}
// The pointer refers to the map's own entry, so it must not be used after Clear().
const DialogTemplate* ResourceBundle::FindDialog(int id) const {
    auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : &it->second;
}
std::string ResourceBundle::BitmapFile(int id) const {
    auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? std::string() : it->second;
}
// Type and id together form the key; null means no entry, while an empty resource gives a non-null
// pointer.
const std::vector<uint8_t>* ResourceBundle::FindCustom(const std::string& type, int id) const {
    auto it = m_custom.find({type, id});
    return it == m_custom.end() ? nullptr : &it->second;
}
// Empty whatever the maps hold, so hand-added entries can't be saved this way.
std::vector<uint8_t> ResourceBundle::Serialize() const { return {}; }

// Built on the first call, so static initialisers elsewhere can use it in any order.
ResourceBundle& Resources() {
    static ResourceBundle bundle;
    return bundle;
}

} // namespace platform::res
