/*
 * Turns MIDI files into lists of channel messages stamped with output frames and plays them
 * through FluidSynth inside the mixer's callback. Loading does the tempo arithmetic up front, so
 * Mix only compares frame numbers: it sends the events that are due, renders up to the next point
 * of interest and repeats. Play merely records a request, and Mix carries out the switch on the
 * mixer's thread. The playing state, the segment list and the synthesizer pointer are shared
 * between callers and that thread under the mixer's mutex. Loaded segments outlive Close, so their
 * handles stay good when the player is opened again.
 */
#include "platform/audio/Music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace platform {

// One channel message, timed in output frames from the segment's start, so playback needs no
// tempo.
struct MusicPlayer::SegmentEvent {
    uint64_t frame;
    uint8_t status, data1, data2;
};

// A loaded segment, not changed once it is in m_segments. When loops is set, loopStart lies before
// end, so every pass through the loop has at least one frame.
struct MusicPlayer::Segment {
    std::vector<SegmentEvent> events; // channel messages in time order
    std::vector<uint64_t> beats;      // frame of every beat, from 0 to the end
    uint64_t end = 0;
    bool loops = false;
    uint64_t loopStart = 0;
    size_t loopEvent = 0; // first event at or after loopStart
};

namespace {

// FluidSynth may be built with OpenMP, which loads a SoundFont's samples on one thread per core;
// afterwards those threads spin, waiting for work that never comes, for a good part of a second
// of CPU. One thread loads the small SoundFonts the game uses about as fast. Looked up at run
// time, so a FluidSynth without OpenMP needs nothing.
void OneLoaderThread() {
    using SetThreads = void (*)(int);
    // The thread count belongs to the calling thread, so this must run on the thread that then
    // loads the SoundFont.
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

constexpr float kSynthGain = 0.5f;

fluid_synth_t* synthOf(void* p) { return static_cast<fluid_synth_t*>(p); }

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's log functions are global to the process, so they are replaced once; a null function
// drops the messages.
void quietFluidSynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

// Frames of the tempo map: microseconds per quarter note from each tempo change on.
class TempoMap {
public:
    // Gathers the tempo changes of all tracks in tick order and stores the time in seconds at
    // which each begins. Two changes at the same tick leave the one read last, and a tempo of zero
    // is ignored.
    TempoMap(const midi::File& f) : m_division(f.division) {
        std::map<uint32_t, uint32_t> changes;
        for (const auto& t : f.tracks)
            for (const auto& e : t.events)
                if (e.status == 0xFF && e.metaType == midi::kMetaTempo && e.bytes.size() == 3) {
                    // The payload is a 24-bit number, high byte first: 07 A1 20 is 500000
                    // microseconds, or 120 beats a minute.
                    uint32_t us = (uint32_t{e.bytes[0]} << 16) | (uint32_t{e.bytes[1]} << 8) | e.bytes[2];
                    if (us > 0) changes[e.tick] = us;
                }
        // MIDI's default tempo holds until the first change. This point at tick 0 also guarantees
        // that Frame finds a point at or before any tick.
        m_points.push_back({0, 500000, 0.0});
        for (auto [tick, us] : changes) {
            // A change at tick 0 replaces the default instead of adding a second point for the
            // same tick.
            if (tick == 0) {
                m_points[0].us = us;
                continue;
            }
            const Point& last = m_points.back();
            double seconds = last.seconds + SecondsPerTick(last.us) * (tick - last.tick);
            m_points.push_back({tick, us, seconds});
        }
    }
    // Finds the last tempo point at or before the tick and counts on from there. With 480 ticks a
    // quarter note at 500000 microseconds, tick 960 is 1 second, so frame 44100. Each result is
    // rounded from the absolute time, so rounding errors do not add up over a long piece.
    uint64_t Frame(uint32_t tick) const {
        auto it = std::upper_bound(m_points.begin(), m_points.end(), tick,
                                   [](uint32_t t, const Point& p) { return t < p.tick; });
        const Point& p = *(it - 1);
        double seconds = p.seconds + SecondsPerTick(p.us) * (tick - p.tick);
        return static_cast<uint64_t>(seconds * kMixerRate + 0.5);
    }
    // Ticks of one beat: a quarter note, or half a second of SMPTE time.
    uint32_t BeatTicks() const {
        if (m_division > 0) return static_cast<uint32_t>(m_division);
        return std::max<uint32_t>(1, TicksPerSecond() / 2);
    }

private:
    struct Point {
        uint32_t tick;
        uint32_t us;
        double seconds;
    };
    // Splits a negative division into frames per second (high byte, negated) and ticks per frame
    // (low byte): -6360 is 0xE728, so 25 times 40, or 1000 ticks a second. The floor of 1 keeps
    // the divisions by this value valid.
    uint32_t TicksPerSecond() const {
        int fps = -(m_division >> 8);
        int sub = m_division & 0xFF;
        return static_cast<uint32_t>(std::max(1, fps * sub));
    }
    // In SMPTE time a tick has a fixed length, so the tempo plays no part.
    double SecondsPerTick(uint32_t us) const {
        if (m_division > 0) return us / 1e6 / m_division;
        return 1.0 / TicksPerSecond();
    }
    int m_division;
    std::vector<Point> m_points;
};

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

MusicPlayer::MusicPlayer() = default;

// Leaves the mixer before the members go, as Mix could otherwise run on a half-destroyed player.
MusicPlayer::~MusicPlayer() { Close(); }

std::string MusicPlayer::DefaultSoundFont() {
    if (const char* env = std::getenv("MARROWFIN_SOUNDFONT"); env && *env) return env;
    const char* candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char* c : candidates)
        if (fileExists(c)) return c;
    // With no font found the first path is still returned, so that Open fails with a message
    // naming it.
    return candidates[0];
}

// Builds the synthesizer completely before the mixer can see it. Each failure after Close frees
// what was made so far and leaves the player closed. A missing audio device is not a failure:
// OpenDevice's result is ignored and the music just is not pulled.
bool MusicPlayer::Open(const std::string& soundFont, std::string* error) {
    Close();
    quietFluidSynth();
    if (!fileExists(soundFont) || !fluid_is_soundfont(soundFont.c_str())) {
        if (error) *error = "no SoundFont at " + soundFont;
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        if (error) *error = "cannot start the synthesizer";
        return false;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", kMixerRate);
    fluid_settings_setnum(settings, "synth.gain", kSynthGain);
    fluid_settings_setint(settings, "synth.midi-channels", 16);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        if (error) *error = "cannot start the synthesizer";
        return false;
    }
    // Must come before the load, which is where the extra threads would start.
    OneLoaderThread();
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        if (error) *error = "cannot load the SoundFont " + soundFont;
        return false;
    }
    m_settings = settings;
    {
        // Play and Stop read these fields under the same lock. The block ends before Mixer::Add,
        // which takes the mutex itself and would deadlock on it.
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        m_synth = synth;
        m_current = m_pending = -1;
    }
    Mixer::Get().Add(this);
    m_inMixer = true;
    Mixer::Get().OpenDevice();
    return true;
}

void MusicPlayer::Close() {
    // Comes first: once Remove returns, Mix is not running and will not be called again, so the
    // synthesizer can be deleted. The settings go after the synthesizer that was made from them.
    if (m_inMixer) Mixer::Get().Remove(this);
    m_inMixer = false;
    if (m_synth) delete_fluid_synth(synthOf(m_synth));
    if (m_settings) delete_fluid_settings(static_cast<fluid_settings_t*>(m_settings));
    m_synth = nullptr;
    m_settings = nullptr;
    m_current = m_pending = -1;
}

int MusicPlayer::Load(const std::string& hostPath, std::string* error) {
    midi::File f;
    if (!midi::ReadFile(hostPath, f, error)) return -1;
    return LoadMidi(f, error);
}

int MusicPlayer::LoadBytes(const uint8_t* bytes, size_t size, std::string* error) {
    midi::File f;
    if (!midi::Read(bytes, size, f, error)) return -1;
    return LoadMidi(f, error);
}

// Converts a parsed file into a Segment and returns its index. All the work happens outside the
// lock, which is taken just to append the result, so a long file does not hold up the audio
// thread.
int MusicPlayer::LoadMidi(const midi::File& f, std::string* error) {
    if (f.tracks.empty() || f.division == 0) {
        if (error) *error = "no music in the file";
        return -1;
    }
    TempoMap tempo(f);
    auto seg = std::make_unique<Segment>();
    struct Ordered {
        uint32_t tick;
        size_t track, index;
        const midi::Event* e;
    };
    std::vector<Ordered> all;
    uint32_t endTick = 0;
    bool haveLoop = false;
    uint32_t loopTick = 0;
    for (size_t t = 0; t < f.tracks.size(); ++t) {
        const auto& events = f.tracks[t].events;
        for (size_t i = 0; i < events.size(); ++i) {
            const midi::Event& e = events[i];
            // Every event counts towards the end, meta events too, so an end-of-track event placed
            // after the last note keeps its trailing silence.
            endTick = std::max(endTick, e.tick);
            if (e.status >= 0x80 && e.status < 0xF0) all.push_back({e.tick, t, i, &e});
            // The first marker reading "loop", in any letter case, wins; tracks are searched in
            // file order.
            if (e.status == 0xFF && e.metaType == midi::kMetaMarker && !haveLoop &&
                lower(std::string(e.bytes.begin(), e.bytes.end())) == "loop") {
                haveLoop = true;
                loopTick = e.tick;
            }
        }
    }
    // Merges the tracks into one list. At equal ticks the lower track goes first and each track
    // keeps its own order, so a program change written before a note still reaches the synthesizer
    // before it.
    std::stable_sort(all.begin(), all.end(), [](const Ordered& a, const Ordered& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.track != b.track) return a.track < b.track;
        return a.index < b.index;
    });
    seg->events.reserve(all.size());
    for (const auto& o : all) seg->events.push_back({tempo.Frame(o.tick), o.e->status, o.e->data1, o.e->data2});
    seg->end = tempo.Frame(endTick);
    // A segment of absurd length (a damaged file: one tick a beat, ticks in the billions) gets a
    // coarser grid of whole beats, so the list stays small.
    constexpr uint64_t kMaxBeats = 1u << 16;
    uint64_t beat = tempo.BeatTicks();
    const uint64_t beatCount = endTick / beat + 1;
    // Rounds the factor up. With 1 tick a beat and 200000 ticks there would be 200001 beats; the
    // factor is 4, which leaves 50001.
    if (beatCount > kMaxBeats) beat *= (beatCount + kMaxBeats - 1) / kMaxBeats;
    seg->beats.reserve(static_cast<size_t>(endTick / beat + 1));
    // The counter has 64 bits, so adding a beat near the largest 32-bit tick cannot wrap round and
    // loop forever. The last beat may fall short of the end, a case Play handles.
    for (uint64_t t = 0; t <= endTick; t += beat) seg->beats.push_back(tempo.Frame(static_cast<uint32_t>(t)));
    if (haveLoop) {
        uint64_t start = tempo.Frame(loopTick);
        // A loop marker at the very end would make a loop of no length, which Mix could never get
        // past; such a segment plays once.
        if (start < seg->end) {
            seg->loops = true;
            seg->loopStart = start;
            // Found by frame, not by the marker's place in the file, so every event on the loop's
            // first frame is sent again in each pass.
            seg->loopEvent = static_cast<size_t>(
                std::lower_bound(seg->events.begin(), seg->events.end(), start,
                                 [](const SegmentEvent& e, uint64_t f) { return e.frame < f; }) -
                seg->events.begin());
        }
    }
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_segments.push_back(std::move(seg));
    return static_cast<int>(m_segments.size()) - 1;
}

int MusicPlayer::SegmentCount() const {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    return static_cast<int>(m_segments.size());
}

uint64_t MusicPlayer::SegmentFrames(int segment) const {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    if (segment < 0 || segment >= static_cast<int>(m_segments.size())) return 0;
    return m_segments[static_cast<size_t>(segment)]->end;
}

bool MusicPlayer::Play(int segment) {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    if (!m_synth || segment < 0 || segment >= static_cast<int>(m_segments.size())) return false;
    // A later request replaces one that is still waiting. The start itself is left to Mix, even
    // when nothing plays.
    m_pending = segment;
    if (m_current < 0) {
        m_switchAt = 0;
        return true;
    }
    // Take over at the first beat of the playing segment from now on (its end when no beat is left).
    const Segment& s = *m_segments[static_cast<size_t>(m_current)];
    // With beats every 22050 frames and the position at 30000, the switch comes at 44100. A
    // position exactly on a beat switches there at once.
    auto it = std::lower_bound(s.beats.begin(), s.beats.end(), m_position);
    m_switchAt = it != s.beats.end() ? std::min(*it, s.end) : s.end;
    return true;
}

void MusicPlayer::Stop() {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    // Drops a waiting segment as well. Released notes still fade out, since RenderSynth goes on
    // while voices are active.
    m_current = m_pending = -1;
    if (m_synth) fluid_synth_all_notes_off(synthOf(m_synth), -1);
}

bool MusicPlayer::IsPlaying(int segment) const {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    // Between Play and the next Mix a segment is only pending, so both fields are checked.
    return segment >= 0 && (segment == m_current || segment == m_pending);
}

bool MusicPlayer::IsAnyPlaying() const {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    return m_current >= 0 || m_pending >= 0;
}

int MusicPlayer::Current() const {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    return m_current;
}

// Puts all 16 channels back to a known state, so that a segment does not inherit the instruments
// or bends of the one before it. Needs an open synthesizer and the mixer's lock, as do
// StartSegment and Dispatch.
void MusicPlayer::ResetChannels() {
    fluid_synth_t* synth = synthOf(m_synth);
    fluid_synth_all_notes_off(synth, -1);
    for (int ch = 0; ch < 16; ++ch) {
        fluid_synth_cc(synth, ch, 121, 0); // reset controllers
        // Resetting the controllers leaves volume and pan alone, so they are set here: volume 100
        // and pan 64, the centre. 8192 is likewise the centre of the pitch bend.
        fluid_synth_cc(synth, ch, 7, 100);
        fluid_synth_cc(synth, ch, 10, 64);
        fluid_synth_pitch_bend(synth, ch, 8192);
        // Channel 9 carries the drums in General MIDI and keeps its bank. The program change
        // follows because a bank takes effect with the next one.
        if (ch != 9) fluid_synth_bank_select(synth, ch, 0);
        fluid_synth_program_change(synth, ch, 0);
    }
}

void MusicPlayer::StartSegment(int segment) {
    ResetChannels();
    m_current = segment;
    m_position = 0;
    m_nextEvent = 0;
}

void MusicPlayer::Dispatch(const SegmentEvent& e) {
    fluid_synth_t* synth = synthOf(m_synth);
    int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, e.data1); break;
    case 0x90:
        // A note-on with velocity 0 is a note-off by the MIDI standard.
        if (e.data2 == 0)
            fluid_synth_noteoff(synth, ch, e.data1);
        else
            fluid_synth_noteon(synth, ch, e.data1, e.data2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, ch, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, ch, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, e.data1); break;
    // Two 7-bit halves, low one first: 0 and 64 make 8192, no bend.
    case 0xE0: fluid_synth_pitch_bend(synth, ch, e.data1 | (e.data2 << 7)); break;
    default: break;
    }
}

// Adds synthesizer output to the mix without moving the segment's position, which is Mix's task.
// Works in blocks of at most 1024 frames, so the two buffers are sized once and then reused.
void MusicPlayer::RenderSynth(float* stereo, int frames) {
    if (!m_synth || frames <= 0) return;
    fluid_synth_t* synth = synthOf(m_synth);
    // Nothing to play and nothing still ringing: skip the work.
    if (m_current < 0 && m_pending < 0 && fluid_synth_get_active_voice_count(synth) == 0) return;
    if (m_left.size() < 1024) {
        m_left.resize(1024);
        m_right.resize(1024);
    }
    while (frames > 0) {
        int n = std::min(frames, 1024);
        fluid_synth_write_float(synth, n, m_left.data(), 0, 1, m_right.data(), 0, 1);
        for (int i = 0; i < n; ++i) {
            // FluidSynth's floats have a full scale of 1, the mixer's 32768.
            stereo[2 * i] += m_left[static_cast<size_t>(i)] * 32768.0f;
            stereo[2 * i + 1] += m_right[static_cast<size_t>(i)] * 32768.0f;
        }
        stereo += 2 * n;
        frames -= n;
    }
}

// Fills the block in pieces that end exactly where something happens, so notes, loops and switches
// fall on their own frame whatever the block size. The caller holds the mixer's lock, which is why
// nothing here takes it.
void MusicPlayer::Mix(float* stereo, int frames) {
    if (!m_synth) return;
    int done = 0;
    while (done < frames) {
        if (m_current < 0 && m_pending >= 0) {
            StartSegment(m_pending);
            m_pending = -1;
        }
        if (m_current < 0) {
            // No segment is left: the rest of the block holds only notes that are fading out.
            RenderSynth(stereo + 2 * done, frames - done);
            return;
        }
        const Segment& s = *m_segments[static_cast<size_t>(m_current)];
        // Runs before the checks for a switch and for the end, so events on the last frame, often
        // note-offs, are still sent.
        while (m_nextEvent < s.events.size() && s.events[m_nextEvent].frame <= m_position)
            Dispatch(s.events[m_nextEvent++]);
        // Checked before the end, so a segment waiting for the end of a looping one takes over
        // there instead of after another pass. StartSegment changes m_current, so the loop begins
        // again to fetch the new segment.
        if (m_pending >= 0 && m_position >= m_switchAt) {
            StartSegment(m_pending);
            m_pending = -1;
            continue;
        }
        if (m_position >= s.end) {
            if (s.loops) {
                // Only the notes are released. Programs and controllers stay as the pass left
                // them, because the events before loopStart are not sent again.
                fluid_synth_all_notes_off(synthOf(m_synth), -1);
                m_position = s.loopStart;
                m_nextEvent = s.loopEvent;
                continue;
            }
            fluid_synth_all_notes_off(synthOf(m_synth), -1);
            m_current = -1;
            continue;
        }
        uint64_t until = s.end;
        if (m_nextEvent < s.events.size()) until = std::min(until, s.events[m_nextEvent].frame);
        if (m_pending >= 0) until = std::min(until, m_switchAt);
        // Due events, the switch and the end were all handled above, so the next stop lies beyond
        // m_position and n is at least 1. With 512 frames to fill and an event 100 frames away,
        // 100 are rendered first.
        int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames - done), until - m_position));
        RenderSynth(stereo + 2 * done, n);
        m_position += static_cast<uint64_t>(n);
        done += n;
    }
}

} // namespace platform
