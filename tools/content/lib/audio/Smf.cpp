/*
 * Turns a composed Song into MIDI bytes through the platform's Writer. The song is checked before
 * anything is written; then come the conductor track and the instrument tracks, each with its
 * setup at tick 0, its controller changes and its notes. Every track is ended at the song's
 * length.
 */
#include "content/lib/audio/Smf.h"

#include "platform/audio/Midi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace content::midi {

std::vector<uint8_t> EncodeSmf(const Song& song) {
    if (song.bpm <= 0 || song.ticksPerQuarter == 0 || song.lengthTicks == 0)
        throw std::invalid_argument("song without tempo or length: " + song.title);
    const uint32_t end = song.lengthTicks;
    platform::midi::Writer w(song.ticksPerQuarter);

    const int cond = w.AddTrack();
    w.TrackName(cond, song.title);
    w.TimeSignature(cond, 0, song.beatsPerBar, 2); // quarter-note beats
    // MIDI counts tempo in microseconds per quarter note: 120 bpm gives 500000.
    w.Tempo(cond, 0, uint32_t(std::lround(60000000.0 / song.bpm)));
    if (song.loop) w.Marker(cond, 0, "loop");
    w.EndAt(cond, end);

    for (const Track& t : song.tracks) {
        if (t.channel > 15) throw std::invalid_argument("bad channel in " + song.title);
        const int ch = t.channel;
        const int tr = w.AddTrack();
        w.TrackName(tr, t.name);
        if (ch != kDrumChannel) w.Program(tr, 0, ch, t.program);
        w.Controller(tr, 0, ch, 7, t.volume);
        w.Controller(tr, 0, ch, 10, t.pan);
        w.Controller(tr, 0, ch, 91, t.reverb);
        w.Controller(tr, 0, ch, 93, t.chorus);
        std::vector<Control> controls = t.controls;
        // A stable sort keeps changes on the same tick in the order they were composed.
        std::stable_sort(controls.begin(), controls.end(), [](const Control& a, const Control& b) { return a.tick < b.tick; });
        for (const Control& k : controls)
            if (k.tick < end) w.Controller(tr, k.tick, ch, k.controller, k.value);

        // Per key, notes in time order; one that starts while its key sounds ends the earlier.
        std::map<uint8_t, std::vector<Note>> byKey;
        for (const Note& n : t.notes)
            if (n.tick < end && n.length > 0 && n.velocity > 0) byKey[n.key & 0x7F].push_back(n);
        for (auto& [key, list] : byKey) {
            std::stable_sort(list.begin(), list.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
            for (size_t i = 0; i < list.size(); ++i) {
                // A note ends at the first of three points: its own end, the end of the song, or
                // the next start on its key. With starts at 0 and 240, both 480 long, the first is
                // cut to 240.
                uint32_t off = std::min(end, list[i].tick + list[i].length);
                if (i + 1 < list.size()) {
                    // The earlier twin is skipped, so the last one composed is kept.
                    if (list[i + 1].tick == list[i].tick) continue; // the same note twice: keep one
                    off = std::min(off, list[i + 1].tick);
                }
                w.Note(tr, list[i].tick, off - list[i].tick, ch, key, std::min<int>(127, list[i].velocity));
            }
        }
        w.EndAt(tr, end);
    }
    return w.Bytes();
}

} // namespace content::midi
