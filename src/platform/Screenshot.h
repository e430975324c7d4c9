// Numbered screenshots: marrowfin-0001.png, marrowfin-0002.png, ... in a folder; a number
// already taken is never written over.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes the 5-6-5 picture (pitch in pixels) as the next free number in folder (made when
// missing). Returns the file's path, or "" with a message in error.
std::string WriteNumberedScreenshot(const std::string& folder, const uint16_t* pixels, int width,
                                    int height, int pitch, std::string& error);

} // namespace platform
