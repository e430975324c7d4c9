// Parser of the authored resource text. Line based: every line is blank, a comment ("#" ...),
// or tokens (numbers, "quoted strings", bare words). Blocks open with a keyword line and close
// with "end"; see res/README.md for the blocks and their lines.
#include "platform/res/Source.h"
#include "platform/fs/WholeFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::res {

// Turns authored text into ResourceBundle entries. CompileFolder gathers the .txt files, sorts
// them and passes each one through AddFile to AddText, which walks the text line by line: a line
// is split into tokens, then handled by the block that is open. Strings and bitmaps enter the
// bundle line by line, while a dialog or custom record is collected in locals and added at its end
// line. The maps of defined ids live in the compiler object, so a duplicate is found across files
// too. The first fault stops the work and leaves its position in the error text.
struct SourceCompiler::Token {
    enum Kind { Number, String, Word } kind = Word;
    std::string text;   // the string's bytes (escapes resolved) or the bare token
    int64_t number = 0; // for Number
};

// The position Fail puts before a message. AddText raises the line number before it splits a line,
// so the first line is 1, and sets it back to the opening line when a block is left open.
struct SourceCompiler::Cursor {
    std::string name;
    int line = 0;
    std::string Where() const { return name + ":" + std::to_string(line); }
};

namespace {

// v is written even on failure, when it is negative, so callers must test the result before they
// use it.
bool HexDigit(char c, int& v) {
    v = platform::HexDigitValue(c);
    return v >= 0;
}

// A bare token that is a whole number: decimal with an optional sign, or 0x hexadecimal.
std::optional<int64_t> ParseNumber(const std::string& s) {
    // Returns nullopt for an empty token, a lone sign, a stray character or a magnitude above
    // 0xFFFFFFFF. The sign also applies to hexadecimal: "-0x10" gives -16.
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return std::nullopt;
    int base = 10;
    // The prefix counts only with something after it. A bare "0x" is read as decimal and fails at
    // the x.
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        int d = 0;
        if (base == 16) {
            if (!HexDigit(s[i], d)) return std::nullopt;
        } else {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
            d = s[i] - '0';
        }
        v = v * base + d;
        // Testing after each digit keeps v far below the int64 limit, so a very long row of digits
        // cannot overflow it.
        if (v > 0xFFFFFFFFLL) return std::nullopt; // out of any 32-bit range; reported by the caller
    }
    return negative ? -v : v;
}

// Decides by the first character after an optional sign. "3abc" therefore counts as a number and
// is reported as a bad one instead of passing as a word, while "-" and "-x" stay words.
bool IsNumberLike(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

// Makes the key for duplicate custom records. FindCustom ignores case, so "Info" 5 and "INFO" 5
// must collide here; the bundle still receives the type as it was written.
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Always returns false, so a caller can report a fault and leave with a single return statement.
bool SourceCompiler::Fail(const Cursor& c, const std::string& message, std::string& error) const {
    error = c.Where() + ": " + message;
    return false;
}

bool SourceCompiler::AddFile(const std::string& hostPath, const std::string& name, std::string& error) {
    std::string text;
    if (!fs::ReadHostFile(hostPath, text, fs::kMaxWholeFile, &error)) return false;
    return AddText(name, text, error);
}

// cur, error and the block state below are shared by the lambdas and the main loop. A fault leaves
// the entries already added in the bundle, including earlier lines of an unfinished strings or
// bitmaps block.
bool SourceCompiler::AddText(const std::string& name, const std::string& text, std::string& error) {
    Cursor cur{name, 0};

    // Splits one line into tokens.
    auto tokenize = [&](const std::string& line, std::vector<Token>& out) -> bool {
        out.clear();
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // A comment starts only where a token could start. In a#b the sign is part of the
            // word, because the word loop below stops only at a blank.
            if (c == '#') break;
            Token t;
            if (c == '"') {
                t.kind = Token::String;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    unsigned char ch = static_cast<unsigned char>(line[i]);
                    if (ch == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    // A raw tab is below 0x20 and is refused here too, so it has to be written as
                    // an escape.
                    if (ch < 0x20 || ch == 0x7F)
                        return Fail(cur, "control character in a string (write \\t, \\n or \\xHH)", error);
                    if (ch >= 0x80)
                        return Fail(cur, "non-ASCII byte in a string (write it as \\xHH in the game's code page)", error);
                    if (ch != '\\') {
                        t.text += static_cast<char>(ch);
                        ++i;
                        continue;
                    }
                    if (i + 1 >= line.size()) return Fail(cur, "string ends inside an escape", error);
                    char e = line[i + 1];
                    // Steps over the backslash and the escape letter, so for \x the index now
                    // stands on the first hexadecimal digit.
                    i += 2;
                    switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 't': t.text += '\t'; break;
                    case 'r': t.text += '\r'; break;
                    case '"': t.text += '"'; break;
                    case '\\': t.text += '\\'; break;
                    case 'x': {
                        int hi, lo;
                        // Both digits must lie on this line. For \x41, hi is 4 and lo is 1, which
                        // gives 4 * 16 + 1 = 65, the letter A.
                        if (i + 1 >= line.size() || !HexDigit(line[i], hi) || !HexDigit(line[i + 1], lo))
                            return Fail(cur, "\\x needs two hexadecimal digits", error);
                        // With zero bytes refused, the first zero in a chars or face field is the
                        // end of its text.
                        if (hi == 0 && lo == 0) return Fail(cur, "\\x00 cannot be part of a string", error);
                        t.text += static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    default:
                        return Fail(cur, std::string("unknown escape \\") + e + " in a string", error);
                    }
                }
                if (!closed) return Fail(cur, "string is not closed", error);
                // Keeps two strings from running together: "a""b" is a fault. A comment sign may
                // follow the closing quote directly.
                if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
                    return Fail(cur, "a string must be followed by a blank", error);
            } else {
                size_t start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                    if (line[i] == '"') return Fail(cur, "quote inside a bare word", error);
                    if (static_cast<unsigned char>(line[i]) >= 0x80 || static_cast<unsigned char>(line[i]) < 0x20)
                        return Fail(cur, "non-ASCII or control byte in a word", error);
                    ++i;
                }
                t.text = line.substr(start, i - start);
                // Only bare tokens come here. A quoted "12" keeps the kind String, and intIn will
                // not take it as a number.
                if (IsNumberLike(t.text)) {
                    auto n = ParseNumber(t.text);
                    if (!n) return Fail(cur, "bad number '" + t.text + "'", error);
                    t.kind = Token::Number;
                    t.number = *n;
                } else {
                    t.kind = Token::Word;
                }
            }
            out.push_back(std::move(t));
        }
        return true;
    };

    // Field helpers; each reports the line on a fault.
    auto intIn = [&](const Token& t, int64_t lo, int64_t hi, const char* what, int64_t& v) -> bool {
        if (t.kind != Token::Number) return Fail(cur, std::string("expected ") + what + ", found '" + t.text + "'", error);
        if (t.number < lo || t.number > hi)
            return Fail(cur, std::string(what) + " " + t.text + " is out of range (" + std::to_string(lo) + " to " +
                                 std::to_string(hi) + ")",
                        error);
        v = t.number;
        return true;
    };
    auto i32 = [&](const Token& t, const char* what, int& v) -> bool {
        int64_t x;
        // The range is that of a signed value, so 0xFFFFFFFF (4294967295) is refused here and -1
        // has to be written as -1.
        if (!intIn(t, INT32_MIN, INT32_MAX, what, x)) return false;
        v = static_cast<int>(x);
        return true;
    };
    // Styles and other bit sets: 0 to 0xFFFFFFFF.
    auto u32 = [&](const Token& t, const char* what, DWORD& v) -> bool {
        int64_t x;
        // Values are held in 64 bits, so a style with the top bit set, such as 0x80000000, stays
        // positive and passes, while a negative number is refused.
        if (!intIn(t, 0, 0xFFFFFFFFLL, what, x)) return false;
        v = static_cast<DWORD>(x);
        return true;
    };
    auto resId = [&](const Token& t, const char* what, int& v) -> bool {
        int64_t x;
        // Ids of dialogs, bitmaps and custom records start at 1. String ids are checked apart
        // because they may be 0.
        if (!intIn(t, 1, 65535, what, x)) return false;
        v = static_cast<int>(x);
        return true;
    };
    auto str = [&](const Token& t, const char* what, std::string& v) -> bool {
        if (t.kind != Token::String) return Fail(cur, std::string("expected ") + what + " in double quotes, found '" + t.text + "'", error);
        v = t.text;
        return true;
    };
    // lo and hi count the leading keyword or id as well, so a dialog line with its one argument
    // needs 2.
    auto count = [&](const std::vector<Token>& toks, size_t lo, size_t hi, const char* form) -> bool {
        if (toks.size() < lo || toks.size() > hi) return Fail(cur, std::string("expected: ") + form, error);
        return true;
    };

    enum class Block { None, Strings, Bitmaps, Dialog, Custom } block = Block::None;
    // Where the open block began. It is used in the messages about duplicate dialogs and custom
    // records and about a missing end.
    int blockLine = 0;
    DialogTemplate dialog;
    bool haveRect = false, haveFont = false;
    std::string customType;
    int customId = 0;
    std::vector<uint8_t> customData;

    std::vector<Token> toks;
    size_t pos = 0;
    // Skips a UTF-8 byte order mark, whose bytes would otherwise be refused as non-ASCII in the
    // first word. compare shortens its range on a text of fewer than three bytes, so an empty text
    // is no problem.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // When the last line has no newline, eol is the text's size and pos ends one past it,
        // which stops the loop.
        pos = eol + 1;
        ++cur.line;
        // Accepts Windows line ends. A carriage return left in place would be refused as a control
        // byte in a word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!tokenize(line, toks)) return false;
        if (toks.empty()) continue;

        const Token& head = toks[0];
        // Empty for a number or a quoted string, so a quoted "end" does not close a block and a
        // line that starts with an id matches no keyword.
        const std::string kw = head.kind == Token::Word ? head.text : std::string();

        if (block == Block::None) {
            blockLine = cur.line;
            if (kw == "strings" || kw == "bitmaps") {
                if (!count(toks, 1, 1, (kw + " (alone on its line)").c_str())) return false;
                block = kw == "strings" ? Block::Strings : Block::Bitmaps;
            } else if (kw == "dialog") {
                if (!count(toks, 2, 2, "dialog ID")) return false;
                dialog = DialogTemplate();
                // Clears the struct's default of 8. The value that counts comes from the font
                // line, without which the dialog cannot be closed.
                dialog.fontPointSize = 0;
                if (!resId(toks[1], "dialog id", dialog.id)) return false;
                haveRect = haveFont = false;
                block = Block::Dialog;
            } else if (kw == "custom") {
                if (!count(toks, 3, 3, "custom TYPE ID")) return false;
                if (toks[1].kind != Token::Word && toks[1].kind != Token::String)
                    return Fail(cur, "expected a type name", error);
                customType = toks[1].text;
                // The type may be a bare word or a quoted string, so its characters are checked
                // here for both forms.
                bool nameOk = !customType.empty() && std::all_of(customType.begin(), customType.end(), [](char ch) {
                    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
                });
                if (!nameOk) return Fail(cur, "a type name is letters, digits and '_'", error);
                if (!resId(toks[2], "custom record id", customId)) return false;
                customData.clear();
                block = Block::Custom;
            } else {
                return Fail(cur, "expected a block (strings, bitmaps, dialog ID, custom TYPE ID), found '" + head.text + "'",
                            error);
            }
            continue;
        }

        // Handled before the switch, so it closes a block of any kind. Outside a block, end falls
        // under the expected-a-block message above.
        if (kw == "end") {
            if (!count(toks, 1, 1, "end (alone on its line)")) return false;
            std::string opened = cur.name + ":" + std::to_string(blockLine);
            if (block == Block::Dialog) {
                if (!haveRect) return Fail(cur, "dialog " + std::to_string(dialog.id) + " has no rect line", error);
                if (!haveFont) return Fail(cur, "dialog " + std::to_string(dialog.id) + " has no font line", error);
                // emplace leaves an existing entry alone, so on a duplicate it->second still holds
                // the place of the first definition. Dialogs and custom records remember their
                // opening line, strings and bitmaps their own line.
                auto [it, fresh] = m_dialogAt.emplace(dialog.id, opened);
                if (!fresh)
                    return Fail(cur, "dialog " + std::to_string(dialog.id) + " is defined twice (first at " + it->second + ")",
                                error);
                m_out.AddDialog(dialog);
            } else if (block == Block::Custom) {
                // Refuses a record whose block closes without a data line.
                if (customData.empty()) return Fail(cur, "custom record " + customType + " " + std::to_string(customId) + " holds no data", error);
                auto [it, fresh] = m_customAt.emplace(std::make_pair(Upper(customType), customId), opened);
                if (!fresh)
                    return Fail(cur,
                                "custom record " + customType + " " + std::to_string(customId) + " is defined twice (first at " +
                                    it->second + ")",
                                error);
                m_out.AddCustom(customType, customId, customData);
            }
            block = Block::None;
            continue;
        }

        switch (block) {
        case Block::Strings: {
            if (!count(toks, 2, 2, "ID \"text\"")) return false;
            int64_t id;
            std::string value;
            // Unlike the other ids, 0 is allowed here.
            if (!intIn(toks[0], 0, 65535, "string id", id) || !str(toks[1], "the text", value)) return false;
            auto [it, fresh] = m_stringAt.emplace(static_cast<UINT>(id), cur.Where());
            if (!fresh) return Fail(cur, "string " + toks[0].text + " is defined twice (first at " + it->second + ")", error);
            m_out.AddString(static_cast<UINT>(id), value);
            break;
        }
        case Block::Bitmaps: {
            if (!count(toks, 2, 2, "ID file-name")) return false;
            int id;
            if (!resId(toks[0], "bitmap id", id)) return false;
            // A bare word keeps its backslashes as they are: gfx\a.bmp. A name with blanks needs
            // quotes, and there each backslash must be doubled because escapes are resolved.
            const std::string& file = toks[1].text;
            if (file.empty()) return Fail(cur, "empty file name", error);
            if (file.find('/') != std::string::npos)
                return Fail(cur, "write a game file name with backslashes, not '/'", error);
            // Refuses a leading backslash and a drive letter such as C:, since the stored name has
            // to be relative.
            if (file[0] == '\\' || (file.size() > 1 && file[1] == ':'))
                return Fail(cur, "a bitmap file name is relative to the game root", error);
            auto [it, fresh] = m_bitmapAt.emplace(id, cur.Where());
            if (!fresh) return Fail(cur, "bitmap " + toks[0].text + " is defined twice (first at " + it->second + ")", error);
            m_out.AddBitmap(id, file);
            break;
        }
        case Block::Dialog: {
            if (kw == "style" || kw == "exstyle") {
                if (!count(toks, 2, 2, (kw + " BITS").c_str())) return false;
                // Both keywords share one check, and the target field is picked by the keyword. A
                // repeated line replaces the earlier value.
                if (!u32(toks[1], kw.c_str(), kw == "style" ? dialog.style : dialog.exStyle)) return false;
            } else if (kw == "rect") {
                if (!count(toks, 5, 5, "rect X Y WIDTH HEIGHT")) return false;
                if (!i32(toks[1], "x", dialog.x) || !i32(toks[2], "y", dialog.y) || !i32(toks[3], "width", dialog.cx) ||
                    !i32(toks[4], "height", dialog.cy))
                    return false;
                if (dialog.cx < 0 || dialog.cy < 0) return Fail(cur, "negative size", error);
                haveRect = true;
            } else if (kw == "caption") {
                if (!count(toks, 2, 2, "caption \"text\"") || !str(toks[1], "the caption", dialog.caption)) return false;
            } else if (kw == "font") {
                if (!count(toks, 3, 3, "font POINTS \"face\"")) return false;
                int64_t pt;
                if (!intIn(toks[1], 1, 400, "point size", pt) || !str(toks[2], "the face name", dialog.fontFace)) return false;
                // 31 characters and a terminator fill the 32-byte face name of a Windows LOGFONTA.
                if (dialog.fontFace.empty() || dialog.fontFace.size() > 31)
                    return Fail(cur, "a face name has 1 to 31 characters", error);
                dialog.fontPointSize = static_cast<int>(pt);
                haveFont = true;
            } else if (kw == "item") {
                // Counts the keyword too: nine tokens without the extended style, ten with it.
                if (!count(toks, 9, 10, "item CLASS ID \"text\" STYLE X Y WIDTH HEIGHT [EXSTYLE]")) return false;
                DialogItem it;
                if (toks[1].kind != Token::Word) return Fail(cur, "expected a window class name, found '" + toks[1].text + "'", error);
                it.className = toks[1].text;
                int64_t id;
                // -1 is let through besides the 16-bit ids, as Windows templates use it for
                // controls that nobody looks up.
                if (!intIn(toks[2], -1, 65535, "control id", id)) return false;
                it.id = static_cast<int>(id);
                if (!str(toks[3], "the text", it.text) || !u32(toks[4], "style", it.style) || !i32(toks[5], "x", it.x) ||
                    !i32(toks[6], "y", it.y) || !i32(toks[7], "width", it.cx) || !i32(toks[8], "height", it.cy))
                    return false;
                if (it.cx < 0 || it.cy < 0) return Fail(cur, "negative size", error);
                if (toks.size() == 10 && !u32(toks[9], "exstyle", it.exStyle)) return false;
                dialog.items.push_back(std::move(it));
            } else {
                return Fail(cur, "expected style, exstyle, rect, caption, font, item or end in dialog " +
                                     std::to_string(dialog.id) + ", found '" + head.text + "'",
                            error);
            }
            break;
        }
        case Block::Custom: {
            // Appends the value with its lowest byte first, whatever the host's byte order: -12 is
            // 0xFFFFFFF4 and becomes F4 FF FF FF.
            auto put32 = [&](uint32_t v) {
                for (int k = 0; k < 4; ++k) customData.push_back(static_cast<uint8_t>(v >> (8 * k)));
            };
            if (kw == "logfont") {
                // A 60-byte LOGFONTA: five int32 fields, eight bytes, a 32-byte face name.
                static const char* const kIntFields[] = {"height", "width", "escapement", "orientation", "weight"};
                static const char* const kByteFields[] = {"italic",        "underline",     "strikeout", "charset",
                                                          "outprecision",  "clipprecision", "quality",   "pitchandfamily"};
                // Fields that the line leaves out stay zero. Only the face is required.
                int32_t ints[5] = {};
                uint8_t byteVals[8] = {};
                std::string face;
                bool haveFace = false;
                // Without the keyword the rest must be pairs, so the loop can read k + 1 freely.
                // The keyword alone passes here and fails later for want of a face.
                if ((toks.size() - 1) % 2 != 0) return Fail(cur, "logfont takes FIELD VALUE pairs", error);
                std::vector<std::string> seen;
                for (size_t k = 1; k + 1 < toks.size(); k += 2) {
                    const std::string field = toks[k].text;
                    if (toks[k].kind != Token::Word) return Fail(cur, "expected a logfont field name, found '" + field + "'", error);
                    if (std::find(seen.begin(), seen.end(), field) != seen.end())
                        return Fail(cur, "logfont field " + field + " given twice", error);
                    seen.push_back(field);
                    bool known = false;
                    if (field == "face") {
                        if (!str(toks[k + 1], "the face name", face)) return false;
                        if (face.size() > 31) return Fail(cur, "a face name has at most 31 characters", error);
                        haveFace = known = true;
                    }
                    // The three lookups run in turn, and known ends the later ones once the field
                    // is found. A name that none of them takes is reported below.
                    for (int f = 0; f < 5 && !known; ++f)
                        if (field == kIntFields[f]) {
                            if (!i32(toks[k + 1], kIntFields[f], ints[f])) return false;
                            known = true;
                        }
                    for (int f = 0; f < 8 && !known; ++f)
                        if (field == kByteFields[f]) {
                            int64_t v;
                            if (!intIn(toks[k + 1], 0, 255, kByteFields[f], v)) return false;
                            byteVals[f] = static_cast<uint8_t>(v);
                            known = true;
                        }
                    if (!known) return Fail(cur, "unknown logfont field '" + field + "'", error);
                }
                if (!haveFace) return Fail(cur, "logfont needs a face", error);
                // The bytes go out in structure order, not in the order the pairs were written: 5
                // * 4 + 8 + 32 = 60.
                for (int32_t v : ints) put32(static_cast<uint32_t>(v));
                customData.insert(customData.end(), byteVals, byteVals + 8);
                std::vector<uint8_t> name(32, 0);
                // The length limit above leaves at least the last of the 32 bytes zero.
                std::copy(face.begin(), face.end(), name.begin());
                customData.insert(customData.end(), name.begin(), name.end());
            } else if (kw == "i32" || kw == "u32" || kw == "u16" || kw == "u8") {
                if (toks.size() < 2) return Fail(cur, kw + " needs at least one value", error);
                for (size_t k = 1; k < toks.size(); ++k) {
                    int64_t v;
                    bool ok = kw == "i32"   ? intIn(toks[k], INT32_MIN, INT32_MAX, "value", v)
                              : kw == "u32" ? intIn(toks[k], 0, 0xFFFFFFFFLL, "value", v)
                              : kw == "u16" ? intIn(toks[k], 0, 0xFFFF, "value", v)
                                            : intIn(toks[k], 0, 0xFF, "value", v);
                    if (!ok) return false;
                    // One line may hold several values, each appended with its lowest byte first
                    // and without padding. A u16 of 300 is 0x012C and becomes 2C 01; an i32 of -2
                    // becomes FE FF FF FF.
                    int width = kw == "u16" ? 2 : kw == "u8" ? 1 : 4;
                    for (int b = 0; b < width; ++b) customData.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b)));
                }
            } else if (kw == "chars") {
                // chars N "text": the text in a field of N bytes, zero filled (at least one zero).
                if (!count(toks, 3, 3, "chars SIZE \"text\"")) return false;
                int64_t n;
                std::string s;
                if (!intIn(toks[1], 1, 65536, "field size", n) || !str(toks[2], "the text", s)) return false;
                // A text as long as the field is refused too, since no zero would fit after it.
                // chars 8 "abc" gives three letters and five zeros.
                if (static_cast<int64_t>(s.size()) >= n) return Fail(cur, "text does not fit the field with its terminator", error);
                customData.insert(customData.end(), s.begin(), s.end());
                customData.insert(customData.end(), static_cast<size_t>(n) - s.size(), 0);
            } else {
                return Fail(cur, "expected logfont, i32, u32, u16, u8, chars or end, found '" + head.text + "'", error);
            }
            break;
        }
        // Not reached: lines outside a block have left the loop body through continue above.
        case Block::None:
            break;
        }
    }
    if (block != Block::None) {
        // Points the message at the line that opened the block, which helps more than the end of
        // the text.
        cur.line = blockLine;
        return Fail(cur, "block is not closed with end", error);
    }
    return true;
}

// out is replaced only when every file has compiled; on a fault it keeps its old contents. inputs
// is appended to, not cleared.
bool CompileFolder(const std::string& folder, ResourceBundle& out, std::string& error, std::vector<std::string>* inputs) {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    if (!stdfs::is_directory(folder, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    std::vector<std::string> files;
    // An error ends the walk through ec, which is tested after the loop, so a partly read folder
    // is not taken for a complete one.
    for (auto it = stdfs::recursive_directory_iterator(folder, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".txt")
            files.push_back(stdfs::relative(it->path(), folder).generic_string());
    }
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified. Sorting makes the same folder give the same first fault and
    // the same "first at" place on each machine.
    std::sort(files.begin(), files.end());
    ResourceBundle built;
    SourceCompiler compiler(built);
    for (auto& rel : files) {
        std::string path = folder + "/" + rel;
        // Listed before it is read, so a file that fails is among the inputs as well.
        if (inputs) inputs->push_back(path);
        if (!compiler.AddFile(path, path, error)) return false;
    }
    out = std::move(built);
    return true;
}

} // namespace platform::res
