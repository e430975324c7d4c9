/*
 * Converts a CFishAI::behaviourFile into editable text and back. BehaviourToText writes the types
 * in table order and the points after them, while BehaviourFromText cuts each line into tokens,
 * fills the types as it goes and settles references to types at the end, since a reaction may name
 * a type further down. The helpers work in pairs that must stay in step: floatText with floatOf,
 * quoted with splitLine, hexWord with wordOf, and typeRef with resolveType. A change to one side
 * of a pair breaks the round trip. A fault in a line is raised through textFault with the line's
 * number.
 */
#include "fishai/lib/BehaviourText.h"

#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Without a precision, to_chars gives the shortest text that from_chars reads back as the same
// float, so 0.1f becomes "0.1" and no bits are lost on the way through the text.
std::string floatText(float v) {
    if (std::isnan(v)) {
        // NaNs keep their exact bits.
        char buf[24];
        // Gives 13 characters, such as "bits:7fc00000", which is the exact length floatOf looks
        // for.
        std::snprintf(buf, sizeof buf, "bits:%08x", std::bit_cast<uint32_t>(v));
        return buf;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Makes a name plain printable ASCII in quotes. A tab becomes \x09, and a quote or backslash gets
// a backslash before it, which splitLine undoes.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that one above 0x7f compares as large and prints as two
    // hex digits. As a negative char it would be widened to eight.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string hexWord(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// How the text names type `index`: its quoted name when that name finds it, else "@index".
std::string typeRef(const std::vector<CFishAI::fileType>& types, int64_t index) {
    // A point may hold a type number outside the table, and such a number falls through to the
    // "@index" form.
    if (index >= 0 && index < static_cast<int64_t>(types.size())) {
        const std::string& name = types[index].type.name;
        // Counts exact matches. With "Cod" at 0 and 3 the text says "@0" and "@3", but "Cod" and
        // "cod" each keep their quoted name, because resolveType tries the exact spelling first.
        int same = 0;
        for (const auto& t : types)
            if (t.type.name == name) ++same;
        if (same == 1) return quoted(name);
    }
    return "@" + std::to_string(index);
}

// Pads line with spaces up to column (at least one space).
void padTo(std::string& line, size_t column) {
    // The space comes before the length check so that a value too long for its column still stays
    // apart from the next one. A line of 9 characters padded to 17 gets 8 spaces, and one of 20
    // gets a single space.
    line += ' ';
    if (line.size() < column) line.append(column - line.size(), ' ');
}

// The text has its quotes and escapes already removed, so bQuoted is the one sign that it was
// quoted. It keeps a quoted "@3" a name, and makes the number readers refuse a quoted "5".
struct token {
    std::string text;
    bool bQuoted = false;
};

// Being noreturn, it lets callers such as resolveType end with a fault and no return value.
[[noreturn]] void textFault(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Cuts a line into words and quoted names. A "#" outside quotes ends the line, while inside quotes
// it is part of the name. "\r" counts as a space, so text with Windows line ends reads the same. A
// blank or comment line gives an empty list.
std::vector<token> splitLine(std::string_view s, int line) {
    std::vector<token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            token t;
            t.bQuoted = true;
            ++i;
            for (;;) {
                if (i >= s.size()) textFault(line, "a name is not closed with \"");
                char d = s[i++];
                if (d == '"') break;
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                if (i >= s.size()) textFault(line, "a name ends in \\");
                char e = s[i++];
                if (e == '"' || e == '\\') {
                    t.text += e;
                } else if (e == 'x' && i + 2 <= s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) &&
                           std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                    // Exactly two digits belong to the escape, so \x41b reads as "Ab". The
                    // isxdigit checks above keep stoi from throwing an error that has no line
                    // number.
                    t.text += static_cast<char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16));
                    i += 2;
                } else {
                    textFault(line, "unknown escape in a name (use \\\", \\\\ or \\xHH)");
                }
            }
            out.push_back(std::move(t));
        } else {
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r' && s[j] != '#' && s[j] != '"') ++j;
            // A bare word also ends at a quote or "#", so school"x" gives two tokens even without
            // a space between them.
            out.push_back(token{std::string(s.substr(i, j - i)), false});
            i = j;
        }
    }
    return out;
}

bool keywordIs(const token& t, const char* word) { return !t.bQuoted && platform::EqualsNoCase(t.text, word); }

// Reads into 64 bits first, so that 2147483648 is caught by the range check. Text left over, as in
// "12a", an empty text and a leading "+" are refused too.
int32_t intOf(const token& t, int line, const char* what) {
    int64_t v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    auto res = std::from_chars(b, e, v);
    if (t.bQuoted || res.ec != std::errc() || res.ptr != e || v < INT32_MIN || v > INT32_MAX)
        textFault(line, std::string(what) + " must be a whole number, not \"" + t.text + "\"");
    return static_cast<int32_t>(v);
}

// from_chars doesn't accept a "0x" prefix, even in base 16, so it is cut off here. A bare "0x" is
// too short for that, reads as decimal 0 with "x" left over, and is refused.
uint32_t wordOf(const token& t, int line) {
    std::string_view s = t.text;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    uint64_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (t.bQuoted || s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || v > UINT32_MAX)
        textFault(line, "a word must be a number from 0 to 0xffffffff, not \"" + t.text + "\"");
    return static_cast<uint32_t>(v);
}

float floatOf(const token& t, int line, const char* what) {
    std::string_view s = t.text;
    // The length is 5 for "bits:" plus 8 hex digits. When the digits are bad, the code goes on to
    // the ordinary reading below, which raises the fault.
    if (!t.bQuoted && s.size() == 13 && s.substr(0, 5) == "bits:") {
        uint32_t bits = 0;
        auto res = std::from_chars(s.data() + 5, s.data() + s.size(), bits, 16);
        if (res.ec == std::errc() && res.ptr == s.data() + s.size()) return std::bit_cast<float>(bits);
    }
    float v = 0;
    // A number beyond the range of a float, such as 1e50, sets res.ec and is refused, not turned
    // into infinity.
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (t.bQuoted || s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
        textFault(line, std::string(what) + " must be a number, not \"" + t.text + "\"");
    return v;
}

// A reference to a type: "@index", or a name (the exact name first, then ignoring case).
// bAnyIndex lets "@index" stand outside the table (points may name any type number).
int32_t resolveType(const std::vector<CFishAI::fileType>& types, const token& t, int line, bool bAnyIndex) {
    // Just an unquoted word counts as a number reference, so a type really named "@3" can still be
    // reached in quotes.
    if (!t.bQuoted && !t.text.empty() && t.text[0] == '@') {
        token num{t.text.substr(1), false};
        const int32_t index = intOf(num, line, "a type number");
        // With bAnyIndex false the result can be used as an index into types. With it true the
        // caller must not index with it unchecked.
        if (!bAnyIndex && (index < 0 || index >= static_cast<int32_t>(types.size())))
            textFault(line, "there is no type " + t.text);
        return index;
    }
    // The exact pass comes first so that types "Cod" and "cod" can both be named. "COD" then
    // matches neither exactly and both when case is ignored, which is a fault and not a silent
    // choice of one.
    for (bool exact : {true, false}) {
        int found = -1, count = 0;
        for (size_t i = 0; i < types.size(); ++i) {
            const std::string& name = types[i].type.name;
            if (exact ? name == t.text : platform::EqualsNoCase(name, t.text)) {
                found = static_cast<int>(i);
                ++count;
            }
        }
        if (count > 1) textFault(line, "more than one type is named \"" + t.text + "\": use @number");
        if (count == 1) return found;
    }
    textFault(line, "there is no type named \"" + t.text + "\"");
}

} // namespace

std::string BehaviourToText(const CFishAI::behaviourFile& file) {
    using fileType = CFishAI::fileType;
    using attraction = CFishAI::attraction;
    using interact = CFishAI::interact;
    using terrain = CFishAI::terrain;
    const auto& types = file.types;
    std::string out;
    out += "# Marrowfin fish behaviour\n";
    out += std::string("behaviour ") + (file.bPoints ? "B" : "A") + "\n";

    // The widest reference sets the first column for the whole file, so the reaction tables of all
    // types line up.
    size_t refWidth = 6; // at least the width of the "toward" heading
    for (size_t i = 0; i < types.size(); ++i) refWidth = std::max(refWidth, typeRef(types, i).size());

    for (size_t i = 0; i < types.size(); ++i) {
        const fileType& ft = types[i];
        const interact& t = ft.type;
        // The "# @index" after the name is a comment to splitLine. It shows the reader which
        // number a reference like "@2" means.
        out += "\ntype " + quoted(t.name) + "    # @" + std::to_string(i) + "\n";
        out += "    school " + std::to_string(t.schoolSize) + "\n";
        out += "    weight " + std::to_string(t.minWeight) + " " + std::to_string(t.maxWeight) + "\n";
        out += "    speed " + floatText(t.speed) + "\n";
        out += "    extra " + floatText(t.extra) + "\n";
        // Reserved and words appear just when they hold something. On reading, a missing line
        // leaves the field as a new type has it.
        if (t.reserved != 0) out += "    reserved " + std::to_string(t.reserved) + "\n";
        if (ft.nNameWord != 0 || ft.nAttractionsWord != 0)
            out += "    words " + hexWord(ft.nNameWord) + " " + hexWord(ft.nAttractionsWord) + "\n";

        bool header = false;
        // The position in attractions is the number of the type reacted to, so j serves both as
        // entry and as reference.
        for (size_t j = 0; j < t.attractions.size(); ++j) {
            // The test below compares bits and not values, because -0.0 equals 0 as a float but
            // has its sign bit set. Such an entry is written out, so its bits survive.
            const attraction& a = t.attractions[j];
            // An entry of all-zero bits is no reaction and is left out.
            if (std::bit_cast<uint32_t>(a.strength) == 0 && std::bit_cast<uint32_t>(a.minDistance) == 0 &&
                std::bit_cast<uint32_t>(a.maxDistance) == 0 && a.falloff == 0)
                continue;
            // "    react " takes 10 characters, and one more keeps a space after the widest
            // reference. With refWidth 6 the columns start at 17, 27, 37 and 47.
            const size_t c0 = 11 + refWidth, c1 = c0 + 10, c2 = c1 + 10, c3 = c2 + 10;
            // The heading waits for the first entry that is written, so a type without reactions
            // gets none.
            if (!header) {
                std::string h = "    #     toward";
                padTo(h, c0);
                h += "strength";
                padTo(h, c1);
                h += "min";
                padTo(h, c2);
                h += "max";
                padTo(h, c3);
                out += h + "falloff\n";
                header = true;
            }
            std::string line = "    react " + typeRef(types, static_cast<int64_t>(j));
            padTo(line, c0);
            line += floatText(a.strength);
            padTo(line, c1);
            line += floatText(a.minDistance);
            padTo(line, c2);
            line += floatText(a.maxDistance);
            padTo(line, c3);
            line += std::to_string(a.falloff);
            out += line + "\n";
        }
    }

    if (!file.points.empty()) {
        out += "\n# points of interest: type x y z extra (the game puts every point at height -43)\n";
        for (const terrain& p : file.points) {
            out += "point " + typeRef(types, p.type) + " " + floatText(p.position.x) + " " +
                   floatText(p.position.y) + " " + floatText(p.position.z) + " " + floatText(p.extra) + "\n";
        }
    }
    return out;
}

// Works in two passes. The loop over the lines fills types and sets reactions and points aside
// with their line numbers; after it, when the table is complete, resolveType turns their targets
// into indexes.
CFishAI::behaviourFile BehaviourFromText(std::string_view text) {
    using behaviourFile = CFishAI::behaviourFile;
    using fileType = CFishAI::fileType;
    using attraction = CFishAI::attraction;
    using interact = CFishAI::interact;
    using terrain = CFishAI::terrain;
    behaviourFile file;
    bool bHeader = false;

    // References are resolved once every type is known.
    struct pendingReact {
        // An index and not a pointer, because file.types may move its elements as it grows.
        size_t type;
        token target;
        attraction value;
        int line;
    };
    struct pendingPoint {
        token target;
        terrain value;
        int line;
    };
    std::vector<pendingReact> reacts;
    std::vector<pendingPoint> points;
    // Cleared at each "type" line, so the check for repeats covers one type at a time.
    std::vector<std::string> seen; // properties given for the current type

    int lineNo = 0;
    size_t at = 0;
    // Runs while at equals the size too, so the text after the last line break is read, even when
    // empty. For "a\n" the lines are "a" and an empty one, then at is 3 and the loop ends.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view lineText = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;

        std::vector<token> tok = splitLine(lineText, lineNo);
        if (tok.empty()) continue;
        const token& key = tok[0];
        // Checks the exact number of tokens, the keyword included, so the branches can index tok
        // without further checks.
        auto want = [&](size_t count, const char* form) {
            if (tok.size() != count) textFault(lineNo, std::string("expected \"") + form + "\"");
        };

        // The header must be the first line with tokens, since the kind it sets decides whether
        // "point" lines are allowed.
        if (!bHeader) {
            if (!keywordIs(key, "behaviour")) textFault(lineNo, "the text must begin with \"behaviour A\" or \"behaviour B\"");
            want(2, "behaviour A|B");
            if (keywordIs(tok[1], "A"))
                file.bPoints = false;
            else if (keywordIs(tok[1], "B"))
                file.bPoints = true;
            else
                textFault(lineNo, "the kind of file is A (no points) or B (with points)");
            bHeader = true;
            continue;
        }

        if (keywordIs(key, "type")) {
            want(2, "type NAME");
            fileType ft;
            ft.type.name = tok[1].text;
            file.types.push_back(std::move(ft));
            seen.clear();
            continue;
        }
        if (keywordIs(key, "point")) {
            if (!file.bPoints) textFault(lineNo, "a file of kind A has no points");
            if (tok.size() != 5 && tok.size() != 6) textFault(lineNo, "expected \"point TYPE X Y Z [EXTRA]\"");
            // The target is kept as a token because its type may not have been read yet.
            pendingPoint p{tok[1], {}, lineNo};
            p.value.position.x = floatOf(tok[2], lineNo, "x");
            p.value.position.y = floatOf(tok[3], lineNo, "y");
            p.value.position.z = floatOf(tok[4], lineNo, "z");
            // Without the sixth token, extra keeps the value that a new terrain starts with.
            if (tok.size() == 6) p.value.extra = floatOf(tok[5], lineNo, "extra");
            points.push_back(std::move(p));
            continue;
        }

        // The rest describe the current type.
        static const char* const kProperties[] = {"school", "weight", "speed", "extra", "reserved", "words", "react"};
        std::string keyword;
        // keyword takes the spelling of the list, so "School" becomes "school" and the comparisons
        // below can be exact.
        for (const char* k : kProperties)
            if (keywordIs(key, k)) keyword = k;
        if (keyword.empty()) textFault(lineNo, "unknown line \"" + key.text + "\"");
        if (file.types.empty()) textFault(lineNo, "\"" + keyword + "\" must follow a \"type\" line");
        fileType& ft = file.types.back();
        interact& t = ft.type;
        // A type may have many "react" lines, one for each target. Repeats among them are found
        // once the targets are resolved.
        if (keyword != "react") {
            if (std::find(seen.begin(), seen.end(), keyword) != seen.end())
                textFault(lineNo, "\"" + keyword + "\" is given twice for type \"" + t.name + "\"");
            seen.push_back(keyword);
        }
        if (keyword == "school") {
            want(2, "school COUNT");
            t.schoolSize = intOf(tok[1], lineNo, "the school size");
        } else if (keyword == "weight") {
            want(3, "weight MIN MAX");
            t.minWeight = intOf(tok[1], lineNo, "the lightest weight");
            t.maxWeight = intOf(tok[2], lineNo, "the heaviest weight");
        } else if (keyword == "speed") {
            want(2, "speed SPEED");
            t.speed = floatOf(tok[1], lineNo, "the speed");
        } else if (keyword == "extra") {
            want(2, "extra VALUE");
            t.extra = floatOf(tok[1], lineNo, "extra");
        } else if (keyword == "reserved") {
            want(2, "reserved NUMBER");
            t.reserved = intOf(tok[1], lineNo, "reserved");
        } else if (keyword == "words") {
            want(3, "words NAMEWORD ATTRACTIONSWORD");
            ft.nNameWord = wordOf(tok[1], lineNo);
            ft.nAttractionsWord = wordOf(tok[2], lineNo);
        } else {
            want(6, "react TYPE STRENGTH MIN MAX FALLOFF");
            pendingReact r{file.types.size() - 1, tok[1], {}, lineNo};
            r.value.strength = floatOf(tok[2], lineNo, "the strength");
            r.value.minDistance = floatOf(tok[3], lineNo, "the least distance");
            r.value.maxDistance = floatOf(tok[4], lineNo, "the greatest distance");
            r.value.falloff = intOf(tok[5], lineNo, "the falloff");
            reacts.push_back(std::move(r));
        }
    }
    // Reached when the text holds nothing but blank lines and comments, so there is no line to
    // name.
    if (!bHeader) throw std::runtime_error("the text is empty: it must begin with \"behaviour A\" or \"behaviour B\"");

    const size_t n = file.types.size();
    // Marks which reactions were given, one row for each type. The stored values can't tell this,
    // because a reaction given as all zeros looks like one left out.
    std::vector<std::vector<bool>> given(n, std::vector<bool>(n, false));
    // Gives each type exactly one entry per type in the table, in table order. This also makes the
    // write to attractions[j] below stay in range.
    for (fileType& ft : file.types) ft.type.attractions.assign(n, attraction{});
    for (const pendingReact& r : reacts) {
        const int32_t j = resolveType(file.types, r.target, r.line, false);
        // Compares resolved indexes, so two spellings of one target, such as "Cod" and "@0", are
        // caught as a repeat.
        if (given[r.type][j])
            textFault(r.line, "type \"" + file.types[r.type].type.name + "\" already reacts to \"" +
                                  file.types[j].type.name + "\"");
        given[r.type][j] = true;
        file.types[r.type].type.attractions[j] = r.value;
    }
    // Points keep the order of their lines, and "@number" may lie outside the table here, as
    // typeRef writes it for such points.
    for (const pendingPoint& p : points) {
        terrain t = p.value;
        t.type = resolveType(file.types, p.target, p.line, true);
        file.points.push_back(t);
    }
    return file;
}
