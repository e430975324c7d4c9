// A fresh game for the profile, saved-game and controls tests: the settings store in its own
// folder, the working folder (the game root) in another, the game state, the current profile,
// the action table and the texture substitutions back to their start.
#pragma once

#include "app/GameState.h"
#include "device/ActionTable.h"
#include "files/saved/Controls.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "files/saved/SavedGame.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"
#include "scene/TextureSubstitution.h"
#include "support/TestUtil.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class ProfileTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        platform::settings::SetConfigDir(config.str());
        resetAll();
    }
    void TearDown() override {
        platform::fs::SetAtomicWriteHook(nullptr);
        SetRecordHolderSource(nullptr);
        SetCampaignTargetsDestination(nullptr);
        resetAll();
        platform::settings::SetConfigDir("");
    }
    static void resetAll() {
        ResetGameState();
        ResetProfileState();
        ResetControls();
        ClearTextureSubstitutions();
    }
    // The host path of a file below the game root.
    std::string rootFile(const std::string& rel) const { return root.file(rel); }
    static std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
    static std::vector<std::string> divers() {
        std::vector<std::string> names;
        ListDivers(names);
        return names;
    }
    static std::vector<std::string> savedGames() {
        std::vector<std::string> names;
        ListSavedGames(names);
        return names;
    }
    // Every regular file below the game root, as paths relative to it.
    std::vector<std::string> filesUnderRoot() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(root.path()))
            if (e.is_regular_file())
                out.push_back(std::filesystem::relative(e.path(), root.path()).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    testutil::TempDir config;
    testutil::TempDir root;
    testutil::ScopedCwd cwd{root.path()};
};
