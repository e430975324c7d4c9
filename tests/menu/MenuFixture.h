// Shared set-up of the menu tests: a headless display with the primary chain, the 3-D
// device and the render engine (the 3-D view needs them), input, sound, a file manager on a
// game root of its own, the main frame window and the menu globals; one Frame() is one menu frame (input, DoFrame, posted messages).
#pragma once

#include "device/CacheFont.h"
#include "device/Direct3DIM.h"
#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/DirectSound.h"
#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "files/MgrFile.h"
#include "menu/DialogBitmap.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlButton.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/res/Resources.h"
#include "scene/RenderEngine.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {

// A screen of any template id.
class TestDialog : public CDialogBitmap {
public:
    TestDialog(int id, CWnd* parent) : CDialogBitmap(id, parent) {}
    ~TestDialog() override = default;
    void OnChildClosed() override { ++m_nChildClosed; }
    int m_nChildClosed = 0;
};

// A template from lines of items: class, id, text, style, x, y, w, h (dialog units).
inline platform::res::DialogTemplate MakeTemplate(int id, std::vector<platform::res::DialogItem> items) {
    platform::res::DialogTemplate t;
    t.id = id;
    t.style = 0x80000040;
    t.cx = 428;
    t.cy = 294;
    t.fontFace = "MS Sans Serif";
    t.fontPointSize = 8;
    t.items = std::move(items);
    return t;
}

inline platform::res::DialogItem Item(const char* cls, int id, const char* text, DWORD style, int x = 10,
                                      int y = 10, int w = 80, int h = 20) {
    platform::res::DialogItem i;
    i.className = cls;
    i.id = id;
    i.text = text;
    i.style = style;
    i.x = x, i.y = y, i.cx = w, i.cy = h;
    return i;
}

inline std::vector<std::string>& SoundsPlayed() {
    static std::vector<std::string> s;
    return s;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedDisplay = platform::gfx::DisplayConfig();
        m_savedResources = platform::res::Resources();
        ResetFontRegistry();
        platform::settings::SetConfigDir(m_config.str());
        std::filesystem::create_directories(m_root.path() / "data");
        m_cwd = std::make_unique<testutil::ScopedCwd>(m_root.path());
        CMgrFile::ResetPaths();
        m_files = std::make_unique<CMgrFile>();
        RegisterDataPaths(*m_files, m_root.str());
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("menu", 640, 480, false);
        m_backend->onPresent = [this](uint64_t frame, const uint16_t*, int, int) { m_nPresented = frame; };
        m_dd = std::make_unique<CDirectDraw>();
        ASSERT_EQ(m_dd->SetMode(nullptr, 640, 480, 16), DD_OK);
        m_primary = std::make_unique<CD3DSurface>();
        ASSERT_EQ(m_primary->CreatePrimary(1), 1);
        m_d3d = std::make_unique<CDirect3DIM>(*m_primary);
        m_engine = std::make_unique<CRenderEngine>();
        m_input = std::make_unique<CDirectInput>();
        m_sound = std::make_unique<CDirectSound>();
        SoundsPlayed().clear();
        CCtrlButton::SetSoundHook([](const char* name) { SoundsPlayed().push_back(name); });
        m_frame = std::make_unique<CWnd>();
        ASSERT_TRUE(m_frame->Create(nullptr, "frame", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
        if (m_bMakeMenu) MakeMenu();
    }
    void TearDown() override {
        while (!m_dialogs.empty()) m_dialogs.pop_back(); // the newest first
        m_menu.reset();
        m_frame.reset();
        DispatchPendingMessages();
        CCtrlButton::SetSoundHook(nullptr);
        m_sound.reset();
        m_input.reset();
        m_engine.reset();
        m_d3d.reset();
        m_primary.reset();
        m_dd.reset();
        platform::SetBackend(nullptr);
        m_files.reset();
        CMgrFile::ResetPaths();
        m_cwd.reset();
        platform::settings::SetConfigDir("");
        platform::gfx::DisplayConfig() = m_savedDisplay;
        platform::res::Resources() = m_savedResources;
        ResetFontRegistry();
    }

    void MakeMenu(const std::string& settings = "menuData\\Global.nfo") {
        m_menu = std::make_unique<CMenuGlobal>(settings);
        m_menu->Activate(m_frame.get());
    }
    TestDialog* Open(int id, CWnd* parent = nullptr) {
        m_dialogs.push_back(std::make_unique<TestDialog>(id, parent ? parent : m_frame.get()));
        return m_dialogs.back().get();
    }
    void AddTemplate(int id, std::vector<platform::res::DialogItem> items) {
        platform::res::Resources().AddDialog(MakeTemplate(id, std::move(items)));
    }
    // Input in the headless script format, one event a line, with frame numbers counted from
    // the next Frame() (1).
    void Script(const std::string& text) {
        std::istringstream in(text);
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            std::istringstream l(line);
            uint64_t rel = 0;
            l >> rel;
            std::string rest;
            std::getline(l, rest);
            out += std::to_string(m_nPresented + rel - 1) + rest + "\n";
        }
        std::string err;
        ASSERT_TRUE(m_backend->ParseScript(out, err)) << err;
    }
    // The pointer at a screen position, with a mouse move in the next frame that ends there.
    void MoveTo(int x, int y) {
        m_input->SetPointer(x, y);
        Script("1 mouse 1 0");
    }
    // One frame: this frame's events arrive, the input is read, the menu runs, the posted
    // messages are delivered.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            std::vector<platform::Event> events;
            m_backend->PumpEvents(events);
            m_input->Poll();
            m_menu->DoFrame();
            DispatchPendingMessages();
            uint16_t px = 0;
            m_backend->Present(&px, 1, 1, 1);
        }
    }
    platform::gfx::Surface* Back() { return m_primary->GetRenderTarget(); }
    std::string File(const std::string& rel) { return (m_root.path() / rel).string(); }

    bool m_bMakeMenu = true;
    uint64_t m_nPresented = 0;
    testutil::TempDir m_config;
    testutil::TempDir m_root;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    std::unique_ptr<CMgrFile> m_files;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CDirectDraw> m_dd;
    std::unique_ptr<CD3DSurface> m_primary;
    std::unique_ptr<CDirect3DIM> m_d3d;
    std::unique_ptr<CRenderEngine> m_engine;
    std::unique_ptr<CDirectInput> m_input;
    std::unique_ptr<CDirectSound> m_sound;
    std::unique_ptr<CWnd> m_frame;
    std::unique_ptr<CMenuGlobal> m_menu;
    std::vector<std::unique_ptr<TestDialog>> m_dialogs;
    platform::gfx::DisplaySettings m_savedDisplay;
    platform::res::ResourceBundle m_savedResources;
};

} // namespace menutest
