// Ends a program the test started in its own process: the application's end, the services it
// leaves to the process's end, then the backend, the settings folder and the game state, so the
// next test starts as a fresh program does.
#pragma once

#include "app/AppMarrowfin.h"
#include "app/GameState.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Backend.h"
#include "platform/fs/Settings.h"

#include <memory>

namespace testutil {

inline void EndProgram(std::unique_ptr<CAppMarrowfin>& app) {
    if (app) app->ExitInstance();
    app.reset();
    if (GlobalPtr<CGameMusic>::Exists()) delete GlobalPtr<CGameMusic>::Get();
    if (GlobalPtr<CGameRecords>::Exists()) delete GlobalPtr<CGameRecords>::Get();
    if (GlobalPtr<CMgrFile>::Exists()) delete GlobalPtr<CMgrFile>::Get();
    platform::SetBackend(nullptr);
    platform::settings::SetConfigDir("");
    ResetGameState();
    ResetProfileState();
}

} // namespace testutil
