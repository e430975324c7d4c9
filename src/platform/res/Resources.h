// The program's resources: the string table, dialog templates, bitmaps by id and custom
// records by type and id, loaded from the resource bundle the build makes from res/.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::res {

// One control of a dialog template; position and size in dialog units.
struct DialogItem {
    std::string className; // "Button", "Static", "Edit", "ListBox", "ComboBox", ... or a custom class
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
};

struct DialogTemplate {
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string caption;
    std::string fontFace;  // the template's font; dialog units are measured with it
    int fontPointSize = 8;
    std::vector<DialogItem> items;
};

class ResourceBundle {
public:
    // Reads a bundle file; false with a message naming the problem on a damaged file.
    bool LoadFile(const std::string& hostPath, std::string& error);
    bool LoadBytes(const std::vector<uint8_t>& bytes, std::string& error);
    void Clear();

    // The string of an id; false (out unchanged) when the table has none.
    bool LoadString(UINT id, std::string& out) const;
    const DialogTemplate* FindDialog(int id) const;
    // The image file (a game name, relative to the game root) a bitmap id stands for; empty if none.
    std::string BitmapFile(int id) const;
    // A custom record; the type name is compared ignoring case ("Info" finds "INFO").
    const std::vector<uint8_t>* FindCustom(const std::string& type, int id) const;

    // Building a bundle (the resource compiler and tests).
    void AddString(UINT id, std::string text) { m_strings[id] = std::move(text); }
    void AddDialog(DialogTemplate t) { m_dialogs[t.id] = std::move(t); }
    void AddBitmap(int id, std::string file) { m_bitmaps[id] = std::move(file); }
    void AddCustom(const std::string& type, int id, std::vector<uint8_t> data) {
        m_custom[{type, id}] = std::move(data);
    }
    std::vector<uint8_t> Serialize() const;

    const std::map<UINT, std::string>& Strings() const { return m_strings; }
    const std::map<int, DialogTemplate>& Dialogs() const { return m_dialogs; }
    const std::map<int, std::string>& Bitmaps() const { return m_bitmaps; }
    const std::map<std::pair<std::string, int>, std::vector<uint8_t>>& Customs() const { return m_custom; }

private:
    std::map<UINT, std::string> m_strings;
    std::map<int, DialogTemplate> m_dialogs;
    std::map<int, std::string> m_bitmaps;
    std::map<std::pair<std::string, int>, std::vector<uint8_t>> m_custom;
};

// The process's bundle: the one built into the program from res/, loaded on first use.
// Throws std::runtime_error if those bytes are damaged (a broken build).
ResourceBundle& Resources();

// Dialog units to pixels as the template's font makes them: x by the font's average
// character width / 4, y by its height / 8, each of x, y, cx, cy rounded to the nearest
// pixel. The result is (x, y, x + cx, y + cy) in pixels.
RECT DialogUnitsToPixels(const DialogTemplate& t, int x, int y, int cx, int cy);

// The base units (average character width, character height) of a template's font.
SIZE DialogBaseUnits(const DialogTemplate& t);

} // namespace platform::res
