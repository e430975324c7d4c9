// The profile reader: any bytes give a profile without reading out of bounds; only 256 bytes
// are one, its name always ends in a NUL, and it writes back to bytes that read the same.
#include "files/saved/Profile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    diverProfile p;
    p.nSuit = 5;
    bool ok = ParseProfile(bytes, p);
    if (ok != (size == kProfileSize)) std::abort();
    if (std::memchr(p.name, 0, sizeof p.name) == nullptr || p.Name().size() > kProfileNameMax)
        std::abort();
    std::vector<uint8_t> written = ProfileBytes(p);
    if (!ok) {
        if (written != ProfileBytes(diverProfile{})) std::abort();
        return 0;
    }
    // Everything but the name's last byte is kept as it was.
    for (size_t i = 0; i < kProfileSize; ++i)
        if (i != 168 + 63 && written[i] != data[i]) std::abort();
    diverProfile again;
    if (!ParseProfile(std::string_view(reinterpret_cast<const char*>(written.data()), written.size()),
                      again) ||
        ProfileBytes(again) != written)
        std::abort();
    // The suit textures of any profile are names of three digits or the defaults.
    g_profile = p;
    std::string model = BuildSuitTextures();
    if (model != "f_lngtextures000" && model != "m_lngtextures000") std::abort();
    return 0;
}
