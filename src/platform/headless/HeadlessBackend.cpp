/*
 * Stands in for a desktop backend by replaying scripted events into the raw input state and
 * keeping a copy of the last picture. Parsed script lines go into a queue ordered by frame number,
 * and each Present raises the frame count that makes queued events due. PumpEvents then moves due
 * events into both the input state and the caller's list. A count of keyboard reads holds back the
 * next group, so a caller that presents and pumps but does not read the keyboard stops receiving
 * scripted input.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/Input.h"
#include "platform/fs/WholeFile.h"

#include <cstdio>
#include <sstream>

namespace platform {

HeadlessBackend::HeadlessBackend() = default;

std::unique_ptr<Backend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

// The requested size is ignored, since picture dimensions come from each Present call. Setting
// m_window is what lets the next pump report activation.
bool HeadlessBackend::OpenWindow(const std::string& title, int, int, bool fullscreen) {
    m_window = true;
    m_title = title;
    m_fullscreen = fullscreen;
    return true;
}

void HeadlessBackend::PumpEvents(std::vector<Event>& out) {
    // This stands before the read gate below, so activation is reported even while scripted input
    // is held back. The flag is not reset here, so a window opened again gets no second event.
    if (m_window && !m_sentActivate) {
        m_sentActivate = true;
        Event e;
        e.type = Event::Type::Activate;
        e.active = true;
        out.push_back(e);
    }
    // One script frame's events per pump, and input only once the game has read the input
    // given before: a tick that presents several pictures (a fade, a screen built from its
    // template) or a loop that pumps between messages still gives each scripted frame's key
    // changes to a poll of their own, so none is merged away.
    if (m_input.keyboardReads < m_readsWanted) return;
    // The group is the lowest queued frame number, even when several are overdue. With events at
    // frames 3 and 5 and ten frames presented, this pump gives only those of 3.
    const uint64_t group = m_script.empty() ? 0 : m_script.begin()->first;
    while (!m_script.empty() && m_script.begin()->first <= m_frames &&
           m_script.begin()->first == group) {
        Event e = m_script.begin()->second;
        m_script.erase(m_script.begin());
        // Activate and Quit change no polled input, so a group made only of them does not delay
        // the next one.
        if (e.type != Event::Type::Activate && e.type != Event::Type::Quit)
            m_readsWanted = m_input.keyboardReads + 1;
        switch (e.type) {
        case Event::Type::Key:
            m_input.SetKey(e.key, e.down);
            if (e.key == DIK_F12 && e.down) {
                std::string path, error;
                SaveScreenshot(path, error);
            }
            break;
        case Event::Type::MouseMotion:
            m_input.mouseDx += e.dx;
            m_input.mouseDy += e.dy;
            break;
        case Event::Type::MouseButton:
            // The time stamp comes from the virtual clock, which moves only through Sleep.
            m_input.PushButton(e.button, e.down, m_ticks);
            break;
        case Event::Type::JoyAttach:
            // Attaching or detaching starts from a fresh state, so axis, button and hat values set
            // earlier are dropped. A script must attach before it sets them.
            m_input.joystick = JoystickInput{};
            m_input.joystick.present = e.active;
            break;
        case Event::Type::JoyAxis:
            // Events queued directly through Script skip the parser's range checks, so the index
            // is tested again here.
            if (e.axis >= 0 && e.axis < 8) m_input.joystick.axes[e.axis] = e.value;
            break;
        case Event::Type::JoyButton:
            if (e.button >= 0 && e.button < 32) m_input.joystick.buttons[e.button] = e.down;
            break;
        case Event::Type::JoyHat:
            m_input.joystick.hat = e.value;
            break;
        default:
            break;
        }
        out.push_back(e);
    }
    // A key that went down and up in this frame is read as down once, then as up: two reads.
    for (int k = 0; k < 256; ++k)
        if (m_input.keysPressed[k] && !m_input.keys[k]) m_readsWanted = m_input.keyboardReads + 2;
}

void HeadlessBackend::Present(const uint16_t* pixels, int width, int height, int pitch) {
    m_last.resize(static_cast<size_t>(width) * height);
    // The pitch counts pixels, not bytes, and row padding is dropped. With width 640 and pitch
    // 700, row 2 is read from index 1400 and stored at 1280.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m_last[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * pitch + x];
    m_lastW = width;
    m_lastH = height;
    ++m_frames;
    if (onPresent) onPresent(m_frames, m_last.data(), width, height);
}

void HeadlessBackend::ShowMessage(const std::string& title, const std::string& text) {
    m_messages.push_back(title + ": " + text);
}

bool HeadlessBackend::LoadScript(const std::string& hostPath, std::string& error) {
    std::string text;
    if (!fs::ReadHostFile(hostPath, text, fs::kMaxWholeFile, &error)) {
        error = "input script: " + error;
        return false;
    }
    if (!ParseScript(text, error)) {
        error = hostPath + ": " + error;
        return false;
    }
    return true;
}

// Stops at the first bad line; events from the lines before it stay queued.
bool HeadlessBackend::ParseScript(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream w(line);
        uint64_t frame;
        std::string what;
        if (!(w >> frame)) {
            std::string rest;
            // A failed number read also happens on blank or comment-only lines. Reading a word
            // from a second stream tells these, which are skipped, from real text, which is an
            // error.
            if (std::istringstream(line) >> rest) {
                error = "input script line " + std::to_string(lineNo) + ": expected a frame number";
                return false;
            }
            continue;
        }
        if (!(w >> what)) {
            error = "input script line " + std::to_string(lineNo) + ": expected an event";
            return false;
        }
        Event e;
        std::string state;
        bool ok = true;
        if (what == "key") {
            e.type = Event::Type::Key;
            ok = static_cast<bool>(w >> e.key >> state) && e.key > 0 && e.key < 256;
            e.down = state == "down";
            ok = ok && (state == "down" || state == "up");
        } else if (what == "mouse") {
            e.type = Event::Type::MouseMotion;
            ok = static_cast<bool>(w >> e.dx >> e.dy);
        } else if (what == "button") {
            e.type = Event::Type::MouseButton;
            ok = static_cast<bool>(w >> e.button >> state) && e.button >= 0 && e.button < 3;
            e.down = state == "down";
            ok = ok && (state == "down" || state == "up");
        } else if (what == "activate") {
            e.type = Event::Type::Activate;
            int a = 0;
            ok = static_cast<bool>(w >> a);
            e.active = a != 0;
        } else if (what == "joy") {
            std::string sub;
            ok = static_cast<bool>(w >> sub);
            if (sub == "attach") {
                e.type = Event::Type::JoyAttach;
                int a = 0;
                ok = static_cast<bool>(w >> a);
                e.active = a != 0;
            } else if (sub == "axis") {
                e.type = Event::Type::JoyAxis;
                ok = static_cast<bool>(w >> e.axis >> e.value) && e.axis >= 0 && e.axis < 8 &&
                     e.value >= -32768 && e.value <= 32767;
            } else if (sub == "button") {
                e.type = Event::Type::JoyButton;
                ok = static_cast<bool>(w >> e.button >> state) && e.button >= 0 && e.button < 32 &&
                     (state == "down" || state == "up");
                e.down = state == "down";
            } else if (sub == "hat") {
                e.type = Event::Type::JoyHat;
                ok = static_cast<bool>(w >> e.value) && e.value >= -1 && e.value < 36000;
            } else {
                ok = false;
            }
        } else if (what == "quit") {
            e.type = Event::Type::Quit;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "input script line " + std::to_string(lineNo) + ": cannot read \"" + line + "\"";
            return false;
        }
        // The multimap sorts by frame, so lines may come in any frame order, while events of the
        // same frame keep their order in the script.
        Script(frame, e);
    }
    return true;
}

} // namespace platform
