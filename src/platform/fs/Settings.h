// The settings store: our stand-in for the registry. Keys (backslash-separated paths, compared
// ignoring case) hold named values of three kinds: strings, binary blocks and 32-bit numbers.
// The value named "" is a key's default value. Everything lives in one small text file,
// "settings.conf", in the configuration folder:
//   $MARROWFIN_CONFIG_DIR, else $XDG_CONFIG_HOME/marrowfin, else ~/.config/marrowfin.
// Every change is written at once, atomically (see AtomicFile.h).
//
// File format (UTF-8 or any bytes; lines end with '\n'):
//   # comment lines and blank lines are allowed anywhere before "end"
//   marrowfin-settings 1
//   ["Halvard\Marrowfin\Divers"]
//   "" = string:"Ann"
//   "Ann" = binary:00ff10...         (two hex digits per byte; may be empty)
//   "Count" = dword:16               (decimal, 0 to 4294967295)
//   end
// Inside quotes the bytes '"', '%', 0x00-0x1F and 0x7F are written %HH. Key and value names
// are unique ignoring case. A file holds at most kMaxKeys keys of at most kMaxValues values
// each. A file that breaks any of these rules (a truncated one has no "end") is damaged: it is
// not read (the store starts empty) and not overwritten; when the store is next saved it is
// first copied to "settings.conf.bad" (or ".bad.1", ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::settings {

// The registry's type numbers.
enum class ValueType : uint32_t { None = 0, String = 1, Binary = 3, Dword = 4 };

struct Value {
    ValueType type = ValueType::None;
    std::string bytes; // the text of a string, the bytes of a binary value, 4 little-endian bytes
                       // of a dword
};

struct NamedValue {
    std::string name;
    Value value;
};

struct Key {
    std::string name;               // the full path, e.g. "Halvard\Marrowfin\Divers"
    std::vector<NamedValue> values; // in the order they were first written
};

using Data = std::vector<Key>; // in the order the keys were first written

// The text of a settings file, and reading it back (false with a reason for a damaged text).
std::string Serialize(const Data& data);
bool Parse(std::string_view text, Data& out, std::string& reason);

// A key path tidied: separators collapsed, none at either end.
std::string NormalizeKey(std::string_view key);

class Store {
public:
    static constexpr const char* kFileName = "settings.conf";
    // What one file may hold; a file with more is damaged, and a change that would need more
    // is refused.
    static constexpr size_t kMaxFileSize = 16u << 20;
    static constexpr size_t kMaxKeys = 10000;
    static constexpr size_t kMaxValues = 10000; // in one key

    // A store kept in folder (a host path; created on the first save).
    explicit Store(std::string folder);

    const std::string& Folder() const { return m_folder; }
    std::string FilePath() const;

    // Null when the value does not exist; the pointer holds until the store next changes.
    const Value* Get(std::string_view key, std::string_view name);
    // Sets a value (creating its key) and saves. False when the value could not be saved; it
    // is then still held for this run.
    bool Set(std::string_view key, std::string_view name, Value value);
    // Deletes a value, or a key with every key below it; true when something was deleted and saved.
    bool DeleteValue(std::string_view key, std::string_view name);
    bool DeleteKey(std::string_view key);
    bool KeyExists(std::string_view key);
    // The names of a key's values in order (the default value "" among them when it is set).
    std::vector<std::string> ValueNames(std::string_view key);

    // True while the file on disk is damaged and has not yet been set aside.
    bool IsDamaged();
    const std::string& LastError() const { return m_lastError; }
    // Forgets what was read; the next access reads the file again.
    void Reload() { m_loaded = false; }

private:
    void load();
    bool save();
    bool refuse(const std::string& why);
    Key* findKey(std::string_view key);

    std::string m_folder;
    Data m_data;
    bool m_loaded = false;
    bool m_damaged = false;
    std::string m_lastError;
};

// The configuration folder: the one set by SetConfigDir, else from the environment as above.
std::string ConfigDir();
// Points the process's store at another folder (tests); empty returns to the environment.
void SetConfigDir(const std::string& folder);
// The process's store, in ConfigDir().
Store& AppStore();

// The application key the profile functions work under: "company\application". Until set it
// is "Halvard\Marrowfin".
void SetRegistryKey(const std::string& company, const std::string& application);
std::string GetAppKey();

// The window toolkit's profile functions: values of a section (a key below the application
// key). Reading a value of another type gives the default (false for binary values).
bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& out);
bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* data,
                        size_t size);
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view def = {});
bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
int GetProfileInt(std::string_view section, std::string_view entry, int def);
bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
// The registry calls the profile functions do not cover.
ValueType GetProfileType(std::string_view section, std::string_view entry);
bool DeleteProfileEntry(std::string_view section, std::string_view entry);
bool DeleteProfileSection(std::string_view section);
std::vector<std::string> ListProfileEntries(std::string_view section);

} // namespace platform::settings
