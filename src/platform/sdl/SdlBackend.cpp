// The SDL backend: one window showing the 640x480 picture scaled with its aspect kept,
// windowed by default; Alt+Enter toggles full screen.
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/sdl/KeyMap.h"

#include <SDL.h>

#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {

class SdlBackend : public Backend {
public:
    SdlBackend() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
        m_start = SDL_GetTicks64();
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m_input.swapButtons = input::SwapButtonsSettingFromEnvironment();
        // A game controller is optional: without the subsystem there is simply none.
        m_hasControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (m_hasControllers) OpenFirstController();
    }
    ~SdlBackend() override {
        CloseController();
        if (m_hasControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        CloseAudio();
        CloseWindow();
        SDL_Quit();
    }

    bool IsHeadless() const override { return false; }
    uint32_t Ticks() override { return static_cast<uint32_t>(SDL_GetTicks64() - m_start); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }

    bool OpenWindow(const std::string& title, int width, int height, bool fullscreen) override {
        CloseWindow();
        Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
        if (!m_window) return false;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer) {
            CloseWindow();
            return false;
        }
        SDL_RenderSetLogicalSize(m_renderer, width, height);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        m_width = width;
        m_height = height;
        m_fullscreen = fullscreen;
        SDL_ShowCursor(SDL_DISABLE);
        return m_texture != nullptr;
    }

    void CloseWindow() override {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) SDL_DestroyWindow(m_window);
        m_texture = nullptr;
        m_renderer = nullptr;
        m_window = nullptr;
    }
    bool HasWindow() const override { return m_window != nullptr; }
    void SetTitle(const std::string& title) override {
        if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
    }
    void ToggleFullscreen() override {
        if (!m_window) return;
        m_fullscreen = !m_fullscreen;
        SDL_SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    void PumpEvents(std::vector<Event>& out) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) Translate(ev, out);
        m_input.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    }
    void WaitEvent(uint32_t ms) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); }

    void Present(const uint16_t* pixels, int width, int height, int pitch) override {
        ++m_frames;
        if (!m_renderer || !m_texture) return;
        if (width != m_width || height != m_height) return;
        SDL_UpdateTexture(m_texture, nullptr, pixels, pitch * 2);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }
    uint64_t FramesPresented() const override { return m_frames; }

    RawInput& Input() override { return m_input; }

    void ShowMessage(const std::string& title, const std::string& text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), m_window);
    }

    bool OpenAudio(int rate, AudioCallback callback) override {
        CloseAudio();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_audioCallback = std::move(callback);
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlBackend::AudioThunk;
        want.userdata = this;
        m_audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_audio == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(m_audio, 0);
        return true;
    }
    void CloseAudio() override {
        if (m_audio) {
            SDL_CloseAudioDevice(m_audio);
            m_audio = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    bool HasAudio() const override { return m_audio != 0; }
    void LockAudio() override {
        if (m_audio) SDL_LockAudioDevice(m_audio);
    }
    void UnlockAudio() override {
        if (m_audio) SDL_UnlockAudioDevice(m_audio);
    }

private:
    static void AudioThunk(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlBackend*>(user);
        auto* out = reinterpret_cast<int16_t*>(stream);
        int frames = len / 4;
        if (self->m_audioCallback)
            self->m_audioCallback(out, frames);
        else
            SDL_memset(stream, 0, len);
    }

    void Translate(const SDL_Event& ev, std::vector<Event>& out) {
        Event e;
        switch (ev.type) {
        case SDL_QUIT:
            e.type = Event::Type::Quit;
            out.push_back(e);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                e.type = Event::Type::Activate;
                e.active = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                if (!e.active) {
                    // Keys held while focus leaves would otherwise stay down.
                    for (auto& k : m_input.keys) k = 0;
                    for (auto& b : m_input.mouseButtons) b = false;
                }
                SDL_SetRelativeMouseMode(e.active ? SDL_TRUE : SDL_FALSE);
                out.push_back(e);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            if (down && ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
                if (!ev.key.repeat) ToggleFullscreen();
                break;
            }
            int dik = sdl::DikFromScancode(ev.key.keysym.scancode);
            if (dik == 0) break;
            m_input.keys[dik] = down ? 0x80 : 0;
            if (ev.key.repeat) break;
            e.type = Event::Type::Key;
            e.key = dik;
            e.down = down;
            out.push_back(e);
            break;
        }
        case SDL_MOUSEMOTION:
            m_input.mouseDx += ev.motion.xrel;
            m_input.mouseDy += ev.motion.yrel;
            e.type = Event::Type::MouseMotion;
            e.dx = ev.motion.xrel;
            e.dy = ev.motion.yrel;
            out.push_back(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = ev.button.button == SDL_BUTTON_LEFT    ? 0
                    : ev.button.button == SDL_BUTTON_RIGHT ? 1
                    : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
            if (b < 0) break;
            m_input.PushButton(b, ev.type == SDL_MOUSEBUTTONDOWN, Ticks());
            e.type = Event::Type::MouseButton;
            e.button = b;
            e.down = m_input.mouseButtons[b];
            out.push_back(e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!m_controller) {
                OpenFirstController();
                if (m_controller) {
                    e.type = Event::Type::JoyAttach;
                    e.active = true;
                    out.push_back(e);
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (m_controller && ev.cdevice.which == m_controllerId) {
                CloseController();
                OpenFirstController();
                e.type = Event::Type::JoyAttach;
                e.active = m_controller != nullptr;
                out.push_back(e);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (m_controller && ev.caxis.which == m_controllerId) {
                int axis = AxisIndex(ev.caxis.axis);
                if (axis < 0) break;
                m_input.joystick.axes[axis] = ev.caxis.value;
                e.type = Event::Type::JoyAxis;
                e.axis = axis;
                e.value = ev.caxis.value;
                out.push_back(e);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (m_controller && ev.cbutton.which == m_controllerId) {
                bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
                int button = ev.cbutton.button;
                if (button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
                    m_dpad[button - SDL_CONTROLLER_BUTTON_DPAD_UP] = down;
                    m_input.joystick.hat = HatFromDpad();
                    e.type = Event::Type::JoyHat;
                    e.value = m_input.joystick.hat;
                    out.push_back(e);
                    break;
                }
                // The buttons after the pad keep their order, shifted down past it.
                if (button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) button -= 4;
                if (button < 0 || button >= 32) break;
                m_input.joystick.buttons[button] = down;
                e.type = Event::Type::JoyButton;
                e.button = button;
                e.down = down;
                out.push_back(e);
            }
            break;
        default:
            break;
        }
    }

    // Axis order of the joystick state: X, Y, Z, Rx, Ry, Rz. The triggers are Z and Rz.
    static int AxisIndex(int sdlAxis) {
        switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return 0;
        case SDL_CONTROLLER_AXIS_LEFTY: return 1;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return 2;
        case SDL_CONTROLLER_AXIS_RIGHTX: return 3;
        case SDL_CONTROLLER_AXIS_RIGHTY: return 4;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return 5;
        default: return -1;
        }
    }

    int HatFromDpad() const {
        int dx = (m_dpad[3] ? 1 : 0) - (m_dpad[2] ? 1 : 0); // right - left
        int dy = (m_dpad[1] ? 1 : 0) - (m_dpad[0] ? 1 : 0); // down - up
        static const int angles[3][3] = {
            {31500, 0, 4500},      // up-left, up, up-right
            {27000, -1, 9000},     // left, centre, right
            {22500, 18000, 13500}, // down-left, down, down-right
        };
        return angles[dy + 1][dx + 1];
    }

    void OpenFirstController() {
        if (!m_hasControllers || m_controller) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            m_controller = SDL_GameControllerOpen(i);
            if (!m_controller) continue;
            m_controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller));
            m_input.joystick = JoystickInput{};
            m_input.joystick.present = true;
            for (auto& d : m_dpad) d = false;
            return;
        }
    }

    void CloseController() {
        if (m_controller) SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
        m_controllerId = -1;
        m_input.joystick = JoystickInput{};
    }

    Uint64 m_start = 0;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0, m_height = 0;
    bool m_fullscreen = false;
    uint64_t m_frames = 0;
    RawInput m_input;
    SDL_AudioDeviceID m_audio = 0;
    AudioCallback m_audioCallback;
    bool m_hasControllers = false;
    SDL_GameController* m_controller = nullptr;
    SDL_JoystickID m_controllerId = -1;
    bool m_dpad[4] = {}; // up, down, left, right
};

} // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

} // namespace platform
