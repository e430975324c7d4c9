/*
 * Keeps texts and their 32-bit values in two vectors of equal length, so one index serves both;
 * each change to the length must touch the two together. An index outside the list is refused or
 * ignored.
 */
#include "menu/controls/MenuItems.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstring>

int menuItems::Add(const char* text) {
    m_items.emplace_back(text ? text : "");
    m_itemData.push_back(0);
    return Count() - 1;
}

bool menuItems::Delete(int index) {
    if (!Has(index)) return false;
    m_items.erase(m_items.begin() + index);
    m_itemData.erase(m_itemData.begin() + index);
    return true;
}

void menuItems::Reset() {
    m_items.clear();
    m_itemData.clear();
}

LRESULT menuItems::GetText(int index, char* buffer) const {
    if (!Has(index)) return LB_ERR;
    const std::string& t = m_items[static_cast<size_t>(index)];
    // The copy includes the closing zero, so the buffer needs one byte more than GetTextLen
    // reports.
    if (buffer) std::memcpy(buffer, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

LRESULT menuItems::GetTextLen(int index) const {
    return Has(index) ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].size()) : LB_ERR;
}

LRESULT menuItems::GetData(int index) const { return Has(index) ? m_itemData[static_cast<size_t>(index)] : LB_ERR; }

void menuItems::SetData(int index, int32_t value) {
    if (Has(index)) m_itemData[static_cast<size_t>(index)] = value;
}

int menuItems::FindPrefix(int start, const char* text) const {
    if (!text || !*text) return -1;
    const size_t n = std::strlen(text);
    // A start past the end becomes Count(), which leaves the whole search to the second loop.
    start = std::clamp(start, 0, Count());
    auto matches = [&](int i) {
        const std::string& t = m_items[static_cast<size_t>(i)];
        return t.size() >= n && platform::EqualsNoCase(std::string_view(t).substr(0, n), std::string_view(text, n));
    };
    for (int i = start; i < Count(); ++i)
        if (matches(i)) return i;
    for (int i = 0; i < start; ++i)
        if (matches(i)) return i;
    return -1;
}

int ScrollTopFor(int selection, int oldTop, int rows, int count) {
    int top = std::max(std::max(selection - rows + 1, 0), std::min(oldTop, selection));
    // While more rows follow, one row stays visible below the selection: selection 7, old top 0, 5
    // rows and 10 items give 3, then 4.
    if (count - top > rows) top = std::max(top, selection - rows + 2);
    return std::max(top, 0);
}
