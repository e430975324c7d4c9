/*
 * Keeps typed settings in one text file, grouped under backslash-separated keys, and gives the
 * game simple calls to read and write them by section and entry. Those calls prefix the section
 * with the application's key and go to the one Store that AppStore returns. A Store reads its file
 * at the first use and answers from memory afterwards; each successful change writes the whole
 * file again through Serialize. Parse accepts a file completely or not at all. A file that could
 * not be used is marked damaged, and save copies it aside before it is replaced.
 */
#include "platform/fs/Settings.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings {
namespace {

constexpr const char* kHeader = "marrowfin-settings 1";
constexpr const char* kHeaderPrefix = "marrowfin-settings ";

const char kHex[] = "0123456789abcdef";

// Control characters, the quote and the percent sign become '%' and two hex digits, so a name or
// text cannot end its quotes or its line early. A newline becomes %0a and a quote %22; bytes from
// 0x80 up stay as they are.
void putQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Reads a quoted text at s[pos]; pos moves past the closing quote.
bool getQuoted(std::string_view s, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    while (pos < s.size()) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '%') {
            // Both hex digits must lie inside the text before they are read.
            if (pos + 2 >= s.size()) return false;
            int hi = platform::HexDigitValue(s[pos + 1]), lo = platform::HexDigitValue(s[pos + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 3;
            continue;
        }
        // putQuoted escapes these characters, so a raw one means that the line was not written by
        // it.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        out += c;
        ++pos;
    }
    return false;
}

// Needs pos to be at most s.size(), since the subtraction is unsigned.
bool startsWith(std::string_view s, size_t pos, std::string_view prefix) {
    return s.size() - pos >= prefix.size() && s.substr(pos, prefix.size()) == prefix;
}

// Reads one line such as "Volume" = dword:80, the form Serialize writes. On failure out may be
// half filled, and Parse then drops it.
bool parseValue(std::string_view line, NamedValue& out, std::string& reason) {
    size_t pos = 0;
    if (!getQuoted(line, pos, out.name)) {
        reason = "a value name is not a well-formed quoted text";
        return false;
    }
    if (!startsWith(line, pos, " = ")) {
        reason = "a value line has no \" = \" after its name";
        return false;
    }
    pos += 3;
    if (startsWith(line, pos, "string:")) {
        pos += 7;
        out.value.type = ValueType::String;
        // The closing quote must be the last character; text after it makes the line invalid.
        if (!getQuoted(line, pos, out.value.bytes) || pos != line.size()) {
            reason = "a string value is not a well-formed quoted text";
            return false;
        }
        return true;
    }
    if (startsWith(line, pos, "binary:")) {
        pos += 7;
        out.value.type = ValueType::Binary;
        std::string_view hex = line.substr(pos);
        // Two digits make a byte. No digits at all are valid and give an empty value.
        if (hex.size() % 2 != 0) {
            reason = "a binary value has an odd number of hex digits";
            return false;
        }
        out.value.bytes.clear();
        out.value.bytes.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = platform::HexDigitValue(hex[i]), lo = platform::HexDigitValue(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                reason = "a binary value holds something other than hex digits";
                return false;
            }
            out.value.bytes += static_cast<char>(hi * 16 + lo);
        }
        return true;
    }
    if (startsWith(line, pos, "dword:")) {
        pos += 6;
        std::string_view digits = line.substr(pos);
        uint64_t v = 0;
        // One spelling per number: "0" passes and "007" does not. At most ten digits keep v far
        // below the 64-bit limit, so a number such as 4294967296 is held exactly and refused by
        // the range check below.
        bool ok =
            !digits.empty() && digits.size() <= 10 && (digits.size() == 1 || digits[0] != '0');
        for (char c : digits) {
            if (c < '0' || c > '9')
                ok = false;
            else
                v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!ok || v > 0xFFFFFFFFull) {
            reason = "a dword value is not a number from 0 to 4294967295";
            return false;
        }
        out.value.type = ValueType::Dword;
        out.value.bytes.assign(4, '\0');
        // The lowest byte goes first whatever the machine's order: 300 is stored as 2C 01 00 00.
        // Serialize and GetProfileInt read it back the same way.
        for (int i = 0; i < 4; ++i)
            out.value.bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return true;
    }
    reason = "a value has an unknown type";
    return false;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Makes each missing parent in turn: "/a/b" makes "/a" and then "/a/b". EEXIST also covers a plain
// file with that name, so the final stat decides. An empty folder fails there.
bool makeFolders(const std::string& folder) {
    std::string cur;
    size_t pos = 0;
    while (pos <= folder.size()) {
        size_t next = folder.find('/', pos);
        if (next == std::string::npos) next = folder.size();
        cur = folder.substr(0, next);
        pos = next + 1;
        if (cur.empty()) continue;
        if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string& configOverride() {
    static std::string dir;
    return dir;
}

// Empty until AppStore first makes the store, and again after SetConfigDir.
std::unique_ptr<Store>& appStore() {
    static std::unique_ptr<Store> store;
    return store;
}

std::string& appKey() {
    static std::string key = "Halvard\\Marrowfin";
    return key;
}

// An empty section names the application's key itself, because NormalizeKey drops the trailing
// backslash.
std::string sectionKey(std::string_view section) {
    return GetAppKey() + "\\" + std::string(section);
}

} // namespace

std::string NormalizeKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// Writes the keys and values in the order they are held. Parse must be able to read the result, so
// a change to the format has to be made in both, and in the header's number if older files no
// longer fit.
std::string Serialize(const Data& data) {
    std::string out = "# Marrowfin settings, written by the game.\n";
    out += kHeader;
    out += '\n';
    for (const Key& key : data) {
        out += '[';
        putQuoted(out, key.name);
        out += "]\n";
        for (const NamedValue& v : key.values) {
            putQuoted(out, v.name);
            out += " = ";
            switch (v.value.type) {
            case ValueType::String:
                out += "string:";
                putQuoted(out, v.value.bytes);
                break;
            case ValueType::Binary:
                out += "binary:";
                for (char ch : v.value.bytes) {
                    unsigned char c = static_cast<unsigned char>(ch);
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
                break;
            case ValueType::Dword:
            // A value without a type is written as a number too. Bytes missing from the four count
            // as zero.
            case ValueType::None: {
                uint32_t n = 0;
                for (size_t i = 0; i < 4 && i < v.value.bytes.size(); ++i)
                    n |= static_cast<uint32_t>(static_cast<unsigned char>(v.value.bytes[i]))
                         << (8 * i);
                out += "dword:" + std::to_string(n);
                break;
            }
            }
            out += '\n';
        }
    }
    // The closing line lets Parse tell a complete file from one that was cut short.
    out += "end\n";
    return out;
}

bool Parse(std::string_view text, Data& out, std::string& reason) {
    out.clear();
    bool haveHeader = false, ended = false;
    size_t pos = 0;
    int lineNo = 0;
    // Names seen so far, folded to lower case: the keys, and the values of the current key
    // (a key's values are all on the lines after it).
    std::unordered_set<std::string> keyNames, valueNames;
    // Clears out, so a caller never gets part of a file. The message is built before the call and
    // may therefore quote names held in out.
    auto fail = [&](const std::string& why) {
        reason = "line " + std::to_string(lineNo) + ": " + why;
        out.clear();
        return false;
    };
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        // This stands before the skipping of blank lines and comments, so even those are refused
        // after "end". The newline that closes the "end" line starts no further line.
        if (ended) return fail("text after \"end\"");
        if (line.empty() || line[0] == '#') continue;
        if (!haveHeader) {
            if (line == kHeader) {
                haveHeader = true;
                continue;
            }
            // The right prefix with another number is reported as a different format rather than
            // as a foreign file.
            if (startsWith(line, 0, kHeaderPrefix))
                return fail("written in a format this version does not read");
            return fail("not a Marrowfin settings file");
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        if (line[0] == '[') {
            size_t p = 1;
            std::string name;
            // After getQuoted p is just past the closing quote, where the ']' must be the last
            // character. The length is tested first, so line[p] is not read past the end.
            if (!getQuoted(line, p, name) || p + 1 != line.size() || line[p] != ']')
                return fail("a key line is not [\"name\"]");
            name = NormalizeKey(name);
            if (name.empty()) return fail("a key has no name");
            if (out.size() >= Store::kMaxKeys)
                return fail("more than " + std::to_string(Store::kMaxKeys) + " keys");
            // Checked after normalizing and lower-casing, so "A\B" and "a\\b\" count as the same
            // key.
            if (!keyNames.insert(platform::ToLowerAscii(name)).second)
                return fail("the key \"" + name + "\" appears twice");
            // Two keys may hold values of the same name, so the set starts afresh with each key.
            valueNames.clear();
            out.push_back(Key{std::move(name), {}});
            continue;
        }
        if (line[0] != '"') return fail("a line is neither a key nor a value");
        if (out.empty()) return fail("a value comes before any key");
        NamedValue v;
        std::string why;
        if (!parseValue(line, v, why)) return fail(why);
        if (out.back().values.size() >= Store::kMaxValues)
            return fail("the key \"" + out.back().name + "\" holds more than " +
                        std::to_string(Store::kMaxValues) + " values");
        if (!valueNames.insert(platform::ToLowerAscii(v.name)).second)
            return fail("the value \"" + v.name + "\" appears twice");
        out.back().values.push_back(std::move(v));
    }
    if (!haveHeader) return fail("empty, or not a Marrowfin settings file");
    if (!ended) return fail("cut short (no \"end\")");
    return true;
}

// ---- Store ----

Store::Store(std::string folder) : m_folder(std::move(folder)) {
    // Trailing slashes are removed so that two spellings of a folder compare equal in AppStore;
    // "/" itself stays.
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

std::string Store::FilePath() const {
    return m_folder + "/" + kFileName;
}

void Store::load() {
    if (m_loaded) return;
    // Set before reading, so the file is tried once per Store even when that fails. Changes made
    // to it by another program afterwards are not seen.
    m_loaded = true;
    m_data.clear();
    m_damaged = false;
    std::string text;
    int err = 0;
    std::string reason;
    if (!fs::ReadWholeFile(FilePath(), text, kMaxFileSize, &err)) {
        // A missing file is the normal first start: empty settings, no damage and no message.
        if (err == ENOENT) return; // no settings yet
        reason = err == EFBIG ? "it is too large" : std::strerror(err);
    } else if (Parse(text, m_data, reason)) {
        return;
    }
    // An unreadable file counts as damaged as well as a malformed one, so that save does not
    // replace content that was never loaded.
    m_damaged = true;
    m_data.clear();
    m_lastError = "the settings file \"" + FilePath() + "\" cannot be used (" + reason +
                  "); starting with empty settings. " +
                  fs::KeptAsideText(FilePath() + ".bad", "settings are next saved");
    platform::log::Notice(m_lastError);
}

// The order matters: the folder must exist before anything is written, and a damaged file must
// have its copy before the new one takes its name. A failure at any step returns false and leaves
// the reason in m_lastError.
bool Store::save() {
    if (!makeFolders(m_folder)) {
        m_lastError =
            "cannot create the settings folder \"" + m_folder + "\": " + std::strerror(errno);
        platform::log::Notice(m_lastError);
        return false;
    }
    if (m_damaged) {
        std::string err;
        std::string kept = fs::KeepCopyAside(FilePath(), FilePath() + ".bad", &err);
        // Without a copy nothing is written, and m_damaged stays set, so the next save tries the
        // copy again.
        if (kept.empty()) {
            m_lastError = "settings not saved, so as not to overwrite the damaged file: " + err;
            platform::log::Notice(m_lastError);
            return false;
        }
        platform::log::Notice("the damaged settings file was kept as \"" + kept + "\"");
        // From here on the old content is kept, so later saves make no further copies.
        m_damaged = false;
    }
    std::string err;
    if (!fs::WriteFileAtomically(FilePath(), Serialize(m_data), &err)) {
        m_lastError = "cannot save settings: " + err;
        platform::log::Notice(m_lastError);
        return false;
    }
    return true;
}

// Always returns false, so a caller can report the reason and fail in one statement.
bool Store::refuse(const std::string& why) {
    m_lastError = "setting not saved: " + why;
    platform::log::Notice(m_lastError);
    return false;
}

// The pointer leads into m_data, so it must not be used after keys have been added or removed.
Key* Store::findKey(std::string_view key) {
    std::string k = NormalizeKey(key);
    for (Key& e : m_data)
        if (platform::EqualsNoCase(e.name, k)) return &e;
    return nullptr;
}

// The result points into the store and is null when the key or the value is missing. Copy what you
// need before the next change.
const Value* Store::Get(std::string_view key, std::string_view name) {
    load();
    Key* k = findKey(key);
    if (!k) return nullptr;
    for (const NamedValue& v : k->values)
        if (platform::EqualsNoCase(v.name, name)) return &v.value;
    return nullptr;
}

bool Store::Set(std::string_view key, std::string_view name, Value value) {
    // None is what GetProfileType reports for a missing entry, so it cannot be stored as a value.
    if (value.type == ValueType::None) return false;
    // A number is held as exactly four bytes: shorter input is filled with zeros and longer input
    // is cut.
    if (value.type == ValueType::Dword) value.bytes.resize(4, '\0');
    load();
    Key* k = findKey(key);
    if (!k) {
        std::string n = NormalizeKey(key);
        if (n.empty()) return false;
        if (m_data.size() >= kMaxKeys) return refuse("the settings already hold " + std::to_string(kMaxKeys) + " keys");
        // The key is created on demand; k must be taken again, since it was null.
        m_data.push_back(Key{std::move(n), {}});
        k = &m_data.back();
    }
    // An existing value is replaced in place and keeps its position and the spelling of its name.
    // It therefore still works when the key is at its limit.
    for (NamedValue& v : k->values) {
        if (platform::EqualsNoCase(v.name, name)) {
            v.value = std::move(value);
            return save();
        }
    }
    if (k->values.size() >= kMaxValues)
        return refuse("the key \"" + k->name + "\" already holds " + std::to_string(kMaxValues) + " values");
    k->values.push_back(NamedValue{std::string(name), std::move(value)});
    return save();
}

// The key stays even when its last value goes, so KeyExists still finds it. False means that
// nothing matched or that saving failed.
bool Store::DeleteValue(std::string_view key, std::string_view name) {
    load();
    Key* k = findKey(key);
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (platform::EqualsNoCase(it->name, name)) {
            k->values.erase(it);
            return save();
        }
    }
    return false;
}

bool Store::DeleteKey(std::string_view key) {
    load();
    std::string k = NormalizeKey(key);
    // Without this check an empty k would reach the comparisons below, though it names no key.
    if (k.empty()) return false;
    bool any = false;
    for (auto it = m_data.begin(); it != m_data.end();) {
        // Only whole components count as below: deleting A\B also removes A\B\C but leaves A\BC,
        // whose next character is not a backslash. The size test comes first and keeps the index
        // inside the name.
        bool below = it->name.size() > k.size() && it->name[k.size()] == '\\' &&
                     platform::EqualsNoCase(std::string_view(it->name).substr(0, k.size()), k);
        if (platform::EqualsNoCase(it->name, k) || below) {
            it = m_data.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    // The file is written only when something was removed.
    return any && save();
}

// Looks for the key itself: having A\B does not make A exist.
bool Store::KeyExists(std::string_view key) {
    load();
    return findKey(key) != nullptr;
}

std::vector<std::string> Store::ValueNames(std::string_view key) {
    load();
    std::vector<std::string> names;
    if (Key* k = findKey(key))
        for (const NamedValue& v : k->values)
            names.push_back(v.name);
    return names;
}

// Loads first, so the answer is right before any other call. It turns false once save has put a
// copy aside.
bool Store::IsDamaged() {
    load();
    return m_damaged;
}

// ---- the process's store ----

std::string ConfigDir() {
    // The first match wins: the folder from SetConfigDir, the program's own variable, the XDG
    // folder, then the home folder.
    if (!configOverride().empty()) return configOverride();
    if (const char* d = std::getenv("MARROWFIN_CONFIG_DIR"); d && *d) return d;
    // Only an absolute XDG_CONFIG_HOME counts.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        return std::string(x) + "/marrowfin";
    return homeFolder() + "/.config/marrowfin";
}

void SetConfigDir(const std::string& folder) {
    configOverride() = folder;
    // Dropping the store makes the next AppStore call read from the new folder. References from
    // earlier calls are invalid after this.
    appStore().reset();
}

Store& AppStore() {
    auto& s = appStore();
    std::string dir = ConfigDir();
    // The folder is worked out on each call, so a changed environment leads to a new store. A
    // temporary Store trims dir the same way, so "/cfg/" does not replace a store for "/cfg". The
    // reference returned lasts until the folder changes.
    if (!s || s->Folder() != Store(dir).Folder()) s = std::make_unique<Store>(dir);
    return *s;
}

// Affects later calls only; values saved under the former key stay there and are not moved.
void SetRegistryKey(const std::string& company, const std::string& application) {
    appKey() = NormalizeKey(company + "\\" + application);
}

std::string GetAppKey() {
    return appKey();
}

bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& out) {
    // Cleared first, so out is empty when the entry is missing or has another type.
    out.clear();
    const Value* v = AppStore().Get(sectionKey(section), entry);
    if (!v || v->type != ValueType::Binary) return false;
    out.assign(v->bytes.begin(), v->bytes.end());
    return true;
}

bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* data,
                        size_t size) {
    Value v{ValueType::Binary, std::string(static_cast<const char*>(data), size)};
    return AppStore().Set(sectionKey(section), entry, std::move(v));
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view def) {
    const Value* v = AppStore().Get(sectionKey(section), entry);
    // A value of another type counts as missing and is not converted.
    if (!v || v->type != ValueType::String) return std::string(def);
    return v->bytes;
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
    return AppStore().Set(sectionKey(section), entry, Value{ValueType::String, std::string(value)});
}

int GetProfileInt(std::string_view section, std::string_view entry, int def) {
    const Value* v = AppStore().Get(sectionKey(section), entry);
    // The default also stands in for a value of another type, so the text "5" is not read as a
    // number.
    if (!v || v->type != ValueType::Dword || v->bytes.size() != 4) return def;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<unsigned char>(v->bytes[i])) << (8 * i);
    return static_cast<int>(n);
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    // Negative numbers go through their unsigned form: -1 is saved as dword:4294967295, and
    // GetProfileInt turns it back into -1.
    uint32_t n = static_cast<uint32_t>(value);
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return AppStore().Set(sectionKey(section), entry, Value{ValueType::Dword, std::move(b)});
}

ValueType GetProfileType(std::string_view section, std::string_view entry) {
    const Value* v = AppStore().Get(sectionKey(section), entry);
    return v ? v->type : ValueType::None;
}

bool DeleteProfileEntry(std::string_view section, std::string_view entry) {
    return AppStore().DeleteValue(sectionKey(section), entry);
}

// Goes through DeleteKey, so sections nested below this one are removed as well.
bool DeleteProfileSection(std::string_view section) {
    return AppStore().DeleteKey(sectionKey(section));
}

// Gives the names as spelled when first stored, and an empty list for a missing section.
std::vector<std::string> ListProfileEntries(std::string_view section) {
    return AppStore().ValueNames(sectionKey(section));
}

} // namespace platform::settings
