// The items of a list box or a combo box (texts and 32-bit values) with the list messages
// both answer, and the scrolling rule that keeps a selection in view.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <string>
#include <vector>

struct menuItems {
    std::vector<std::string> m_items;
    std::vector<int32_t> m_itemData;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    int Add(const char* text);
    bool Delete(int index);
    void Reset();
    // The text copied into buffer (its length, plus a terminator); LB_ERR outside the list.
    LRESULT GetText(int index, char* buffer) const;
    LRESULT GetTextLen(int index) const;
    LRESULT GetData(int index) const;
    void SetData(int index, int32_t value);
    // The first item from start (clamped to 0..count) to the end, then from 0 up to start,
    // whose beginning is the text, ignoring case; -1 for an empty text or no match.
    int FindPrefix(int start, const char* text) const;
};

// The top index that keeps the selection in view with that many rows: no further up than
// the selection, not above it by more than the rows, and, while more items follow the rows
// shown, never with the selection on the last row.
int ScrollTopFor(int selection, int oldTop, int rows, int count);
