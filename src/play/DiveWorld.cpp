#include "play/DiveWorld.h"

#include "world/Level.h"

CDiveLevel::CDiveLevel() : m_pLevel(std::make_unique<CLevel>()) { GlobalPtr<IDiveLevel>::Register(this); }

CDiveLevel::~CDiveLevel() {
    GlobalPtr<IDiveLevel>::Unregister(this);
    m_pLevel.reset();
}

void CDiveLevel::Load(const std::string& levelName) { m_pLevel->Load(levelName); }
void CDiveLevel::Update() { m_pLevel->Update(); }
void CDiveLevel::ToggleView() { m_pLevel->ToggleView(); }
void CDiveLevel::SetViewMode(int mode) { m_pLevel->SetViewMode(mode); }
int CDiveLevel::PlaySound(int id, int bLoop) { return m_pLevel->PlaySound(id, bLoop); }
