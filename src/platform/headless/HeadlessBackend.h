// The headless backend: no window, a virtual clock that Sleep advances at once, input from a
// script of events per frame, no audio device, and the presented frames kept for tests.
#pragma once

#include "platform/Backend.h"

#include <map>

namespace platform {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    bool IsHeadless() const override { return true; }
    uint32_t Ticks() override { return m_ticks; }
    void Sleep(uint32_t ms) override { m_ticks += ms; }

    bool OpenWindow(const std::string& title, int width, int height, bool fullscreen) override;
    void CloseWindow() override { m_window = false; }
    bool HasWindow() const override { return m_window; }
    void SetTitle(const std::string& title) override { m_title = title; }
    void ToggleFullscreen() override { m_fullscreen = !m_fullscreen; }

    void PumpEvents(std::vector<Event>& out) override;
    void WaitEvent(uint32_t) override {}

    void Present(const uint16_t* pixels, int width, int height, int pitch) override;
    uint64_t FramesPresented() const override { return m_frames; }
    bool LastPicture(std::vector<uint16_t>& pixels, int& width, int& height) const override {
        if (m_last.empty()) return false;
        pixels = m_last;
        width = m_lastW;
        height = m_lastH;
        return true;
    }

    RawInput& Input() override { return m_input; }
    void ShowMessage(const std::string& title, const std::string& text) override;

    bool OpenAudio(int, AudioCallback) override { return false; }
    void CloseAudio() override {}
    bool HasAudio() const override { return false; }
    void LockAudio() override {}
    void UnlockAudio() override {}

    // Scripted input: the event is delivered by the first pump after `frame` frames have been
    // presented (frame 0: before the first picture), one frame number's events per pump; after
    // keys, mouse or joystick events the next frame's wait until the keyboard has been read.
    void Script(uint64_t frame, const Event& e) { m_script.emplace(frame, e); }
    // Reads a script file; each line: FRAME key DIK down|up | FRAME mouse DX DY |
    // FRAME button N down|up | FRAME activate 0|1 | FRAME quit | FRAME joy attach 0|1 |
    // FRAME joy axis N VALUE | FRAME joy button N down|up | FRAME joy hat VALUE (-1 centred).
    // '#' starts a comment. F12 going down saves a screenshot, as on a desktop.
    // Returns false with a message in error on a bad line.
    bool LoadScript(const std::string& hostPath, std::string& error);
    bool ParseScript(const std::string& text, std::string& error);

    // The last presented picture, tightly packed (width * height pixels).
    const std::vector<uint16_t>& LastFrame() const { return m_last; }
    int LastWidth() const { return m_lastW; }
    int LastHeight() const { return m_lastH; }
    // Called after each presented frame with its number (1 = first).
    std::function<void(uint64_t frame, const uint16_t* pixels, int w, int h)> onPresent;

    const std::string& Title() const { return m_title; }
    bool IsFullscreen() const { return m_fullscreen; }
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    uint32_t m_ticks = 0;
    uint64_t m_frames = 0;
    bool m_window = false;
    bool m_fullscreen = false;
    bool m_sentActivate = false;
    uint64_t m_readsWanted = 0; // RawInput::keyboardReads before the next input is given
    std::string m_title;
    RawInput m_input;
    std::multimap<uint64_t, Event> m_script;
    std::vector<uint16_t> m_last;
    int m_lastW = 0, m_lastH = 0;
    std::vector<std::string> m_messages;
};

} // namespace platform
