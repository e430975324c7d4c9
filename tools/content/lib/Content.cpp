/*
 * Runs the chosen content generators and writes their files under one root folder. RunGenerators
 * checks the requested names, then hands each selected generator the shared Output and a random
 * stream of its own. Output splits a game name into components and resolves them one after another
 * with MatchEntry, so existing folders and files are reused whatever their case. Its list of
 * lower-cased names stops a second write of the same file within a run.
 */
#include "content/lib/Content.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace content {

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // The cast matters: tolower is undefined for a negative char.
    for (char& c : r) c = char(std::tolower((unsigned char)c));
    return r;
}

// Splits on either slash and drops empty parts, so "/Data//a.wav" gives "Data" and "a.wav".
std::vector<std::string> Components(std::string_view gameName) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : gameName) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// The entry of folder `dir` named `name`: the exact spelling if it exists, else the first
// (in name order, so the choice is stable) that matches ignoring case, else `name` itself.
std::string MatchEntry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return name;
    std::vector<std::string> matches;
    if (fs::is_directory(dir, ec)) {
        std::string want = Lower(name);
        for (auto& e : fs::directory_iterator(dir, ec)) {
            std::string n = e.path().filename().string();
            if (Lower(n) == want) matches.push_back(n);
        }
    }
    if (matches.empty()) return name;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

} // namespace

Output::Output(std::string root) : m_root(std::move(root)) {
    if (m_root.empty()) throw std::runtime_error("no output folder given");
}

std::string Output::HostPath(std::string_view gameName) const {
    fs::path p(m_root);
    // Each component is looked up in the folder resolved so far. Nothing is created; missing parts
    // keep the given spelling.
    for (const std::string& c : Components(gameName)) p /= MatchEntry(p, c);
    return p.string();
}

void Output::Write(std::string_view gameName, const std::vector<uint8_t>& bytes) {
    std::string lower = Lower(gameName);
    std::replace(lower.begin(), lower.end(), '/', '\\');
    if (std::find(m_writtenLower.begin(), m_writtenLower.end(), lower) != m_writtenLower.end())
        throw std::runtime_error("written twice: " + std::string(gameName));

    std::vector<std::string> parts = Components(gameName);
    if (parts.empty()) throw std::runtime_error("empty file name");
    fs::path p(m_root);
    std::error_code ec;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        p /= MatchEntry(p, parts[i]);
        // The outcome of this call is not tested, because it also returns false for a folder that
        // already exists; is_directory decides.
        fs::create_directories(p, ec);
        if (!fs::is_directory(p, ec)) throw std::runtime_error("cannot create folder " + p.string());
    }
    p /= MatchEntry(p, parts.back());

    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + p.string());
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late error such as a full disk shows in the check that
    // follows. The name is recorded after that, so a failed write is not counted and may be tried
    // again.
    f.close();
    if (!f) throw std::runtime_error("cannot write " + p.string());

    m_written.emplace_back(gameName);
    m_writtenLower.push_back(lower);
    m_bytes += bytes.size();
}

void Output::WriteText(std::string_view gameName, std::string_view text) {
    Write(gameName, std::vector<uint8_t>(text.begin(), text.end()));
}

bool Selected(const Generator& g, const std::vector<std::string>& only) {
    if (only.empty()) return true;
    for (const std::string& o : only) {
        std::string lo = Lower(o);
        if (lo == Lower(g.group) || lo == Lower(g.name)) return true;
    }
    return false;
}

void RunGenerators(Output& out, uint64_t seed, const std::vector<std::string>& only) {
    // All names are checked before the first generator runs, so a mistyped one raises before
    // anything is written.
    for (const std::string& o : only) {
        bool any = false;
        for (const Generator& g : Generators()) any = any || Selected(g, {o});
        if (!any) throw std::runtime_error("no generator named " + o);
    }
    Rng master(seed);
    for (const Generator& g : Generators()) {
        if (!Selected(g, only)) continue;
        // Derive reads the master's seed and not its state, so skipping a generator leaves the
        // streams of the others unchanged.
        Rng rng = master.Derive(g.name);
        g.run(out, rng);
    }
}

} // namespace content
