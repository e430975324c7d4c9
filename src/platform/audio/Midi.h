// Standard MIDI Files: a bounds-checked reader and a small writer (used by tests and by the
// content generator to make the game's music segments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::midi {

// Meta event types the game's segments use.
constexpr uint8_t kMetaText = 0x01;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaMarker = 0x06;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;

struct Event {
    uint32_t tick = 0;  // absolute, from the start of the track
    uint8_t status = 0; // 0x80..0xEF channel messages, 0xF0/0xF7 system exclusive, 0xFF meta
    uint8_t data1 = 0, data2 = 0;
    uint8_t metaType = 0;       // meta events
    std::vector<uint8_t> bytes; // meta and system-exclusive payload
};

struct Track {
    std::vector<Event> events; // in file order (ticks never decrease)
};

struct File {
    int format = 0;
    int division = 480; // ticks per quarter note; negative: SMPTE frames (high byte) and ticks
    std::vector<Track> tracks;
};

// Reads a file's bytes. False with a reason on anything that is not a well-formed MIDI file;
// unknown chunks are skipped, running status is honoured.
bool Read(const uint8_t* bytes, size_t size, File& out, std::string* error = nullptr);
bool ReadFile(const std::string& hostPath, File& out, std::string* error = nullptr);

// Builds a format-1 file (format 0 with one track). Events at the same tick keep the order
// they were added in, except that note-offs come before anything else there.
class Writer {
public:
    explicit Writer(int ticksPerQuarter = 480);

    int AddTrack(); // the track's index; the first call makes track 0
    void Tempo(int track, uint32_t tick, uint32_t microsPerQuarter);
    void TimeSignature(int track, uint32_t tick, int numerator, int denominatorPow2);
    void TrackName(int track, const std::string& name);
    void Marker(int track, uint32_t tick, const std::string& text);
    void Program(int track, uint32_t tick, int channel, int program);
    void Controller(int track, uint32_t tick, int channel, int controller, int value);
    void NoteOn(int track, uint32_t tick, int channel, int note, int velocity);
    void NoteOff(int track, uint32_t tick, int channel, int note);
    // A note-on and its note-off `duration` ticks later.
    void Note(int track, uint32_t tick, uint32_t duration, int channel, int note, int velocity);
    // Moves the end of the track to at least tick (it is otherwise the last event's tick).
    void EndAt(int track, uint32_t tick);

    std::vector<uint8_t> Bytes() const;
    bool WriteFile(const std::string& hostPath) const;

private:
    struct Pending {
        Event e;
        int order;
        int priority; // 0 note-off, 1 everything else
    };
    void Add(int track, Event e, int priority);

    int m_division;
    std::vector<std::vector<Pending>> m_tracks;
    std::vector<uint32_t> m_end;
    int m_order = 0;
};

} // namespace platform::midi
