#include "audio/Smf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace content::midi {

namespace {

struct Event {
    uint32_t tick;
    int order; // at one tick: meta and set-up first, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

void PutVlq(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = uint8_t(v & 0x7F);
    while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) b.push_back(tmp[--n]);
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

std::vector<uint8_t> Meta(uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {0xFF, type};
    PutVlq(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Chunk(const std::vector<Event>& events, uint32_t end) {
    std::vector<Event> ev = events;
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const Event& e : ev) {
        PutVlq(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    PutVlq(body, end - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> b = {'M', 'T', 'r', 'k'};
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

} // namespace

std::vector<uint8_t> EncodeSmf(const Song& song) {
    if (song.bpm <= 0 || song.ticksPerQuarter == 0 || song.lengthTicks == 0)
        throw std::invalid_argument("song without tempo or length: " + song.title);
    const uint32_t end = song.lengthTicks;

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    Put32(file, 6);
    Put16(file, 1);
    Put16(file, uint16_t(song.tracks.size() + 1));
    Put16(file, song.ticksPerQuarter);

    // Conductor track.
    std::vector<Event> cond;
    cond.push_back({0, 0, Meta(0x03, Text(song.title))});
    int denomLog2 = 2; // quarter-note beats
    cond.push_back({0, 0, Meta(0x58, {uint8_t(song.beatsPerBar), uint8_t(denomLog2), 24, 8})});
    uint32_t usPerQuarter = uint32_t(std::lround(60000000.0 / song.bpm));
    cond.push_back({0, 0, Meta(0x51, {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)})});
    if (song.loop) {
        cond.push_back({0, 1, Meta(0x06, Text("loopStart"))});
        cond.push_back({end, 1, Meta(0x06, Text("loopEnd"))});
    }
    std::vector<uint8_t> c = Chunk(cond, end);
    file.insert(file.end(), c.begin(), c.end());

    for (const Track& t : song.tracks) {
        if (t.channel > 15) throw std::invalid_argument("bad channel in " + song.title);
        const uint8_t ch = t.channel;
        std::vector<Event> ev;
        ev.push_back({0, 0, Meta(0x03, Text(t.name))});
        if (ch != kDrumChannel) ev.push_back({0, 1, {uint8_t(0xC0 | ch), uint8_t(t.program & 0x7F)}});
        ev.push_back({0, 2, {uint8_t(0xB0 | ch), 7, uint8_t(t.volume & 0x7F)}});
        ev.push_back({0, 2, {uint8_t(0xB0 | ch), 10, uint8_t(t.pan & 0x7F)}});
        ev.push_back({0, 2, {uint8_t(0xB0 | ch), 91, uint8_t(t.reverb & 0x7F)}});
        ev.push_back({0, 2, {uint8_t(0xB0 | ch), 93, uint8_t(t.chorus & 0x7F)}});
        for (const Control& k : t.controls)
            if (k.tick < end) ev.push_back({k.tick, 3, {uint8_t(0xB0 | ch), uint8_t(k.controller & 0x7F), uint8_t(k.value & 0x7F)}});

        // Per key, notes in time order; one that starts while its key sounds ends the earlier.
        std::map<uint8_t, std::vector<Note>> byKey;
        for (const Note& n : t.notes)
            if (n.tick < end && n.length > 0 && n.velocity > 0) byKey[n.key & 0x7F].push_back(n);
        for (auto& [key, list] : byKey) {
            std::stable_sort(list.begin(), list.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
            for (size_t i = 0; i < list.size(); ++i) {
                uint32_t off = std::min(end, list[i].tick + list[i].length);
                if (i + 1 < list.size()) {
                    if (list[i + 1].tick == list[i].tick) continue; // the same note twice: keep one
                    off = std::min(off, list[i + 1].tick);
                }
                ev.push_back({list[i].tick, 5, {uint8_t(0x90 | ch), key, uint8_t(std::min<int>(127, list[i].velocity))}});
                ev.push_back({off, 4, {uint8_t(0x80 | ch), key, 0}});
            }
        }
        std::vector<uint8_t> tc = Chunk(ev, end);
        file.insert(file.end(), tc.begin(), tc.end());
    }
    return file;
}

} // namespace content::midi
