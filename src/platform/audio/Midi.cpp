/*
 * Parses standard MIDI files into tracks of events at absolute ticks, and builds such files from
 * events added in any order. Read checks the header and walks the chunks, giving each track chunk
 * to readTrack, which sums delta times into ticks. In the Writer, the event methods all end in
 * Add, which stores each event with a priority and an arrival number. Bytes then sorts copies of
 * the tracks, turns ticks back into deltas and closes each track, so more can be added and Bytes
 * called again.
 */
#include "platform/audio/Midi.h"
#include "platform/fs/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::midi {

namespace {

// Always returns false, so a caller can record the reason and leave in one statement; error may be
// null.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Built byte by byte because MIDI stores numbers with the high byte first, whatever the host's
// order.
uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Reads a variable-length quantity of at most four bytes.
bool readVlq(const uint8_t* p, size_t size, size_t& pos, uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= size) return false;
        uint8_t b = p[pos++];
        // Each byte adds seven bits, high group first, and a set top bit means more follow: 0x81
        // 0x48 gives (1 << 7) | 0x48 = 200. A fourth byte that still has the top bit set is
        // rejected.
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. The channel in the low four bits plays no part.
int dataBytes(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

bool readTrack(const uint8_t* p, size_t size, Track& track, std::string* error) {
    size_t pos = 0;
    uint64_t tick = 0;
    // The last channel status, reused when an event starts with a data byte; 0 means there is none
    // to reuse.
    uint8_t running = 0;
    while (pos < size) {
        uint32_t delta = 0;
        if (!readVlq(p, size, pos, delta)) return fail(error, "bad delta time");
        tick += delta;
        // Keeps the sum within the 32-bit tick of an event, and within a signed int as well.
        if (tick > 0x7FFFFFFF) return fail(error, "track too long");
        if (pos >= size) return fail(error, "event cut short");
        Event e;
        e.tick = static_cast<uint32_t>(tick);
        uint8_t b = p[pos];
        if (b == 0xFF) {
            if (pos + 2 > size) return fail(error, "meta event cut short");
            e.status = 0xFF;
            e.metaType = p[pos + 1];
            pos += 2;
            uint32_t len = 0;
            // Comparing with the bytes left, instead of adding len to pos, avoids overflow on a
            // huge length; pos never exceeds size here.
            if (!readVlq(p, size, pos, len) || len > size - pos) return fail(error, "meta event cut short");
            e.bytes.assign(p + pos, p + pos + len);
            pos += len;
            // Meta and system exclusive events cancel the running status, so the next channel
            // message must bring its own.
            running = 0;
            // Taken before e is moved from. The end marker itself is kept as an event, and bytes
            // after it are not read.
            bool end = e.metaType == kMetaEndOfTrack;
            track.events.push_back(std::move(e));
            if (end) return true;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            e.status = b;
            ++pos;
            uint32_t len = 0;
            if (!readVlq(p, size, pos, len) || len > size - pos) return fail(error, "system exclusive cut short");
            e.bytes.assign(p + pos, p + pos + len);
            pos += len;
            running = 0;
            track.events.push_back(std::move(e));
            continue;
        }
        if (b & 0x80) {
            if (b >= 0xF0) return fail(error, "system message in a track");
            // With 90 3C 40 00 3E 40, the second note has a zero delta and no status of its own,
            // so 0x90 is used again. In that case pos already stands on the first data byte and is
            // not advanced.
            running = b;
            ++pos;
        } else if (!running) {
            return fail(error, "data byte without a status");
        }
        e.status = running;
        int n = dataBytes(running);
        if (pos + static_cast<size_t>(n) > size) return fail(error, "channel message cut short");
        e.data1 = p[pos] & 0x7F;
        e.data2 = n == 2 ? (p[pos + 1] & 0x7F) : 0;
        if ((p[pos] & 0x80) || (n == 2 && (p[pos + 1] & 0x80))) return fail(error, "status byte inside a message");
        pos += static_cast<size_t>(n);
        track.events.push_back(std::move(e));
    }
    // A track without its end marker ends where its bytes end.
    return true;
}

void putVlq(std::vector<uint8_t>& out, uint32_t v) {
    // A 32-bit value needs at most five groups of seven bits. They are collected lowest first and
    // written out backwards: 200 is stored as 0x48, 0x81 and written as 81 48.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = static_cast<uint8_t>(v & 0x7F);
    while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n--) out.push_back(buf[n]);
}
// A delta time is at most four bytes (28 bits); a longer gap is bridged by empty text events.
constexpr uint32_t kMaxDelta = 0x0FFFFFFF;
void putDelta(std::vector<uint8_t>& out, uint32_t delta) {
    // A gap of 0x10000000 becomes a delta of 0x0FFFFFFF, an empty text event, and a delta of 1.
    for (; delta > kMaxDelta; delta -= kMaxDelta) {
        putVlq(out, kMaxDelta);
        out.insert(out.end(), {0xFF, kMetaText, 0x00});
    }
    putVlq(out, delta);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

} // namespace

bool Read(const uint8_t* bytes, size_t size, File& out, std::string* error) {
    out = File{};
    // Fourteen bytes are the eight of the chunk head plus the six header fields, so the fixed
    // reads and size - 8 below stay in range.
    if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return fail(error, "not a MIDI file");
    uint32_t hlen = be32(bytes + 4);
    if (hlen < 6 || hlen > size - 8) return fail(error, "bad MIDI header");
    out.format = be16(bytes + 8);
    int ntracks = be16(bytes + 10);
    int16_t division = static_cast<int16_t>(be16(bytes + 12));
    if (out.format > 2) return fail(error, "unknown MIDI file format");
    if (division == 0) return fail(error, "no time division");
    // A negative division is SMPTE time: the high byte holds the negated frame rate and the low
    // byte the ticks per frame. 0xE728 is 25 frames of 40 ticks, 1000 ticks a second.
    if (division < 0 && ((-(division >> 8)) <= 0 || (division & 0xFF) == 0)) return fail(error, "bad SMPTE division");
    out.division = division;
    // Starts after the declared header length, so a header longer than six bytes is skipped whole.
    size_t pos = 8 + static_cast<size_t>(hlen);
    // Chunks of other types are stepped over and do not count as tracks. Fewer tracks than the
    // header promises are accepted, as long as there is one.
    while (pos + 8 <= size && static_cast<int>(out.tracks.size()) < ntracks) {
        uint32_t len = be32(bytes + pos + 4);
        if (len > size - pos - 8) return fail(error, "chunk runs past the end of the file");
        if (std::memcmp(bytes + pos, "MTrk", 4) == 0) {
            Track t;
            if (!readTrack(bytes + pos + 8, len, t, error)) return false;
            out.tracks.push_back(std::move(t));
        }
        pos += 8 + static_cast<size_t>(len);
    }
    if (out.tracks.empty()) return fail(error, "no tracks");
    return true;
}

bool ReadFile(const std::string& hostPath, File& out, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!fs::ReadHostFile(hostPath, bytes, fs::kMaxWholeFile, &why)) return fail(error, why);
    // The path is put before a parse error, since Read knows only the bytes.
    if (!Read(bytes.data(), bytes.size(), out, &why)) return fail(error, hostPath + ": " + why);
    return true;
}

// Held to 1..0x7FFF, because zero is no valid division and a set top bit would be read as SMPTE
// time.
Writer::Writer(int ticksPerQuarter) : m_division(ticksPerQuarter < 1 ? 1 : (ticksPerQuarter > 0x7FFF ? 0x7FFF : ticksPerQuarter)) {}

int Writer::AddTrack() {
    m_tracks.emplace_back();
    // m_end runs parallel to m_tracks, one end tick per track, so both must grow together.
    m_end.push_back(0);
    return static_cast<int>(m_tracks.size()) - 1;
}

// Creates tracks up to the index asked for: adding to track 2 of an empty writer makes tracks 0, 1
// and 2. A negative index is ignored.
void Writer::Add(int track, Event e, int priority) {
    while (track >= static_cast<int>(m_tracks.size())) AddTrack();
    if (track < 0) return;
    m_end[static_cast<size_t>(track)] = std::max(m_end[static_cast<size_t>(track)], e.tick);
    m_tracks[static_cast<size_t>(track)].push_back({std::move(e), m_order++, priority});
}

void Writer::Tempo(int track, uint32_t tick, uint32_t us) {
    Event e;
    e.tick = tick;
    e.status = 0xFF;
    e.metaType = kMetaTempo;
    // Tempo is microseconds per quarter note in three bytes, hence the upper limit. 500000 (120
    // beats a minute) is written as 07 A1 20.
    us = std::clamp<uint32_t>(us, 1, 0xFFFFFF);
    e.bytes = {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)};
    Add(track, std::move(e), 1);
}

void Writer::TimeSignature(int track, uint32_t tick, int numerator, int denominatorPow2) {
    Event e;
    e.tick = tick;
    e.status = 0xFF;
    e.metaType = kMetaTimeSignature;
    // The denominator is given as a power of two, so 6/8 is 6 and 3. The last two bytes are MIDI
    // clocks per metronome click and 32nd notes per quarter.
    e.bytes = {static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPow2), 24, 8};
    Add(track, std::move(e), 1);
}

void Writer::TrackName(int track, const std::string& name) {
    Event e;
    e.status = 0xFF;
    e.metaType = kMetaTrackName;
    e.bytes.assign(name.begin(), name.end());
    Add(track, std::move(e), 1);
}

void Writer::Marker(int track, uint32_t tick, const std::string& text) {
    Event e;
    e.tick = tick;
    e.status = 0xFF;
    e.metaType = kMetaMarker;
    e.bytes.assign(text.begin(), text.end());
    Add(track, std::move(e), 1);
}

void Writer::Program(int track, uint32_t tick, int channel, int program) {
    Event e;
    e.tick = tick;
    e.status = static_cast<uint8_t>(0xC0 | (channel & 0x0F));
    e.data1 = static_cast<uint8_t>(program & 0x7F);
    Add(track, std::move(e), 1);
}

void Writer::Controller(int track, uint32_t tick, int channel, int controller, int value) {
    Event e;
    e.tick = tick;
    e.status = static_cast<uint8_t>(0xB0 | (channel & 0x0F));
    e.data1 = static_cast<uint8_t>(controller & 0x7F);
    e.data2 = static_cast<uint8_t>(value & 0x7F);
    Add(track, std::move(e), 1);
}

void Writer::NoteOn(int track, uint32_t tick, int channel, int note, int velocity) {
    Event e;
    e.tick = tick;
    e.status = static_cast<uint8_t>(0x90 | (channel & 0x0F));
    e.data1 = static_cast<uint8_t>(note & 0x7F);
    e.data2 = static_cast<uint8_t>(velocity & 0x7F);
    Add(track, std::move(e), 1);
}

void Writer::NoteOff(int track, uint32_t tick, int channel, int note) {
    Event e;
    e.tick = tick;
    e.status = static_cast<uint8_t>(0x80 | (channel & 0x0F));
    e.data1 = static_cast<uint8_t>(note & 0x7F);
    e.data2 = 64;
    // Priority 0 sorts a note's end before everything else at its tick. When the same note starts
    // again at that tick, the old end would otherwise silence the new start.
    Add(track, std::move(e), 0);
}

void Writer::Note(int track, uint32_t tick, uint32_t duration, int channel, int note, int velocity) {
    NoteOn(track, tick, channel, note, velocity);
    NoteOff(track, tick + duration, channel, note);
}

// Can only move a track's end later, which leaves silence after its last event; an earlier tick
// changes nothing.
void Writer::EndAt(int track, uint32_t tick) {
    while (track >= static_cast<int>(m_tracks.size())) AddTrack();
    if (track >= 0) m_end[static_cast<size_t>(track)] = std::max(m_end[static_cast<size_t>(track)], tick);
}

std::vector<uint8_t> Writer::Bytes() const {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    // An empty writer still yields one track with just an end marker, since Read refuses a file
    // without tracks. One track is written as format 0, several as format 1.
    size_t count = std::max<size_t>(m_tracks.size(), 1);
    put16(out, count == 1 ? 0 : 1);
    put16(out, static_cast<uint16_t>(count));
    put16(out, static_cast<uint16_t>(m_division));
    for (size_t t = 0; t < count; ++t) {
        std::vector<Pending> events = t < m_tracks.size() ? m_tracks[t] : std::vector<Pending>{};
        std::stable_sort(events.begin(), events.end(), [](const Pending& a, const Pending& b) {
            if (a.e.tick != b.e.tick) return a.e.tick < b.e.tick;
            if (a.priority != b.priority) return a.priority < b.priority;
            // The arrival number keeps events of equal tick and priority in the order they were
            // added.
            return a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t last = 0;
        for (const auto& pe : events) {
            const Event& e = pe.e;
            // The sort makes ticks ascend, so this unsigned difference cannot wrap.
            putDelta(body, e.tick - last);
            last = e.tick;
            if (e.status == 0xFF) {
                body.push_back(0xFF);
                body.push_back(e.metaType);
                putVlq(body, static_cast<uint32_t>(e.bytes.size()));
                body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                body.push_back(e.status);
                putVlq(body, static_cast<uint32_t>(e.bytes.size()));
                body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            } else {
                // The status is written for every message; running status is not used on output.
                body.push_back(e.status);
                body.push_back(e.data1);
                if (dataBytes(e.status) == 2) body.push_back(e.data2);
            }
        }
        // Never before the last event, so the delta to the end marker cannot wrap either.
        uint32_t end = t < m_end.size() ? std::max(m_end[t], last) : last;
        putDelta(body, end - last);
        body.insert(body.end(), {0xFF, kMetaEndOfTrack, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length comes before the data, which is why the body is built in its own buffer
        // first.
        put32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool Writer::WriteFile(const std::string& hostPath) const {
    std::vector<uint8_t> bytes = Bytes();
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the test so that the file is closed even after a short write;
    // buffered bytes may also fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok;
}

} // namespace platform::midi
