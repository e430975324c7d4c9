/*
 * Sums the registered sources into one stereo stream for the audio device. The device's callback
 * calls Render, which has each source add into an effects or a music sum, applies the two volumes
 * and writes clipped 16-bit samples. One mutex guards the source list, the volumes and the frame
 * count.
 */
#include "platform/audio/Mixer.h"

#include "platform/Backend.h"

#include <algorithm>
#include <cmath>

namespace platform {

Mixer& Mixer::Get() {
    // Never destroyed: the audio thread may still pull while the process ends.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

bool Mixer::OpenDevice() {
    Backend& backend = GetBackend();
    if (m_deviceOpen && backend.HasAudio()) return true;
    m_deviceOpen = backend.OpenAudio(kMixerRate, [this](int16_t* out, int frames) { Render(out, frames); });
    return m_deviceOpen;
}

void Mixer::CloseDevice() {
    // The backend may already be gone here, so it is asked for only while HasBackend holds.
    if (m_deviceOpen && HasBackend()) GetBackend().CloseAudio();
    m_deviceOpen = false;
}

bool Mixer::HasDevice() const { return m_deviceOpen && HasBackend() && GetBackend().HasAudio(); }

void Mixer::Add(MixerSource* source) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A source listed twice would be mixed twice, so a second Add does nothing.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void Mixer::Remove(MixerSource* source) {
    // Render holds this lock for a whole block, so a source must not call Add or Remove from Mix.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void Mixer::Render(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = static_cast<size_t>(frames) * kMixerChannels;
    m_accum.assign(n, 0.0f);
    m_music.assign(n, 0.0f);
    for (MixerSource* s : m_sources) s->Mix((s->Group() == MixGroup::Music ? m_music : m_accum).data(), frames);
    const float effects = m_volume[0] / 100.0f, music = m_volume[1] / 100.0f;
    for (size_t i = 0; i < n; ++i) {
        // Effects of 30000 at 100 plus music of 30000 at 50 give 45000, clipped to 32767.
        float v = std::nearbyint(m_accum[i] * effects + m_music[i] * music);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    m_frames += static_cast<uint64_t>(frames);
}

void Mixer::SetVolume(MixGroup group, int percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume[group == MixGroup::Music] = std::clamp(percent, 0, 100);
}

int Mixer::Volume(MixGroup group) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume[group == MixGroup::Music];
}

uint64_t Mixer::FramesRendered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

float GainFromHundredthsDb(long hundredths) {
    if (hundredths <= -10000) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    // 2000 is 20 for decibels of amplitude times 100 for hundredths: -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

} // namespace platform
