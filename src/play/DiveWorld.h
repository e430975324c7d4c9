// The real level behind IDiveLevel, and the factory that the game installs for the dive section.
#pragma once

#include "play/DiveLink.h"

#include <memory>

class CLevel;

class CDiveLevel : public IDiveLevel {
public:
    CDiveLevel();
    ~CDiveLevel() override;

    void Load(const std::string& levelName) override;
    void Update() override;
    void ToggleView() override;
    void SetViewMode(int mode) override;
    int PlaySound(int id, int bLoop) override;

    CLevel* GetLevel() const { return m_pLevel.get(); }

private:
    std::unique_ptr<CLevel> m_pLevel;
};
