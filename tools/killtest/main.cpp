// mfkilltest: kills a process with SIGKILL at random moments while it saves, over and over, a
// saved game, the records, the control settings and the settings file, and checks after each
// kill that every file is whole and is either the last version saved or the one being saved.
//
//   mfkilltest [--runs N] [--seed S] [--max-ms M] [--dir DIR]
//
// The saving child reports "begin KIND GEN" and "end KIND GEN" on a pipe around each save, so
// the parent knows which versions each file may hold. Exit code 0 when every check held; the
// folder (a new one under /tmp unless --dir names one) is removed then, and kept otherwise.
#include "app/GameState.h"
#include "device/ActionTable.h"
#include "files/saved/Controls.h"
#include "files/saved/DiverFolder.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "files/saved/SavedGame.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
namespace st = platform::settings;

// The values serve as the kind number in the pipe reports and as the index of the per-kind arrays
// in main. kKinds must stay last, as it is their count.
enum Kind { kSettings, kControls, kRecords, kSavedGame, kKinds };
const char* const kKindNames[kKinds] = {"settings", "controls", "records", "savedgame"};

constexpr const char* kSection = "KillTest";
constexpr const char* kDiver = "Kill Tester";
constexpr const char* kSaveName = "slot.mfn";

// ---- the versions each generation writes ----

// The settings value of a generation: its number, then filler whose length and bytes follow
// from it, so a mixed or cut value is seen.
std::string settingsText(uint32_t gen) {
    std::string text = "gen " + std::to_string(gen) + ":";
    size_t n = 1000 + (gen * 7919u) % 30000u;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (gen + i) % 26);
    return text;
}

// Gives keys from 1 to 250. In row 0, generation 8 has 248 % 250 + 1 = 249 and generation 9 has
// 279 % 250 + 1 = 30. The pattern comes back after 250 generations, so a key table alone doesn't
// tell its generation.
int controlKey(uint32_t gen, int row) { return static_cast<int>((gen * 31u + static_cast<uint32_t>(row) * 7u) % 250u) + 1; }

// Spreads the generation over several fields, so an entry put together from two saves shows.
// Generation 5 has the holder "holder 5", a place of 6 letters, weight 5 and 6 points.
recordEntry recordOf(uint32_t gen) {
    recordEntry e;
    e.strHolder = "holder " + std::to_string(gen);
    e.strPlace = std::string(1 + gen % 200, 'p');
    e.strSpecies = g_worldRecords[gen % kRecordSpecies].szSpecies;
    e.nSpecies = g_worldRecords[gen % kRecordSpecies].nSpecies;
    e.nWeight = static_cast<int32_t>(gen % 5000);
    // One more than the generation, so points below 1 mean that the entry is gone. readRecords
    // takes the 1 off again.
    e.nPoints = static_cast<int32_t>(gen) + 1;
    return e;
}

// ---- the saving child ----

void report(int fd, const char* what, int kind, uint32_t gen) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%s %d %u\n", what, kind, gen);
    // The whole line goes out in one write, without a stdio buffer that a kill would lose. _exit
    // skips the cleanup that the child would otherwise repeat from its parent.
    if (::write(fd, line, static_cast<size_t>(n)) != n) _exit(3);
}

// Runs in the child until it is killed. Each save is framed by its two reports: "begin" goes out
// before the file is touched and "end" after the save has succeeded, so a kill at any point leaves
// the parent with a true list of possible versions. The exit codes 4 to 7 tell which save failed.
[[noreturn]] void saveForever(int fd, uint32_t gen) {
    CGameRecords* records = new CGameRecords(); // never destroyed: the process is killed
    for (;; ++gen) {
        report(fd, "begin", kSettings, gen);
        if (!st::WriteProfileString(kSection, "Value", settingsText(gen))) _exit(4);
        report(fd, "end", kSettings, gen);

        // Changes the table in memory only, so it can come before the "begin" report. The file
        // changes in SaveControls.
        for (int r = 0; r < kActionTableRows; ++r) g_actionTable[r].key = controlKey(gen, r);
        report(fd, "begin", kControls, gen);
        if (!SaveControls()) _exit(5);
        report(fd, "end", kControls, gen);

        // Emptied first so that the entries of earlier generations don't compete with the new one,
        // which readRecords expects in table 2 at place 0.
        records->ResetTable(2, 0);
        records->Submit(recordOf(gen), 2);
        report(fd, "begin", kRecords, gen);
        if (!records->Save()) _exit(6);
        report(fd, "end", kRecords, gen);

        // Three values derived from one generation, so that readSavedGame can see a mixture. For
        // generation 9 they are 9, 9 and 2.
        g_nBest[0][0] = static_cast<int32_t>(gen);
        g_nCatch[1] = static_cast<int32_t>(gen);
        g_nBlackouts = static_cast<int32_t>(gen % 7);
        report(fd, "begin", kSavedGame, gen);
        if (!SaveGame(kSaveName)) _exit(7);
        report(fd, "end", kSavedGame, gen);
    }
}

// ---- reading each file back ----

// The generation a file holds, or nothing (with the reason) when it is not a whole version.
std::optional<uint32_t> readSettings(const std::string& configDir, std::string& why) {
    // Opens the folder with a store of its own, so the check sees what is on disk.
    st::Store store(configDir);
    if (store.IsDamaged()) {
        why = "the settings file is damaged: " + store.LastError();
        return std::nullopt;
    }
    const st::Value* diver = store.Get(st::GetAppKey() + "\\Divers", "");
    // The diver was selected before the first run and the child doesn't change it, so its loss
    // means that saving one value damaged another.
    if (!diver || diver->bytes != kDiver) {
        why = "the settings lost the current diver";
        return std::nullopt;
    }
    const st::Value* v = store.Get(st::GetAppKey() + "\\" + kSection, "Value");
    // An empty why tells main that nothing was found but nothing was damaged. Main then decides
    // whether a version had to be there.
    if (!v) return std::nullopt; // never saved yet
    unsigned gen = 0;
    // The number at the front only proposes a generation. The full text is then built again and
    // compared, which catches a cut or mixed filler.
    if (std::sscanf(v->bytes.c_str(), "gen %u:", &gen) != 1 || v->bytes != settingsText(gen)) {
        why = "the settings value is not a whole version";
        return std::nullopt;
    }
    return gen;
}

// The file holds keys and no generation number, so the caller passes the versions that are
// possible and the keys are compared with each. The others read the generation from the file
// itself.
std::optional<uint32_t> readControls(const std::set<uint32_t>& allowed, std::string& why) {
    if (!platform::fs::Exists(DiverFolder() + "\\" + kControlsFileName)) return std::nullopt;
    // Loads into the parent's own g_actionTable. That does no harm to the next child, which sets
    // the key of each row before it saves.
    if (!LoadControls()) {
        why = "controls.bin is not whole";
        return std::nullopt;
    }
    for (uint32_t gen : allowed) {
        bool all = true;
        for (int r = 0; r < kActionTableRows; ++r) all = all && g_actionTable[r].key == controlKey(gen, r);
        if (all) return gen;
    }
    why = "controls.bin holds none of the versions it may hold";
    return std::nullopt;
}

std::optional<uint32_t> readRecords(std::string& why) {
    std::string bytes;
    int err = 0;
    if (!platform::fs::ReadWholeFile(CGameRecords::kFileName, bytes, CGameRecords::kMaxFileSize, &err)) {
        // A missing file is no fault by itself, so why stays empty for ENOENT. Any other error is
        // reported.
        if (err != ENOENT) why = std::string("game.rec cannot be read: ") + std::strerror(err);
        return std::nullopt;
    }
    recordTables tables;
    if (CGameRecords::Parse(bytes, tables) != CGameRecords::ParseResult::Whole) {
        why = "game.rec is not whole";
        return std::nullopt;
    }
    const recordEntry& e = tables[2][0];
    if (e.nPoints < 1) {
        why = "game.rec lost its entry";
        return std::nullopt;
    }
    // The generation comes from the points alone, and the holder and place that belong to it must
    // then match.
    const uint32_t gen = static_cast<uint32_t>(e.nPoints - 1);
    recordEntry want = recordOf(gen);
    if (e.strHolder != want.strHolder || e.strPlace != want.strPlace) {
        why = "game.rec's entry is not a whole version";
        return std::nullopt;
    }
    return gen;
}

std::optional<uint32_t> readSavedGame(std::string& why) {
    std::string bytes;
    int err = 0;
    const std::string name = DiverFolder() + "\\" + kSaveName;
    if (!platform::fs::ReadWholeFile(name, bytes, 4096, &err)) {
        if (err != ENOENT) why = "the saved game cannot be read: " + std::string(std::strerror(err));
        return std::nullopt;
    }
    savedGame game;
    if (!ParseSavedGame(bytes, game)) {
        why = "the saved game is not whole";
        return std::nullopt;
    }
    // The best score proposes the generation, and the catch and blackout counts must agree with
    // it.
    const uint32_t gen = static_cast<uint32_t>(game.profile.best[0][0]);
    if (game.nCatch[1] != static_cast<int32_t>(gen) || game.nBlackouts != static_cast<int32_t>(gen % 7)) {
        why = "the saved game mixes two versions";
        return std::nullopt;
    }
    return gen;
}

int usage() {
    std::fprintf(stderr, "usage: mfkilltest [--runs N] [--seed S] [--max-ms M] [--dir DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 100;
    // Used when --seed is not given. It is printed at the start, so a run can be repeated with the
    // same delays, though a kill may still land at another point in a save.
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    int maxMs = 60;
    std::string dir;
    bool ownDir = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so an option in last place is refused before it is looked at.
        if (i + 1 >= argc) return usage();
        if (a == "--runs") runs = std::atoi(argv[++i]);
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--max-ms") maxMs = std::atoi(argv[++i]);
        else if (a == "--dir") dir = argv[++i];
        else return usage();
    }
    if (runs < 1 || maxMs < 1) return usage();
    if (dir.empty()) {
        // A writable array, because mkdtemp puts the new name in place of the X's.
        char tmpl[] = "/tmp/mfkilltest-XXXXXX";
        if (!::mkdtemp(tmpl)) return 1;
        dir = tmpl;
        ownDir = true;
    }
    const std::string root = dir + "/root", config = dir + "/config";
    // Files of an earlier run in a --dir folder would hold generations that this run doesn't
    // expect. Just these two subfolders are cleared.
    stdfs::remove_all(root);
    stdfs::remove_all(config);
    stdfs::create_directories(root);
    stdfs::create_directories(config);
    // The current directory and the config folder are set before the first fork, so each child
    // inherits both and saves where the parent looks.
    if (!platform::fs::SetCurrentDirectory(root)) return 1;
    st::SetConfigDir(config);
    if (!CreateDiver(kDiver, 0, 1)) {
        std::fprintf(stderr, "mfkilltest: cannot create the diver\n");
        return 1;
    }
    SelectDiver(kDiver);
    std::printf("mfkilltest: %d runs, seed %u, kills within %d ms, files in %s\n", runs, seed, maxMs, dir.c_str());

    std::mt19937 rng(seed);
    // The version found in each file after the latest checked run. It is empty until a first
    // version is found.
    std::array<std::optional<uint32_t>, kKinds> onDisk{};
    std::array<int, kKinds> killedDuring{};
    std::array<int, kKinds> newVersionSeen{};
    int failures = 0, killedBetween = 0;
    uint32_t nextGen = 1;
    auto started = std::chrono::steady_clock::now();
    for (int run = 1; run <= runs; ++run) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        // Emptied before the fork, so the child doesn't get a copy of text not yet printed.
        std::fflush(stdout);
        pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            ::close(fds[0]);
            // Never returns, so the child can't go on into the parent's checks.
            saveForever(fds[1], nextGen);
        }
        ::close(fds[1]);
        // In microseconds: the default of 60 ms gives a delay from 0 to 60000. A delay near 0 may
        // kill the child before its first report.
        std::uniform_int_distribution<int> delay(0, maxMs * 1000);
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::string said;
        char buf[4096];
        // Ends because both write ends are closed by now: the parent's by the close after the
        // fork, the child's by its death. The reports it had written stay in the pipe until they
        // are read here.
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
        ::close(fds[0]);
        // Any end but the kill means that a save or a report failed in the child. The status is
        // the raw one from waitpid, so on Linux exit code 4 shows as 1024.
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            std::printf("run %d: the saving process ended by itself (status %d)\n", run, status);
            ++failures;
            continue;
        }

        // What each file may hold now: the last version saved whole, and the one being saved.
        std::array<std::optional<uint32_t>, kKinds> done = onDisk, begun{};
        // Starts at nextGen so that a child killed before its first report still uses up its
        // generation, and the next one starts higher.
        uint32_t lastGen = nextGen;
        size_t pos = 0;
        while (pos < said.size()) {
            size_t nl = said.find('\n', pos);
            if (nl == std::string::npos) break; // a line cut by the kill
            char what[8] = {};
            int kind = 0;
            unsigned gen = 0;
            if (std::sscanf(said.c_str() + pos, "%7s %d %u", what, &kind, &gen) == 3 && kind >= 0 && kind < kKinds) {
                if (std::strcmp(what, "begin") == 0) {
                    // Stays set when the kill comes before "end" arrives. With 7 saved and 8
                    // begun, the file may hold 7 or 8, because the save may have finished just
                    // before its report.
                    begun[kind] = gen;
                } else {
                    done[kind] = gen;
                    begun[kind].reset();
                }
                lastGen = std::max(lastGen, gen);
            }
            pos = nl + 1;
        }
        int busy = -1;
        // The child saves one file at a time, so no more than one kind can be left begun.
        for (int k = 0; k < kKinds; ++k)
            if (begun[k]) busy = k;
        if (busy >= 0) ++killedDuring[busy];
        else ++killedBetween;

        for (int k = 0; k < kKinds; ++k) {
            std::set<uint32_t> allowed;
            if (done[k]) allowed.insert(*done[k]);
            if (begun[k]) allowed.insert(*begun[k]);
            std::string why;
            std::optional<uint32_t> got;
            switch (k) {
            case kSettings: got = readSettings(config, why); break;
            case kControls: got = readControls(allowed, why); break;
            case kRecords: got = readRecords(why); break;
            case kSavedGame: got = readSavedGame(why); break;
            }
            // A version found must be one of the allowed ones. Finding nothing is right only while
            // no save of this kind has finished: with done empty and 1 begun, a missing file
            // passes, but with 1 done it fails.
            bool ok = why.empty() && (got ? allowed.count(*got) == 1 : allowed.empty() || !done[k]);
            if (!ok) {
                ++failures;
                std::printf("run %d: %s: %s (holds %s; may hold", run, kKindNames[k], why.empty() ? "wrong version" : why.c_str(),
                            got ? std::to_string(*got).c_str() : "nothing");
                for (uint32_t g : allowed) std::printf(" %u", g);
                std::printf(")\n");
            }
            // Counts the kills that came after the new file was in place but before its "end" was
            // read.
            if (got && begun[k] && *got == *begun[k]) ++newVersionSeen[k];
            // What was found becomes the base for the next run. If 8 was there after a cut save, a
            // later return to 7 counts as a failure.
            onDisk[k] = got;
        }
        nextGen = lastGen + 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Stale temporary files that the killed writes left behind.
    int stale = 0;
    // Searches the whole folder, both root and config. Such files are counted for the report and
    // don't make the test fail.
    for (const auto& e : stdfs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().find(".tmp-") != std::string::npos) ++stale;

    std::printf("killed while saving:");
    for (int k = 0; k < kKinds; ++k) std::printf(" %s %d", kKindNames[k], killedDuring[k]);
    std::printf(", between saves %d\n", killedBetween);
    std::printf("the version being saved was already in place:");
    for (int k = 0; k < kKinds; ++k) std::printf(" %s %d", kKindNames[k], newVersionSeen[k]);
    std::printf("\n%u versions saved in all, %d stale temporary files left, %.1f s\n", nextGen - 1, stale, seconds);
    std::printf("%d passed, %d failed\n", runs * kKinds - failures, failures);
    // A folder named with --dir is kept even after success, as it belongs to the caller.
    if (failures == 0 && ownDir) {
        // The process stands inside the folder that is about to be removed, so it steps out first.
        platform::fs::SetCurrentDirectory("/");
        stdfs::remove_all(dir);
    } else {
        std::printf("the files are kept in %s\n", dir.c_str());
    }
    return failures == 0 ? 0 : 1;
}
