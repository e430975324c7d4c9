// Small clips for the menu tests: solid-colour pictures written with the clip writer.
#pragma once

#include "platform/video/Video.h"

#include <cstdint>
#include <string>
#include <vector>

namespace menutest {

inline uint16_t To565(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// frames pictures of one colour at fps pictures a second, without sound.
inline bool WriteSolidClip(const std::string& hostPath, int width, int height, uint16_t colour, int frames = 6,
                           int fps = 10) {
    platform::ClipOptions o;
    o.width = width;
    o.height = height;
    o.framesPerSecond = fps;
    o.codec = platform::ClipOptions::Codec::Mjpeg;
    o.quality = 2;
    o.audioChannels = 0;
    platform::ClipWriter w;
    if (!w.Open(hostPath, o)) return false;
    std::vector<uint16_t> px(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    for (int i = 0; i < frames; ++i)
        if (!w.AddFrame(px.data(), width)) return false;
    return w.Close();
}

} // namespace menutest
