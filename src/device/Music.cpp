/*
 * Callers hold an index into two parallel lists, the player's handles and the lower-cased names,
 * which only grow until destruction, so an index stays valid. Init has to come before the first
 * Load, because without an open player no new segment is accepted.
 */
#include "device/Music.h"

#include "platform/fs/Files.h"
#include "platform/audio/Music.h"
#include "platform/audio/Sound.h"
#include "platform/Log.h"

#include <cctype>

CMusic::CMusic() { GlobalPtr<CMusic>::Register(this); }

CMusic::~CMusic() {
    if (m_pPerformance) m_pPerformance->Stop();
    m_segments.clear();
    m_names.clear();
    m_pPerformance.reset();
    GlobalPtr<CMusic>::Unregister(this);
}

void CMusic::Init() {
    if (!platform::IsSoundEnabled()) return;
    m_pPerformance = std::make_unique<platform::MusicPlayer>();
    m_pPerformance->Open(platform::MusicPlayer::DefaultSoundFont());
    // Segments are looked for relative to the working folder.
    m_bLoader = m_pPerformance->IsOpen();
}

bool CMusic::HasSynthesizer() const { return m_pPerformance && m_pPerformance->IsOpen(); }

int CMusic::Load(const std::string& name) {
    std::string lower = name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Known names are answered before the player is checked. A name that failed to load is not
    // recorded, so asking again tries the file again.
    for (size_t i = m_names.size(); i-- > 0;)
        if (m_names[i] == lower) return static_cast<int>(i);
    if (!m_bLoader || !m_pPerformance) return -1;
    std::string error;
    int handle = m_pPerformance->Load(platform::fs::HostPath(lower), &error);
    if (handle < 0) {
        // A missing segment is simply not played; one that is there but unusable is said.
        if (platform::fs::Exists(lower)) platform::log::Notice("music not loaded: " + error);
        return -1;
    }
    m_segments.push_back(handle);
    m_names.push_back(lower);
    return static_cast<int>(m_segments.size()) - 1;
}

void CMusic::Play(int index, int) {
    if (index < 0) index = 0;
    if (index >= static_cast<int>(m_segments.size()) || !m_pPerformance) return;
    // Asking for the segment already playing leaves it running instead of restarting it, so a
    // caller may repeat the request every frame.
    if (m_nCurrent >= 0 && m_nCurrent == index && m_pPerformance->IsPlaying(m_segments[static_cast<size_t>(index)]))
        return;
    // The current index moves only when the player accepts the segment; after a failure IsPlaying
    // still reports on the previous one.
    if (m_pPerformance->Play(m_segments[static_cast<size_t>(index)])) m_nCurrent = index;
}

void CMusic::Stop() {
    // The current index is kept; IsPlaying asks the player itself about that segment.
    if (m_pPerformance) m_pPerformance->Stop();
}

int CMusic::IsPlaying() const {
    if (m_nCurrent < 0 || !m_pPerformance) return 0;
    return m_pPerformance->IsPlaying(m_segments[static_cast<size_t>(m_nCurrent)]) ? 1 : 0;
}
