// mfsoak: the parts of the long soak run (`make soak`, tests/soak/soak.sh).
//
//   mfsoak script --root DIR --seed S --frames N --out FILE
//       plays the game in this process from a fresh game root DIR for N frames, choosing what a
//       restless player would do from a random stream seeded with S: it leaves the menus, loads
//       the gun, hunts the location's target fish (turns to them, fires when one is in the
//       crosshair, swims to a speared fish until it is landed), surfaces to reload, and between
//       times pauses, wanders, calls lures, swaps views, takes screenshots, opens the handbook
//       and quits dives and the pier early, and now and then binds a spare key on the key-binding
//       screen. Every key it presses goes into FILE as an input script, so the built program
//       replays the same game headless. It prints what it did, and a "memory:" line at each
//       like moment (the main menu, a dive's 300th frame). MFSOAK_LEAK_KIB=N makes every dive
//       keep N KiB more, to try the memory check by hand.
//
//   mfsoak check --root DIR
//       reads back every file the game wrote in DIR with the game's own readers: game.rec, the
//       settings store, marrowfin.conf, each diver's saved games and controls.bin, and the
//       screenshots. It prints what it read; exit code 1 when any file is damaged or a reader
//       set a damaged file aside.
//
//   mfsoak memory --samples FILE [--rss 1]
//       reads the "memory:" lines of a pilot's output and checks that the heap in use (with
//       --rss 1 resident memory too) stays flat from one like moment to the next; exit code 1
//       when it does not.
#include "app/AppMarrowfin.h"
#include "app/CommandLine.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "app/Preferences.h"
#include "device/ActionTable.h"
#include "device/GameMusic.h"
#include "device/TextureCache.h"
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
#include "menu/screens/DlgKeyboard.h"
#include "menu/screens/DlgLocation.h"
#include "menu/screens/DlgMainMenu.h"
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
#include <set>
#include <string>
#include <malloc.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace stdfs = std::filesystem;

enum : int {
    DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_R = 0x13,
    DIK_P = 0x19, DIK_RETURN = 0x1C, DIK_A = 0x1E, DIK_F = 0x21, DIK_Z = 0x2C, DIK_F1 = 0x3B, DIK_F4 = 0x3E,
    DIK_F5 = 0x3F, DIK_F6 = 0x40, DIK_F7 = 0x41,
    DIK_NUMPAD8 = 0x48, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD6 = 0x4D, DIK_NUMPAD2 = 0x50, DIK_F11 = 0x57,
    DIK_UP = 0xC8, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0,
};

// The dive's steering and firing keys, let go whenever the pilot changes its mind.
constexpr int kDiveKeys[] = {DIK_F, DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z,
                             DIK_NUMPAD8, DIK_NUMPAD2, DIK_NUMPAD4, DIK_NUMPAD6};

// What the pilot did, as it saw it in the game.
struct Tally {
    int dives = 0, landed = 0, shots = 0, pauses = 0, handbooks = 0, quitDives = 0, quitPiers = 0, blackouts = 0,
        fired = 0, menus = 0, screens = 0, choices = 0, saves = 0, loads = 0, names = 0, escapes = 0, bindings = 0, piers = 0;
};

// The process's memory at one moment: resident, the heap in use (the allocator's own count) and
// the texels the texture cache holds, in KiB.
struct Memory {
    long resident = 0, heap = 0, texels = 0;
};

Memory MemoryNow() {
    Memory m;
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &m.resident) != 2) m.resident = 0;
        std::fclose(f);
    }
    m.resident *= ::sysconf(_SC_PAGESIZE) / 1024;
#if defined(__SANITIZE_ADDRESS__)
    m.heap = static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    m.heap = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
    m.texels = static_cast<long>(texturecache::TexelBytes() / 1024);
    return m;
}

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
                // Back to a paused dive is no new dive: its level was there in the menus.
                if (m_lastSection != SECTION_DIVE && !m_levelHeld) {
                    ++m_tally.dives, Note("dive");
                    m_diveFrames = 0;
                    m_dived.insert(static_cast<int>(g_nLocation));
                    // The first dives tour the locations, briefly; then dives run long.
                    m_diveLimit = m_dived.size() < 6 ? Roll(400, 800) : Roll(1500, 4500);
                    LeakForTest();
                }
            } else if (section == SECTION_MENU) {
                ++m_tally.menus;
                Note("menu");
            } else if (section == SECTION_PIER) {
                ++m_tally.piers;
                Note("pier");
            } else {
                Note("section " + std::to_string(section));
            }
            m_lastSection = section;
        }
        ++m_inSection;
        m_levelHeld = GlobalPtr<CLevel>::Exists();
        if (section == SECTION_DIVE && ++m_diveFrames == kSampleAfter) Sample("dive");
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
            m_bindRow = -1;
            m_bound = false;
            ++m_tally.screens;
        }
        if (++m_inDialog == 5 && dynamic_cast<CDlgMainMenu*>(dialog)) Sample(m_levelHeld ? "paused" : "menu");
        if (m_inDialog > 900) {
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
        auto* keys = dynamic_cast<CDlgKeyboard*>(dialog);
        if (keys && m_bindRow >= 0) {
            Bind(keys);
            return;
        }

        std::vector<CCtrlBase*> controls;
        std::string texts;
        for (const auto& member : menu->GetWindowList()) {
            CCtrlBase* c = member.pCtrl;
            if (!c) continue;
            texts += Label(c) + "|";
            // Only the top screen's own controls: the screen below may still show its buttons.
            if (c->TakesFocus() && c->IsWindowVisible() && c->IsWindowEnabled() && c->GetParent() == dialog)
                controls.push_back(c);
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
        if (!m_target && keys) {
            m_target = KeyboardTarget(keys);
            if (m_target) m_targetCreated = m_target->GetCreationNumber();
        }
        if (!m_target) {
            std::vector<double> weights;
            for (CCtrlBase* c : controls) {
                weights.push_back(Weight(c, texts));
                // The pilot first tours the locations by single dives (a dive at each sizes what
                // the memory check counts as the warm-up); one not dived at yet stays the likelier
                // choice.
                const bool touring = m_dived.size() < 6;
                if (const int place = LocationOf(dialog, c); place >= 0)
                    weights.back() = m_dived.count(place) ? 1 : 20;
                else if (touring && dynamic_cast<CDlgLocation*>(dialog))
                    weights.back() = 0.1;
                else if (touring && Label(c) == "single dive")
                    weights.back() = 30;
            }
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
            m_wait = 2; // the Tab goes up before the next key goes down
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
        if (keys && chosen != keys->GetControl(IDOK)) {
            m_bindRow = chosen->GetDlgCtrlID() - CDlgKeyboard::kFirstRadio;
            Tap(DIK_RETURN);
            m_wait = 3;
            return;
        }
        const std::string label = Label(chosen);
        if (LocationOf(dialog, chosen) >= 0) m_queue = {DIK_RETURN}; // Enter checks it, a second dives there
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
            {"main menu", 1.5}, {"menu", 1.5}, {"back to dive", 1.5}, {"pier", 4}, {"options", 2},
            {"control options", 8}, {"high scores", 0.4}, {"diver handbook", 0.4},
            {"world records", 0.3}, {"single dives", 0.3}, {"campaign dives", 0.3}, {"<", 1}, {">", 1},
            {"quit", 0}, {"delete", 0}, {"delete diver", 0}, {"clear all", 0}, {"reset", 0},
            {"credits", 0}, {"play intro", 0},
        };
        // Yes saves after a campaign dive; elsewhere it quits or deletes.
        if (l == "yes") return screen.find("save game?") != std::string::npos ? 4 : 0;
        for (const Row& row : kRows)
            if (l == row.label) return row.weight;
        return kOtherWeight;
    }

    // The location a control of the location screen stands for, or -1.
    static int LocationOf(CWnd* dialog, CCtrlBase* c) {
        const int place = c->GetDlgCtrlID() - CDlgLocation::kFirstRadio;
        return dynamic_cast<CDlgLocation*>(dialog) && place >= 0 && place < 6 ? place : -1;
    }

    // The key-binding screen: once a visit the pilot binds a key it never plays with (the
    // collection screen's) to another spare key, then leaves with "OK", which saves the bindings.
    CCtrlBase* KeyboardTarget(CDlgKeyboard* keys) {
        if (m_bound) return keys->GetControl(IDOK);
        for (int r = 0; r < g_nActionCount; ++r)
            if (g_actionTable[r].action == ACTION_COLLECTION) return keys->GetControl(CDlgKeyboard::kFirstRadio + r);
        return keys->GetControl(IDOK);
    }
    void Bind(CDlgKeyboard* keys) {
        const int row = keys->GetSelected();
        m_bindRow = -1;
        m_bound = true;
        m_wait = Roll(10, 40);
        if (row < 0 || row >= g_nActionCount) return;
        if (g_actionTable[row].action != ACTION_COLLECTION) {
            // Another row took the Enter: it gets its own key back.
            Tap(g_actionTable[row].key);
            return;
        }
        static constexpr int kSpare[] = {DIK_F4, DIK_F5, DIK_F6, DIK_F7};
        int key = g_actionTable[row].key;
        while (key == g_actionTable[row].key) key = kSpare[Roll(0, 3)];
        Tap(key);
        ++m_tally.bindings;
        Note("bind " + std::string(g_actionTable[row].label) + " to " + CDlgKeyboard::KeyName(key));
    }

    // A memory sample at a moment of one kind: the main menu a few frames after it came up, a
    // dive at its 300th frame. Printed for `mfsoak memory`.
    void Sample(const char* kind) {
        const Memory m = MemoryNow();
        int places = 0;
        for (int place : m_dived) places |= 1 << place;
        std::printf("memory: %llu %s %d %d %ld %ld %ld\n", static_cast<unsigned long long>(Frames()), kind,
                    static_cast<int>(g_nLocation), places, m.resident, m.heap, m.texels);
    }
    // MFSOAK_LEAK_KIB=N: every dive keeps N KiB more, to show that the memory check sees a leak.
    void LeakForTest() {
        static const long kib = std::getenv("MFSOAK_LEAK_KIB") ? std::atol(std::getenv("MFSOAK_LEAK_KIB")) : 0;
        if (kib <= 0) return;
        m_leaked.emplace_back(static_cast<size_t>(kib) * 1024, '\1');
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
        if (m_inSection == m_diveLimit) {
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
    int m_inDialog = 0, m_typed = 0, m_tabs = 0, m_diveLimit = 0;
    bool m_levelHeld = false; // a level exists (a dive, or the menus over a paused dive)
    int m_bindRow = -1;   // the row the pilot chose on the key-binding screen, not yet bound
    bool m_bound = false; // a key was bound on this visit of the key-binding screen
    std::deque<int> m_queue;
    std::vector<std::string> m_leaked;
    std::set<int> m_dived; // the locations dived at so far
    int m_diveFrames = 0;           // frames of the dive begun last, paused or not
    static constexpr int kSampleAfter = 300;
    static constexpr double kOtherWeight = 0.3;
};

int script(const std::string& root, uint32_t seed, uint64_t frames, const std::string& out) {
    if (::chdir(root.c_str()) != 0) {
        std::fprintf(stderr, "mfsoak: cannot use %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    ::setenv("MARROWFIN_NOSOUND", "1", 1);
    platform::settings::SetConfigDir(platform::fs::GetCurrentDirectory());
    // Straight to the file: a script kept in memory would grow all through the memory samples.
    std::ofstream keys(out);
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
    if (!keys.flush()) {
        std::fprintf(stderr, "mfsoak: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("script: %llu frames, %d dives, %d fish landed, %d shots fired, %d piers, %d blackouts, %d pauses, "
                "%d screenshots, %d handbooks, %d dives and %d piers quit early, %d menus, %d screens, "
                "%d menu choices, %d names typed, %d save and %d load confirmations, %d escapes, %d key bindings\n",
                static_cast<unsigned long long>(played), t.dives, t.landed, t.fired, t.piers, t.blackouts, t.pauses, t.shots,
                t.handbooks, t.quitDives, t.quitPiers, t.menus, t.screens, t.choices, t.names, t.saves, t.loads,
                t.escapes, t.bindings);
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

// ---- the memory check ----

// One "memory:" line of the pilot: frame, kind (menu, paused, dive), location, the locations
// dived at so far (a bit each), then resident memory, heap in use and texture-cache texels in KiB.
struct Sample {
    unsigned long long frame = 0;
    std::string kind;
    int location = 0, places = 0;
    long resident = 0, heap = 0, texels = 0;
};

// Reads the samples a pilot printed and checks that memory stays flat from one moment of a kind
// to the next: at the main menu with no dive held, at each dive's 300th frame and at the main
// menu over a paused dive (these two per location). The texture cache keeps every texture it
// loaded (bounded by the content), so its texels are taken off; what else a location's first
// dive leaves (the renderer's buffers grow to the largest scene drawn) is part of the warm-up:
// the samples count from the first minute of game time (1000 frames) and the first sample taken
// once the run had dived at every location it dives at. From then on the heap in use of each kind stays within 5% of
// the median of its samples; with `rss`, resident memory too. At least 3 main-menu samples must
// be compared.
int memory(const std::string& path, bool rss) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "mfsoak: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<Sample> samples;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("memory: ", 0) != 0) continue;
        std::istringstream fields(line.substr(8));
        Sample m;
        if (fields >> m.frame >> m.kind >> m.location >> m.places >> m.resident >> m.heap >> m.texels)
            samples.push_back(m);
    }
    const int places = samples.empty() ? 0 : samples.back().places;
    unsigned long long from = ~0ULL;
    for (const Sample& m : samples)
        if (m.places == places) from = std::min(from, std::max(m.frame, 1000ULL));
    auto warm = [&](const Sample& m) { return m.frame >= from; };
    std::printf("memory: %zu samples, compared from frame %llu (after the first minute and the first dive at each of "
                "the %d locations dived); the texture cache grew to %ld KiB\n",
                samples.size(), from == ~0ULL ? 0ULL : from, __builtin_popcount(static_cast<unsigned>(places)),
                samples.empty() ? 0L : samples.back().texels);

    struct Series {
        std::string name;
        std::vector<long> values;
    };
    std::vector<Series> series;
    int failed = 0, menus = 0;
    auto add = [&](const std::string& name, long value) {
        auto it = std::find_if(series.begin(), series.end(), [&](const Series& s) { return s.name == name; });
        if (it == series.end()) it = series.insert(series.end(), Series{name, {}});
        it->values.push_back(value);
    };
    for (const Sample& m : samples) {
        if (!warm(m)) continue;
        const std::string where = m.kind == "menu" ? "main menu" :
                                  (m.kind == "dive" ? "dive" : "paused dive") + std::string(" at location ") +
                                      std::to_string(m.location);
        menus += m.kind == "menu";
        add("heap besides the textures, " + where, m.heap - m.texels);
        if (rss) add("resident besides the textures, " + where, m.resident - m.texels);
    }
    for (Series& s : series) {
        const auto [low, high] = std::minmax_element(s.values.begin(), s.values.end());
        const long lowest = *low, highest = *high;
        std::vector<long> sorted = s.values;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                                : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
        const bool flat = lowest >= median * 0.95 && highest <= median * 1.05;
        std::printf("memory: %s (KiB): %zu samples, first %ld, median %.0f, %ld..%ld (%+.1f%%..%+.1f%%), last %ld%s\n",
                    s.name.c_str(), s.values.size(), s.values.front(), median, lowest, highest,
                    100.0 * (lowest / median - 1), 100.0 * (highest / median - 1), s.values.back(),
                    flat ? "" : ": NOT within 5% of the median");
        failed += !flat;
    }
    if (menus < 3) {
        std::printf("memory: only %d main-menu samples after the warm-up: too few to judge\n", menus);
        ++failed;
    }
    std::printf("memory: %s\n", failed ? "FAILED" : "flat");
    return failed ? 1 : 0;
}

int usage() {
    std::fprintf(stderr, "usage: mfsoak script --root DIR --seed S --frames N --out FILE\n"
                         "       mfsoak check --root DIR\n"
                         "       mfsoak memory --samples FILE [--rss 1]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::string root, out, samples;
    bool rss = false;
    unsigned long long seed = 1, frames = 30000;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--root") root = value;
        else if (arg == "--out") out = value;
        else if (arg == "--samples") samples = value;
        else if (arg == "--rss") rss = std::string(value) == "1";
        else if (arg == "--seed") seed = std::strtoull(value, &end, 10);
        else if (arg == "--frames") frames = std::strtoull(value, &end, 10);
        else return usage();
        if (end && (*end || end == value)) return usage();
    }
    if (command == "memory" && !samples.empty()) return memory(samples, rss);
    if (root.empty()) return usage();
    if (command == "script" && !out.empty()) {
        if (out[0] != '/') out = platform::fs::GetCurrentDirectory() + "/" + out;
        return script(root, static_cast<uint32_t>(seed), frames, out);
    }
    if (command == "check") return check(root);
    return usage();
}
