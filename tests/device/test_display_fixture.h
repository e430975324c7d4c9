// Shared set-up of the display tests: a headless backend, settings in a folder of their own,
// a file manager, the display object, and the display settings put back afterwards.
#pragma once

#include "device/DirectDraw.h"
#include "device/Surface.h"
#include "files/MgrFile.h"
#include "platform/res/Resources.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = platform::gfx::DisplayConfig();
        m_savedResources = platform::res::Resources();
        platform::settings::SetConfigDir(m_config.str());
        m_files = std::make_unique<CMgrFile>();
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_dd = std::make_unique<CDirectDraw>();
    }
    void TearDown() override {
        m_dd.reset();
        m_files.reset();
        platform::settings::SetConfigDir("");
        platform::gfx::DisplayConfig() = m_saved;
        platform::res::Resources() = m_savedResources; // tests add their own entries
    }

    // A plain surface filled with one pixel value.
    static void Create(CSurface& s, int w, int h, uint16_t value = 0) {
        ASSERT_TRUE(s.CreateOffscreen(w, h, 0, 0));
        s.GetFront()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, value);
    }
    static uint16_t At(platform::gfx::Surface* s, int x, int y) {
        return s->Pixels()[size_t(y) * s->PitchPixels() + x];
    }
    static void Set(platform::gfx::Surface* s, int x, int y, uint16_t v) {
        s->Pixels()[size_t(y) * s->PitchPixels() + x] = v;
    }

    testutil::TempDir m_config;
    std::unique_ptr<CMgrFile> m_files;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CDirectDraw> m_dd;
    platform::gfx::DisplaySettings m_saved;
    platform::res::ResourceBundle m_savedResources;
};
