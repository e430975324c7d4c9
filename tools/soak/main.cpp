// mfsoak: the two halves of the long soak run (`make soak`, tests/soak/soak.sh).
//
//   mfsoak script --root DIR --seed S --frames N --out FILE
//       plays the game in this process from a fresh game root DIR for N frames, choosing what a
//       restless player would do from a random stream seeded with S: it leaves the menus, loads
//       the gun, hunts the location's target fish (turns to them, fires when one is in the
//       crosshair, swims to a speared fish until it is landed), surfaces to reload, and between
//       times pauses, wanders, calls lures, swaps views, takes screenshots, opens the handbook
//       and quits dives and the pier early. Every key it presses goes into FILE as an input
//       script, so the built program replays the same game headless. It prints what it did.
//
//   mfsoak check --root DIR
//       reads back every file the game wrote in DIR with the game's own readers: game.rec, the
//       settings store, marrowfin.conf, each diver's saved games and controls.bin, and the
//       screenshots. It prints what it read; exit code 1 when any file is damaged or a reader
//       set a damaged file aside.
#include "app/AppMarrowfin.h"
#include "app/CommandLine.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "app/Preferences.h"
#include "device/ActionTable.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "files/saved/Controls.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "files/saved/SavedGame.h"
#include "platform/Backend.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Png.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/window/Window.h"
#include "menu/CtrlBase.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/screens/DlgGameList.h"
#include "play/Diver.h"
#include "scene/Math3D.h"
#include "scene/RenderEngine.h"
#include "soak/lib/Aim.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

enum : int {
    DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_R = 0x13,
    DIK_P = 0x19, DIK_RETURN = 0x1C, DIK_A = 0x1E, DIK_F = 0x21, DIK_Z = 0x2C, DIK_F1 = 0x3B, DIK_F4 = 0x3E,
    DIK_NUMPAD8 = 0x48, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD6 = 0x4D, DIK_NUMPAD2 = 0x50, DIK_F11 = 0x57,
    DIK_UP = 0xC8, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0,
};

// The dive's steering and firing keys, let go whenever the pilot changes its mind.
constexpr int kDiveKeys[] = {DIK_F, DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z,
                             DIK_NUMPAD8, DIK_NUMPAD2, DIK_NUMPAD4, DIK_NUMPAD6};

// What the pilot did, as it saw it in the game.
struct Tally {
    int dives = 0, landed = 0, shots = 0, pauses = 0, handbooks = 0, quitDives = 0, quitPiers = 0, blackouts = 0,
        fired = 0, menus = 0, screens = 0, choices = 0, saves = 0, loads = 0, names = 0, escapes = 0;
};

class Pilot {
public:
    Pilot(uint32_t seed, std::ostream& script) : m_rng(seed), m_script(script) {}

    bool Start() {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        m_keys = std::make_unique<soak::KeyScript>(*m_backend, m_script);
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        CommandLineOptions options;
        options.headless = true;
        m_app = std::make_unique<CAppMarrowfin>(options);
        if (!m_app->InitInstance()) return false;
        CMainFrame::GetFrame()->m_bActive = 1;
        return true;
    }

    void Stop() {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        if (GlobalPtr<CGameMusic>::Exists()) delete GlobalPtr<CGameMusic>::Get();
        if (GlobalPtr<CGameRecords>::Exists()) delete GlobalPtr<CGameRecords>::Get();
        if (GlobalPtr<CMgrFile>::Exists()) delete GlobalPtr<CMgrFile>::Get();
        platform::SetBackend(nullptr);
    }

    // Plays until `frames` pictures were presented or the game ended.
    void Run(uint64_t frames) {
        uint64_t decided = ~uint64_t(0);
        while (m_backend->FramesPresented() < frames && g_nSectionState != SECTION_FINISHED) {
            // One decision a presented frame, so the pilot's waits are counted in frames.
            if (m_backend->FramesPresented() != decided) {
                decided = m_backend->FramesPresented();
                Decide();
            }
            Tick();
        }
    }

    uint64_t Frames() const { return m_backend->FramesPresented(); }
    const Tally& Counts() const { return m_tally; }

private:
    // ---- input ----
    void Key(int dik, bool down) { m_keys->Key(dik, down); }
    // Down now, up on the next frame.
    void Tap(int dik) {
        Key(dik, true);
        m_tapped.emplace_back(dik, m_backend->FramesPresented());
    }
    void ReleaseAll() {
        for (int k = 0; k < 256; ++k) Key(k, false);
    }
    void Note(const std::string& what) { m_script << "# " << m_backend->FramesPresented() << " " << what << "\n"; }

    void Tick() {
        std::vector<platform::Event> events;
        m_backend->PumpEvents(events);
        ::DispatchPendingMessages();
        m_app->OnIdle(0);
        const uint64_t now = m_backend->FramesPresented();
        std::erase_if(m_tapped, [&](const std::pair<int, uint64_t>& t) {
            if (t.second == now) return false;
            Key(t.first, false);
            return true;
        });
    }

    int Roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    float Steer(const D3DVECTOR& at) { return m_keys->Steer(at); }

    // ---- choices ----
    enum class Mode { Hunt, Pause, Wander, Camera };

    void Decide() {
        const int section = g_nSectionState;
        if (section != m_lastSection) {
            ReleaseAll();
            m_inSection = 0;
            m_wait = Roll(10, 80);
            m_mode = Mode::Hunt;
            if (section == SECTION_DIVE) {
                m_blackouts = g_nBlackouts;
                m_sinceReload = 0;
                if (m_lastSection != SECTION_DIVE) ++m_tally.dives, Note("dive");
            } else if (section == SECTION_MENU) {
                ++m_tally.menus;
                Note("menu");
            } else if (section == SECTION_PIER) {
                Note("pier");
            } else {
                Note("section " + std::to_string(section));
            }
            m_lastSection = section;
        }
        ++m_inSection;
        for (int i = 0; i < 3; ++i) {
            if (g_nCatch[i] < 0 && m_catch[i] >= 0) ++m_tally.landed, Note("landed");
            m_catch[i] = g_nCatch[i];
        }
        switch (section) {
        case SECTION_MENU: Menu(); break;
        case SECTION_PIER: Pier(); break;
        case SECTION_DIVE: Dive(); break;
        default: break;
        }
    }

    // Menus: the pilot picks one of the screen's controls (by how a player would weigh its
    // label), moves the focus to it with Tab and presses Enter; an empty name field is typed
    // into first; a list gets an item chosen, a combo a new choice. A screen that stays up too
    // long is left with Escape.
    void Menu() {
        if (!GlobalPtr<CMenuGlobal>::Exists()) {
            if (--m_wait <= 0) Tap(DIK_RETURN), m_wait = Roll(60, 200);
            return;
        }
        CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
        // A screen is known by its creation number: a new one may lie where the last one was.
        CWnd* dialog = menu->GetCurrentDialog();
        const uint64_t created = dialog ? dialog->GetCreationNumber() : 0;
        if (created != m_dialogCreated) {
            m_dialogCreated = created;
            m_dialog = dialog;
            m_inDialog = 0;
            m_target = nullptr;
            m_typed = 0;
            m_queue.clear();
            m_wait = Roll(8, 40);
            ++m_tally.screens;
        }
        if (++m_inDialog > 900) {
            m_inDialog = 0;
            m_target = nullptr;
            m_queue.clear();
            Tap(DIK_ESCAPE);
            ++m_tally.escapes;
            Note("escape");
            return;
        }
        if (--m_wait > 0) return;
        if (!m_queue.empty()) {
            Tap(m_queue.front());
            m_queue.pop_front();
            m_wait = 3;
            return;
        }

        std::vector<CCtrlBase*> controls;
        std::string texts;
        for (const auto& member : menu->GetWindowList()) {
            CCtrlBase* c = member.pCtrl;
            if (!c) continue;
            texts += Label(c) + "|";
            if (c->TakesFocus() && c->IsWindowVisible() && c->IsWindowEnabled()) controls.push_back(c);
        }
        for (CCtrlBase* c : controls) {
            auto* edit = dynamic_cast<CCtrlEdit*>(c);
            std::string text;
            if (edit) edit->GetWindowText(text);
            if (edit && text.size() < 5 && m_typed < 10) {
                // Letters only, so every name is a valid file name too.
                static constexpr int kLetters[] = {0x1F, 0x18, 0x1E, 0x25, 0x12, 0x14, 0x16, 0x31, 0x17, 0x26};
                Tap(kLetters[Roll(0, 9)]);
                if (text.size() == 4) ++m_tally.names;
                ++m_typed;
                m_wait = 2;
                return;
            }
        }
        if (!m_target) {
            std::vector<double> weights;
            for (CCtrlBase* c : controls) weights.push_back(Weight(c, texts));
            double sum = 0;
            for (double w : weights) sum += w;
            if (sum <= 0) {
                // Nothing to choose (a clip, a picture): Enter goes on.
                Tap(DIK_RETURN);
                m_wait = Roll(30, 120);
                return;
            }
            std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
            m_target = controls[pick(m_rng)];
            m_targetCreated = m_target->GetCreationNumber();
            m_tabs = 0;
        }
        if (!::IsWindow(m_target) || m_target->GetCreationNumber() != m_targetCreated) {
            m_target = nullptr;
            return;
        }
        if (menu->GetFocusWindow() != m_target && m_tabs < 40) {
            Tap(DIK_TAB);
            ++m_tabs;
            m_wait = 1;
            return;
        }
        CCtrlBase* chosen = m_target;
        m_target = nullptr;
        m_wait = Roll(20, 90);
        ++m_tally.choices;
        if (dynamic_cast<CCtrlListBox*>(chosen)) {
            Tap(Chance(0.7) ? DIK_DOWN : DIK_UP);
            return;
        }
        if (dynamic_cast<CCtrlCombo*>(chosen)) {
            Tap(DIK_RETURN);
            m_queue = {Chance(0.6) ? DIK_DOWN : DIK_UP, DIK_RETURN};
            return;
        }
        if (dynamic_cast<CCtrlSlider*>(chosen)) {
            Tap(Chance(0.5) ? DIK_LEFT : DIK_RIGHT);
            return;
        }
        const std::string label = Label(chosen);
        if (auto* list = dynamic_cast<CDlgGameList*>(m_dialog); list && (label == "ok" || label == "done")) {
            ++(list->m_bSave ? m_tally.saves : m_tally.loads);
            Note(list->m_bSave ? "save" : "load");
        }
        Note("choose " + label);
        Tap(DIK_RETURN);
    }

    // A control's label, without "&" and in lower case.
    static std::string Label(CCtrlBase* c) {
        std::string text, out;
        c->GetWindowText(text);
        for (char ch : text)
            if (ch != '&') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    }

    // How likely a player is to choose a control: play, dive, save and load often; look at the
    // other screens now and then; never quit, delete, clear or reset (the soak must go on, and
    // what it wrote must stay).
    static double Weight(CCtrlBase* c, const std::string& screen) {
        if (dynamic_cast<CCtrlListBox*>(c)) return 2;
        if (dynamic_cast<CCtrlCombo*>(c)) return 1;
        if (dynamic_cast<CCtrlSlider*>(c)) return 0.3;
        if (dynamic_cast<CCtrlEdit*>(c)) return 0;
        const std::string l = Label(c);
        struct Row { const char* label; double weight; };
        static constexpr Row kRows[] = {
            {"play", 6}, {"single dive", 5}, {"continue/start campaign", 4}, {"new campaign", 1},
            {"load game", 3.5}, {"select location", 1}, {"select diver", 0.4}, {"new diver", 0.3},
            {"ok", 3}, {"done", 3}, {"no", 2}, {"cancel", 0.7}, {"back", 1.5}, {"main", 1.5},
            {"main menu", 1.5}, {"menu", 1.5}, {"back to dive", 1.5}, {"pier", 4}, {"options", 0.4},
            {"control options", 0.6}, {"high scores", 0.4}, {"diver handbook", 0.4},
            {"world records", 0.3}, {"single dives", 0.3}, {"campaign dives", 0.3}, {"<", 1}, {">", 1},
            {"quit", 0}, {"delete", 0}, {"delete diver", 0}, {"clear all", 0}, {"reset", 0},
            {"credits", 0}, {"play intro", 0},
        };
        // Yes saves after a campaign dive; elsewhere it quits or deletes.
        if (l == "yes") return screen.find("save game?") != std::string::npos ? 4 : 0;
        for (const Row& row : kRows)
            if (l == row.label) return row.weight;
        return 0.3;
    }

    // The pier weighs the catch; now and then the player skips it.
    void Pier() {
        if (m_inSection == 1) m_skipPier = Chance(0.3) ? Roll(20, 120) : -1;
        if (m_skipPier > 0 && m_inSection == m_skipPier) {
            Tap(DIK_Q);
            ++m_tally.quitPiers;
            Note("quit pier");
        }
    }

    void Dive() {
        if (!GlobalPtr<CDiver>::Exists() || !GlobalPtr<CLevel>::Exists() || !GlobalPtr<CCamera>::Exists()) {
            ReleaseAll();
            return;
        }
        CDiver* diver = GlobalPtr<CDiver>::Get();
        // A blackout starts the dive again with a new diver (which may lie where the old one
        // was, so it is counted by the game's blackouts, not told by its address).
        if (g_nBlackouts != m_blackouts) {
            m_blackouts = g_nBlackouts;
            ++m_tally.blackouts, Note("diver again");
            m_sinceReload = 0;
        }
        // A dive that goes on and on is ended.
        if (m_inSection == 6000 || (m_inSection > 600 && Chance(1.0 / 20000))) {
            ReleaseAll();
            Tap(DIK_Q);
            ++m_tally.quitDives;
            Note("quit dive");
            return;
        }
        if (m_mode == Mode::Pause) {
            if (--m_wait <= 0) Tap(DIK_P), m_mode = Mode::Hunt;
            return;
        }
        if (m_mode == Mode::Wander) {
            if (--m_wait <= 0) ReleaseAll(), m_mode = Mode::Hunt;
            else if (m_wait % 25 == 0)
                for (int k : {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z}) Key(k, Chance(0.35));
            return;
        }
        if (m_mode == Mode::Camera) {
            if (--m_wait <= 0) {
                ReleaseAll();
                if (g_nViewMode != 2) Tap(DIK_TAB);
                m_mode = Mode::Hunt;
            } else if (m_wait % 20 == 0) {
                for (int k : {DIK_NUMPAD8, DIK_NUMPAD2, DIK_NUMPAD4, DIK_NUMPAD6, DIK_LEFT, DIK_UP}) Key(k, Chance(0.4));
            }
            return;
        }

        // Hunting, with interludes while no fish is on the spear.
        CGameFish* speared = diver->GetSpearedFish();
        if (!speared && m_inSection > 30 && Chance(1.0 / 300)) {
            ReleaseAll();
            switch (Roll(0, 9)) {
            case 0: case 1: Tap(DIK_P), m_mode = Mode::Pause, m_wait = Roll(10, 150), ++m_tally.pauses; break;
            case 2: case 3: m_mode = Mode::Wander, m_wait = Roll(40, 300); break;
            case 4: Tap(DIK_1 + Roll(0, 2)); break;
            case 5: if (g_nViewMode == 2) Tap(DIK_TAB); m_mode = Mode::Camera, m_wait = Roll(40, 200); break;
            case 6: if (m_tally.shots < 8) Tap(DIK_F11), ++m_tally.shots; break;
            case 7: if (Chance(0.3)) Tap(DIK_F1), ++m_tally.handbooks, Note("handbook"); break;
            default: break;
            }
            return;
        }
        ++m_sinceReload;
        if (speared) {
            Key(DIK_F, false);
            const float off = Steer(speared->GetPosition());
            Key(DIK_UP, off < 0.6f);
        } else if (diver->IsSpearLoaded()) {
            if (g_nViewMode != 2) {
                if (m_sinceReload % 20 == 0) Tap(DIK_TAB);
                return;
            }
            CGameFish* fish = soak::NearestTargetFish(diver->GetPosition());
            if (!fish) {
                Key(DIK_UP, true);
                return;
            }
            const float off = Steer(fish->GetPosition());
            const float d = std::sqrt(SquareMagnitude(fish->GetPosition() - diver->GetPosition()));
            Key(DIK_UP, off < 0.5f && d > 12);
            auto* aimed = dynamic_cast<CGameFish*>(diver->TargetUnderCrosshair());
            const bool fire = aimed && soak::IsTargetFish(aimed) && d < 30 && !m_keys->IsDown(DIK_F);
            if (fire) ++m_tally.fired;
            Key(DIK_F, fire);
        } else {
            // No spear: up to the surface and reload there.
            Key(DIK_F, false);
            const D3DVECTOR at = diver->GetPosition();
            if (at.y > -1.5f) {
                Key(DIK_UP, false);
                Key(DIK_A, false);
                Key(DIK_Z, false);
                if (m_sinceReload % 30 == 0) Tap(DIK_R);
            } else {
                D3DVECTOR above = at;
                above.y = 0;
                above.z += 3;
                Steer(above);
                Key(DIK_UP, true);
            }
        }
    }

    std::mt19937 m_rng;
    std::ostream& m_script;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
    std::unique_ptr<soak::KeyScript> m_keys;
    std::vector<std::pair<int, uint64_t>> m_tapped; // keys tapped and the frame they went down
    Tally m_tally;
    int m_lastSection = -1, m_inSection = 0, m_wait = 0, m_skipPier = -1, m_sinceReload = 0;
    int32_t m_catch[3] = {};
    int32_t m_blackouts = 0;
    Mode m_mode = Mode::Hunt;
    CWnd* m_dialog = nullptr;
    uint64_t m_dialogCreated = 0;
    CCtrlBase* m_target = nullptr;
    uint64_t m_targetCreated = 0;
    int m_inDialog = 0, m_typed = 0, m_tabs = 0;
    std::deque<int> m_queue;
};

int script(const std::string& root, uint32_t seed, uint64_t frames, const std::string& out) {
    if (::chdir(root.c_str()) != 0) {
        std::fprintf(stderr, "mfsoak: cannot use %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    ::setenv("MARROWFIN_NOSOUND", "1", 1);
    platform::settings::SetConfigDir(platform::fs::GetCurrentDirectory());
    std::ostringstream keys;
    keys << "# soak input: seed " << seed << ", " << frames << " frames\n";
    Pilot pilot(seed, keys);
    if (!pilot.Start()) {
        std::fprintf(stderr, "mfsoak: the game did not start\n");
        return 1;
    }
    pilot.Run(frames);
    const uint64_t played = pilot.Frames();
    const Tally t = pilot.Counts();
    pilot.Stop();
    std::ofstream file(out);
    file << keys.str();
    if (!file.flush()) {
        std::fprintf(stderr, "mfsoak: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("script: %llu frames, %d dives, %d fish landed, %d shots fired, %d blackouts, %d pauses, "
                "%d screenshots, %d handbooks, %d dives and %d piers quit early, %d menus, %d screens, "
                "%d menu choices, %d names typed, %d save and %d load confirmations, %d escapes\n",
                static_cast<unsigned long long>(played), t.dives, t.landed, t.fired, t.blackouts, t.pauses, t.shots,
                t.handbooks, t.quitDives, t.quitPiers, t.menus, t.screens, t.choices, t.names, t.saves, t.loads,
                t.escapes);
    return played >= frames ? 0 : 1;
}

// ---- reading back ----

struct Checker {
    int read = 0, bad = 0;
    void Fail(const std::string& path, const std::string& why) {
        std::printf("BAD  %s: %s\n", path.c_str(), why.c_str());
        ++bad;
    }
    void Good(const std::string& path, const std::string& what) {
        std::printf("ok   %s: %s\n", path.c_str(), what.c_str());
        ++read;
    }
    bool Bytes(const std::string& path, std::string& bytes) {
        int err = 0;
        if (platform::fs::ReadWholeFile(path, bytes, size_t(64) << 20, &err)) return true;
        Fail(path, std::string("cannot be read: ") + std::strerror(err));
        return false;
    }

    void Records(const std::string& path) {
        std::string bytes;
        if (!Bytes(path, bytes)) return;
        recordTables tables;
        if (CGameRecords::Parse(bytes, tables) != CGameRecords::ParseResult::Whole) return Fail(path, "not whole");
        int entries[3] = {};
        for (int t = 0; t < 3; ++t)
            for (const recordEntry& e : tables[t]) entries[t] += !e.IsEmpty();
        Good(path, "records: " + std::to_string(entries[0]) + " world, " + std::to_string(entries[1]) +
                       " campaign, " + std::to_string(entries[2]) + " single dive");
    }
    void Store(const std::string& path) {
        std::string text, reason;
        if (!Bytes(path, text)) return;
        platform::settings::Data data;
        if (!platform::settings::Parse(text, data, reason)) return Fail(path, reason);
        Good(path, "settings store: " + std::to_string(data.size()) + " keys");
    }
    void Preferences(const std::string& path) {
        std::vector<std::string> warnings;
        bool created = false;
        LoadPreferences(path, warnings, created);
        if (created) return Fail(path, "missing");
        if (!warnings.empty()) return Fail(path, warnings.front());
        Good(path, "settings file");
    }
    void Game(const std::string& path) {
        std::string bytes;
        if (!Bytes(path, bytes)) return;
        savedGame game;
        if (!ParseSavedGame(bytes, game)) return Fail(path, "not a whole saved game");
        Good(path, "saved game");
    }
    void Controls(const std::string& path) {
        std::string bytes;
        if (!Bytes(path, bytes)) return;
        actionDef table[kActionTableRows];
        if (!ParseControls(bytes, table)) return Fail(path, "not whole control settings");
        Good(path, "control settings");
    }
    void Bitmap(const std::string& path) {
        platform::Image565 image;
        std::string error;
        if (!platform::bmp::ReadFile(path, image, error)) return Fail(path, error);
        Good(path, std::to_string(image.width) + "x" + std::to_string(image.height) + " bitmap");
    }
    void Png(const std::string& path) {
        platform::RgbImage image;
        std::string error;
        if (!platform::ReadPng(path, image, error)) return Fail(path, error);
        Good(path, std::to_string(image.width) + "x" + std::to_string(image.height) + " PNG");
    }
};

int check(const std::string& root) {
    if (::chdir(root.c_str()) != 0) {
        std::fprintf(stderr, "mfsoak: cannot use %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    Checker c;
    int games = 0, controls = 0, shots = 0;
    // The records are written whenever the game ends; the settings store once a diver was
    // stored, the settings file by the program (not by a game played in another process).
    if (!stdfs::exists("game.rec")) c.Fail("game.rec", "missing");
    if (stdfs::exists("game.rec")) c.Records("game.rec");
    if (stdfs::exists("settings.conf")) c.Store("settings.conf");
    if (stdfs::exists("marrowfin.conf")) c.Preferences("marrowfin.conf");
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string path = it->path().lexically_relative(".").string();
        const std::string name = it->path().filename().string();
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find(".bad") != std::string::npos) {
            c.Fail(path, "the game set a damaged file aside");
        } else if (path.rfind("save/", 0) == 0 && lower.ends_with(".mfn")) {
            c.Game(path), ++games;
        } else if (path.rfind("save/", 0) == 0 && lower == "controls.bin") {
            c.Controls(path), ++controls;
        } else if (lower.rfind("mfn screen shot", 0) == 0 || path.rfind("screenshots/", 0) == 0) {
            if (lower.ends_with(".bmp")) c.Bitmap(path), ++shots;
            else if (lower.ends_with(".png")) c.Png(path), ++shots;
        }
    }
    if (ec) c.Fail(root, ec.message());
    std::printf("check: %d files read, %d damaged (%d saved games, %d control settings, %d screenshots)\n",
                c.read, c.bad, games, controls, shots);
    return c.bad == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: mfsoak script --root DIR --seed S --frames N --out FILE\n"
                         "       mfsoak check --root DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::string root, out;
    unsigned long long seed = 1, frames = 30000;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--root") root = value;
        else if (arg == "--out") out = value;
        else if (arg == "--seed") seed = std::strtoull(value, &end, 10);
        else if (arg == "--frames") frames = std::strtoull(value, &end, 10);
        else return usage();
        if (end && (*end || end == value)) return usage();
    }
    if (root.empty()) return usage();
    if (command == "script" && !out.empty()) {
        if (out[0] != '/') out = platform::fs::GetCurrentDirectory() + "/" + out;
        return script(root, static_cast<uint32_t>(seed), frames, out);
    }
    if (command == "check") return check(root);
    return usage();
}
