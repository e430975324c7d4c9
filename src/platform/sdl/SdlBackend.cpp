// The SDL backend: one window showing the 640x480 picture centred with its shape kept (whole
// multiples by default), windowed by default; Alt+Enter toggles full screen on the desktop's
// resolution, F12 saves a screenshot, Ctrl+G gives a captured mouse back.
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scaling.h"
#include "platform/sdl/KeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace platform {
namespace {

// SIGINT and SIGTERM end the game as its window's close button does. SDL's own handlers only
// replace the default action, so a game started as a script's background job (which starts
// with SIGINT ignored) would not end on SIGINT; ours are always installed. A second signal
// ends the process at once (SA_RESETHAND), should the game not get round to closing.
volatile std::sig_atomic_t g_quitSignal = 0;

// Does nothing but set a flag, since little else may be done inside a signal handler. PumpEvents
// turns the flag into a Quit event.
extern "C" void onQuitSignal(int) { g_quitSignal = 1; }

// Holds the two handlers for its lifetime: the constructor saves the previous actions and the
// destructor puts them back. Copying is ruled out because a second object would restore them
// twice.
class QuitSignals {
public:
    QuitSignals() {
        struct sigaction sa {};
        sa.sa_handler = onQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_RESTART; // reads under way go on
        sigaction(SIGINT, &sa, &m_oldInt);
        sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction m_oldInt {}, m_oldTerm {};
};

// Ties window, input, sound and controller to SDL. Events reach the game in two forms: Translate
// updates m_input, the state that can be polled, and also appends an Event to the caller's list.
// Everything here runs on the caller's thread but AudioThunk, which SDL calls on its audio thread.
// The placement, scale mode and pointer mode outlast a window, and OpenWindow applies them again
// to the next one.
class SdlBackend : public Backend {
public:
    SdlBackend() {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        // A driver named in SDL_VIDEODRIVER passes without a display, since it may not need one.
        // An empty value counts as not set.
        const bool anyDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || (chosen && *chosen);
        if (!anyDisplay)
            throw std::runtime_error("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start the "
                                     "game from a desktop session, or use --headless");
        // The display libraries say why a display cannot be reached in their own words; we say it once.
        int savedStderr = log::IsVerbose() ? -1 : QuietStderr();
        // Must come before SDL_Init, which would otherwise install SDL's own handlers for SIGINT
        // and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        // Put back before the result is looked at, so that a throw does not leave the process
        // without its error output.
        RestoreStderr(savedStderr);
        if (!started)
            throw std::runtime_error(std::string("no display found (") + SDL_GetError() +
                                     "); start the game from a desktop session, or use --headless");
        // SDL falls back to drivers that show nothing; only take them when asked for by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // The destructor does not run when a constructor throws, so SDL is shut down by hand.
        // driver is a copy and does not depend on SDL staying up.
        if (!(chosen && *chosen) && (driver == "offscreen" || driver == "dummy")) {
            SDL_Quit();
            throw std::runtime_error("no display found (cannot open " +
                                     std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "the display") +
                                     "); start the game from a desktop session, or use --headless");
        }
        m_start = SDL_GetTicks64();
        // Clears a signal left from an earlier backend before the handlers go in, so the new game
        // does not quit at once.
        g_quitSignal = 0;
        m_signals = std::make_unique<QuitSignals>();
        log::Step("video driver " + driver);
        m_input.swapButtons = input::SwapButtonsSettingFromEnvironment();
        // A game controller is optional: without the subsystem there is simply none.
        m_hasControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (m_hasControllers) OpenFirstController();
    }
    // Handles go before the library that owns them. m_signals is a member and is destroyed after
    // this body, so a first SIGINT or SIGTERM during the shutdown still only sets the flag.
    ~SdlBackend() override {
        CloseController();
        if (m_hasControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        CloseAudio();
        CloseWindow();
        SDL_Quit();
    }

    bool IsHeadless() const override { return false; }
    // Milliseconds since the constructor ran, cut to 32 bits. The count wraps after about 49.7
    // days, but unsigned differences across the wrap stay right.
    uint32_t Ticks() override { return static_cast<uint32_t>(SDL_GetTicks64() - m_start); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }

    bool OpenWindow(const std::string& title, int width, int height, bool fullscreen) override {
        // Opening also serves as reopening: the old window and all that hangs on it go first.
        CloseWindow();
        fullscreen = fullscreen || m_placement.fullscreen;
        int w = m_placement.width, h = m_placement.height;
        // A size in the placement wins. Only without one is a size worked out from the picture and
        // the desktop.
        if (w <= 0 || h <= 0) DefaultWindowSize(width, height, w, h);
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // A negative coordinate means that no place is stored. The corner must also lie on a
        // display present now, or the window could open out of sight after a monitor was removed;
        // otherwise it is centred.
        if (m_placement.x >= 0 && m_placement.y >= 0 && OnSomeDisplay(m_placement.x, m_placement.y)) {
            x = m_placement.x;
            y = m_placement.y;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        m_window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
        if (!m_window) return false;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without an accelerated renderer the software one is tried, which is asked for without
        // vertical sync.
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer) {
            CloseWindow();
            return false;
        }
        // Has the size of the picture, not of the window. Present fills it each frame and the
        // renderer scales it.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        m_width = width;
        m_height = height;
        m_fullscreen = fullscreen;
        // Kept even when starting full screen, as this is what ToggleFullscreen goes back to. x
        // and y may still be SDL's centred marker here, not a real position.
        m_windowed = {x, y, w, h};
        m_windowedSeen = !fullscreen;
        // Replaces the requested corner, which may be the marker, with the one SDL reports.
        if (!fullscreen) SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
        ApplyScaleMode();
        ApplyPointerMode();
        if (SDL_RendererInfo info{}; SDL_GetRendererInfo(m_renderer, &info) == 0)
            log::Step(std::string("window ") + std::to_string(w) + "x" + std::to_string(h) +
                      (fullscreen ? " full screen" : "") + ", renderer " + info.name);
        return m_texture != nullptr;
    }

    void SetScaleMode(ScaleMode mode) override {
        // Remembered even without a window; OpenWindow applies it once the texture exists.
        m_scaleMode = mode;
        ApplyScaleMode();
    }
    WindowPlacement GetWindowPlacement() const override {
        if (!m_window) return m_placement;
        WindowPlacement p = m_placement;
        // Until a real window position is known, for instance after a run spent in full screen,
        // the stored corner is kept instead of a marker value.
        if (m_windowedSeen && !SDL_WINDOWPOS_ISCENTERED(m_windowed.x) && !SDL_WINDOWPOS_ISUNDEFINED(m_windowed.x)) {
            // Window managers place a new window by its frame: keep the frame's corner, so the
            // window comes back where it was rather than a title bar lower each run.
            int top = 0, left = 0;
            SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
            // A picture area at 100, 130 with a left border of 1 and a title bar of 30 is stored
            // as 99, 100. Results below zero become 0, because OpenWindow reads a negative corner
            // as no corner.
            p.x = std::max(0, m_windowed.x - left);
            p.y = std::max(0, m_windowed.y - top);
        }
        // The windowed size, even in full screen, so the desktop's size does not become the next
        // window's size.
        p.width = m_windowed.w;
        p.height = m_windowed.h;
        p.fullscreen = m_fullscreen;
        return p;
    }
    void SetPointerMode(PointerMode mode) override {
        // Setting the same mode again changes nothing, so a mouse the user took back stays free.
        // Only a real change of mode forgets that release.
        if (mode == m_pointerMode) return;
        m_releasedByKey = false;
        m_pointerMode = mode;
        ApplyPointerMode();
    }

    void CloseWindow() override {
        // The texture belongs to the renderer and the renderer to the window, hence this order.
        // The pointers are cleared so that a second call does nothing.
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
    void SetIcon(const uint8_t* rgb, int width, int height) override {
        if (!m_window || !rgb || width <= 0 || height <= 0) return;
        // The surface only borrows the caller's pixels, packed at three bytes each with no gap
        // between rows. SDL takes its own copy of the icon, so the surface can be freed right
        // after.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgb), width, height, 24,
                                                               width * 3, SDL_PIXELFORMAT_RGB24);
        if (!icon) return;
        SDL_SetWindowIcon(m_window, icon);
        SDL_FreeSurface(icon);
    }
    void ToggleFullscreen() override {
        if (!m_window) return;
        // Switched before SDL is called, because Translate looks at this flag to decide whether a
        // move or resize belongs to the window. Size changes that full screen causes are thus not
        // recorded as the windowed size.
        m_fullscreen = !m_fullscreen;
        SDL_SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!m_fullscreen) {
            // Asks again for the remembered size and corner, since the window may never have been
            // shown windowed in this run.
            SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
            SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
        }
    }

    // Appends to out without clearing it.
    void PumpEvents(std::vector<Event>& out) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) Translate(ev, out);
        // The flag is checked after the queue is drained and then cleared, so one signal gives one
        // Quit, placed behind the events already waiting.
        if (g_quitSignal) {
            g_quitSignal = 0;
            Event quit;
            quit.type = Event::Type::Quit;
            out.push_back(quit);
        }
        m_input.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    }
    // With a null pointer SDL leaves the event in the queue, so the next PumpEvents still finds
    // it.
    void WaitEvent(uint32_t ms) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); }

    // pitch counts pixels, not bytes, as pixels is a 16-bit pointer. SDL wants bytes, hence pitch
    // * 2 below: 640 becomes 1280.
    void Present(const uint16_t* pixels, int width, int height, int pitch) override {
        // Counts calls, including those that draw nothing for want of a window or because the size
        // differs.
        ++m_frames;
        if (!m_renderer || !m_texture) return;
        if (width != m_width || height != m_height) return;
        // A copy with the gaps between rows removed, so LastPicture can hand it out as width *
        // height pixels.
        m_last.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(&m_last[size_t(y) * width], pixels + size_t(y) * pitch, size_t(width) * 2);
        SDL_UpdateTexture(m_texture, nullptr, pixels, pitch * 2);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        // Blackens the whole output, which leaves black bars where the picture does not reach.
        SDL_RenderClear(m_renderer);
        int outW = 0, outH = 0;
        // The output is measured in pixels, which on a high-density display can be more than the
        // window's size.
        SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
        PictureRect r = PlacePicture(outW, outH, width, height, m_scaleMode);
        SDL_Rect dst{r.x, r.y, r.width, r.height};
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
        SDL_RenderPresent(m_renderer);
    }
    uint64_t FramesPresented() const override { return m_frames; }
    // Returns false, with the arguments unchanged, until Present has accepted a frame.
    bool LastPicture(std::vector<uint16_t>& pixels, int& width, int& height) const override {
        if (m_last.empty()) return false;
        pixels = m_last;
        width = m_width;
        height = m_height;
        return true;
    }

    RawInput& Input() override { return m_input; }

    void ShowMessage(const std::string& title, const std::string& text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), m_window);
    }

    // The old device is closed first, so the callback is not replaced while the audio thread may
    // be using it. A failure is no error for the game, and the notice is given once however often
    // opening is tried.
    bool OpenAudio(int rate, AudioCallback callback) override {
        CloseAudio();
        // The sound libraries below SDL print their own complaints when there is no sound
        // card; the user gets our one line instead (all of it with --verbose).
        int savedStderr = log::IsVerbose() ? -1 : QuietStderr();
        bool ok = OpenAudioDevice(rate, std::move(callback));
        RestoreStderr(savedStderr);
        if (ok) {
            log::Step(std::string("sound through ") + SDL_GetCurrentAudioDriver());
        } else if (!m_saidNoSound) {
            m_saidNoSound = true;
            log::Notice("no sound device found; playing without sound");
        }
        return ok;
    }

    bool OpenAudioDevice(int rate, AudioCallback callback) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Stored before the device is opened and started, because AudioThunk reads it from the
        // audio thread.
        m_audioCallback = std::move(callback);
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        // Frames per callback: at a rate of 44100, 1024 of them last about 23 ms.
        want.samples = 1024;
        want.callback = &SdlBackend::AudioThunk;
        want.userdata = this;
        // The final 0 allows no changes to the format, so SDL converts if the hardware differs and
        // AudioThunk can count on 16-bit stereo.
        m_audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_audio == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; this starts the callbacks.
        SDL_PauseAudioDevice(m_audio, 0);
        return true;
    }
    void CloseAudio() override {
        if (m_audio) {
            // Once this returns the callback no longer runs. The subsystem is released only when a
            // device was open, matching the one start in OpenAudioDevice.
            SDL_CloseAudioDevice(m_audio);
            m_audio = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    bool HasAudio() const override { return m_audio != 0; }
    void LockAudio() override {
        // Holds the audio callback off until UnlockAudio, so state shared with it can be changed.
        // Without a device there is no callback and nothing to lock.
        if (m_audio) SDL_LockAudioDevice(m_audio);
    }
    void UnlockAudio() override {
        if (m_audio) SDL_UnlockAudioDevice(m_audio);
    }

private:
    // Points descriptor 2 at /dev/null, which also silences libraries that write past stdio, and
    // returns a duplicate of the old one. On failure it changes nothing and returns -1, which
    // RestoreStderr ignores. Each result must go to RestoreStderr, which closes it.
    static int QuietStderr() {
        std::fflush(stderr);
        int saved = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved < 0 || null < 0) {
            if (null >= 0) ::close(null);
            if (saved >= 0) ::close(saved);
            return -1;
        }
        ::dup2(null, 2);
        ::close(null);
        return saved;
    }
    static void RestoreStderr(int saved) {
        if (saved < 0) return;
        // Drops text that was buffered during the quiet spell into /dev/null before the real
        // output returns.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    }

    // The largest whole multiple of the picture that fits in most of the desktop, at least 1x.
    void DefaultWindowSize(int picW, int picH, int& w, int& h) const {
        int k = 1;
        SDL_Rect usable;
        // With 2560x1400 usable, nine tenths are 2304x1260. A 640x480 picture fits twice
        // (1280x960), but three times needs a height of 1440, so k is 2.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            while (picW * (k + 1) <= usable.w * 9 / 10 && picH * (k + 1) <= usable.h * 9 / 10) ++k;
        w = picW * k;
        h = picH * k;
    }
    static bool OnSomeDisplay(int x, int y) {
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            // The right and bottom edges are outside: a display 1920 wide at 0 covers x from 0 to
            // 1919.
            if (SDL_GetDisplayBounds(i, &b) == 0 && x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h)
                return true;
        }
        return false;
    }

    void ApplyScaleMode() {
        if (m_texture)
            SDL_SetTextureScaleMode(m_texture, m_scaleMode == ScaleMode::Smooth ? SDL_ScaleModeLinear
                                                                                : SDL_ScaleModeNearest);
    }

    // Captured: hidden and relative while the window has focus and the user has not taken the
    // mouse back. Free: the system pointer, hidden over the window, where the game draws its own.
    void ApplyPointerMode() {
        if (!m_window) return;
        // Depends on the mode, the focus and the release key, so this method has to run again
        // whenever one of them changes. m_grabbed keeps the outcome for Translate.
        bool grab = m_pointerMode == PointerMode::Captured && m_captureAllowed && m_focus && !m_releasedByKey;
        SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(SDL_DISABLE);
        m_grabbed = grab;
    }

    // A free pointer's place over the window, as pointer units of the picture.
    void FollowSystemPointer(int wx, int wy) {
        int winW = 0, winH = 0, outW = 0, outH = 0;
        SDL_GetWindowSize(m_window, &winW, &winH);
        SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
        if (winW <= 0 || winH <= 0 || m_width <= 0) return;
        PictureRect r = PlacePicture(outW, outH, m_width, m_height, m_scaleMode);
        int px = 0, py = 0;
        // The position is first scaled from window units to output pixels: in a window 1280 wide
        // with an output of 2560, x 640 becomes 1280. The factor 2 gives two pointer units to a
        // picture pixel, the range that Translate clamps to.
        WindowToPicture(r, m_width, m_height, double(wx) * outW / winW, double(wy) * outH / winH, 2, px, py);
        // The game reads movement, so the new place is added as the difference from the last one.
        // Within the same unit this adds nothing.
        m_input.mouseDx += px - m_pointerX;
        m_input.mouseDy += py - m_pointerY;
        m_pointerX = px;
        m_pointerY = py;
    }

    static void AudioThunk(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlBackend*>(user);
        auto* out = reinterpret_cast<int16_t*>(stream);
        // A stereo frame is two 16-bit samples, four bytes, so 4096 bytes are 1024 frames.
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
                // Keys held while focus leaves would otherwise stay down.
                if (!e.active) m_input.ReleaseAll();
                m_focus = e.active;
                // Frees the mouse when focus leaves and captures it again on return, unless the
                // user had released it.
                ApplyPointerMode();
                out.push_back(e);
            } else if (!m_fullscreen && ev.window.event == SDL_WINDOWEVENT_MOVED) {
                m_windowed.x = ev.window.data1;
                m_windowed.y = ev.window.data2;
                m_windowedSeen = true;
            } else if (!m_fullscreen && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m_windowed.w = ev.window.data1;
                m_windowed.h = ev.window.data2;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            // Alt+Enter is kept from the game, repeats included, but only the first press toggles;
            // holding the keys would otherwise flip the screen back and forth.
            if (down && ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
                if (!ev.key.repeat) ToggleFullscreen();
                break;
            }
            if (ev.key.keysym.scancode == SDL_SCANCODE_G && (ev.key.keysym.mod & KMOD_CTRL)) {
                // The release key is the user's, not the game's.
                if (down && !ev.key.repeat && m_grabbed) {
                    m_releasedByKey = true;
                    ApplyPointerMode();
                    log::Notice("mouse released; click in the window to capture it again");
                }
                // Reached for press, repeat and release alike, so with Ctrl held none of the
                // events of G go to the game.
                break;
            }
            // There is no break here, so the game sees F12 as well.
            if (down && !ev.key.repeat && ev.key.keysym.scancode == SDL_SCANCODE_F12) {
                std::string path, error;
                SaveScreenshot(path, error);
            }
            int dik = sdl::DikFromScancode(ev.key.keysym.scancode);
            if (dik == 0) break;
            // The state is set on repeats too, which changes nothing for a held key, but no
            // further Key event is sent for them.
            m_input.SetKey(dik, down);
            if (ev.key.repeat) break;
            e.type = Event::Type::Key;
            e.key = dik;
            e.down = down;
            out.push_back(e);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Taken so that the event can carry just this motion, while the totals in m_input go
            // on adding up.
            int before = m_input.mouseDx, beforeY = m_input.mouseDy;
            if (m_pointerMode == PointerMode::Free) {
                FollowSystemPointer(ev.motion.x, ev.motion.y);
            } else if (m_grabbed || !m_captureAllowed) {
                m_input.mouseDx += ev.motion.xrel;
                m_input.mouseDy += ev.motion.yrel;
                // Follows the pointer in the same units as the free mode, so a later switch to it
                // starts from a sensible place. For a picture 640 wide the range is 0 to 1279.
                m_pointerX = std::clamp(m_pointerX + ev.motion.xrel, 0, m_width * 2 - 1);
                m_pointerY = std::clamp(m_pointerY + ev.motion.yrel, 0, m_height * 2 - 1);
            } else {
                break; // captured by the game but given back by the user: the motion is the desktop's
            }
            e.type = Event::Type::MouseMotion;
            e.dx = m_input.mouseDx - before;
            e.dy = m_input.mouseDy - beforeY;
            // Small movements that stay within one pointer unit give no event.
            if (e.dx != 0 || e.dy != 0) out.push_back(e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (m_pointerMode == PointerMode::Captured && m_captureAllowed && !m_grabbed) {
                // A click into a window whose mouse was given back captures it again, and
                // goes no further.
                if (ev.type == SDL_MOUSEBUTTONDOWN) {
                    m_releasedByKey = false;
                    ApplyPointerMode();
                    m_swallowUp = true;
                }
                break;
            }
            // The release of the click that captured the mouse arrives when it is already grabbed,
            // so it passes the test above. Dropping it here spares the game a release without a
            // press.
            if (ev.type == SDL_MOUSEBUTTONUP && m_swallowUp) {
                m_swallowUp = false;
                break;
            }
            int b = ev.button.button == SDL_BUTTON_LEFT    ? 0
                    : ev.button.button == SDL_BUTTON_RIGHT ? 1
                    : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
            if (b < 0) break;
            // Brings the pointer up to date first, so the click lands where the system pointer is
            // even if no motion event came before it.
            if (m_pointerMode == PointerMode::Free) FollowSystemPointer(ev.button.x, ev.button.y);
            m_input.PushButton(b, ev.type == SDL_MOUSEBUTTONDOWN, Ticks());
            e.type = Event::Type::MouseButton;
            e.button = b;
            // Read back from the state after PushButton, so the event and the polled state agree.
            e.down = m_input.mouseButtons[b];
            out.push_back(e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // One controller is used at a time, and further ones are ignored while it is open. For
            // one opened in the constructor no JoyAttach follows.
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
                // Another connected controller takes over if there is one. The event's active flag
                // says whether the game has a controller now.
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
                    // SDL numbers the four pad buttons in a row as up, down, left, right, which is
                    // the order of m_dpad.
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
        // A table is needed because SDL puts both sticks before the triggers, unlike the order
        // used here.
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

    // Gives the direction as DirectInput does: hundredths of a degree clockwise from up, and -1
    // when centred. Opposite directions cancel out. Up and right together make dy -1 and dx 1, so
    // angles[0][2] gives 4500.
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
            // Events name a controller by this instance id, not by the index i, which can change
            // as devices come and go.
            m_controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller));
            // Starts from a clean state, so nothing held on a previous controller carries over.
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
        // Also clears present and releases whatever was held, as no more events will come to do
        // so.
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
    // Read on the audio thread, so it is replaced only while the device is closed.
    AudioCallback m_audioCallback;
    bool m_hasControllers = false;
    std::unique_ptr<QuitSignals> m_signals;
    SDL_GameController* m_controller = nullptr;
    SDL_JoystickID m_controllerId = -1;
    bool m_dpad[4] = {}; // up, down, left, right
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } m_windowed; // the window's place and size when not full screen
    // The last accepted frame in RGB565, row after row; empty until then.
    std::vector<uint16_t> m_last;
    bool m_windowedSeen = false; // m_windowed's corner is a real window position
    bool m_focus = true;
    bool m_grabbed = false;
    // The user took the mouse back with Ctrl+G. A click in the window or a change of pointer mode
    // ends it.
    bool m_releasedByKey = false;
    bool m_swallowUp = false;
    bool m_saidNoSound = false;
};

} // namespace

// Throws std::runtime_error when no display can be used, so a caller has to be ready for that
// instead of a null pointer.
std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

} // namespace platform
