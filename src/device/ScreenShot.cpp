/*
 * The front buffer goes to disk by two routes: the BMP route locks it and scales each channel by
 * the surface's own masks, while the PNG route reads the pixels directly as 5-6-5 colour. On both,
 * the overload without a chain looks up the primary chain and hands over to the one that takes it.
 */
#include "device/ScreenShot.h"

#include "device/Surface.h"
#include "platform/gfx/Bmp.h"
#include "platform/fs/Files.h"
#include "platform/gfx/Png.h"

namespace {

// The front buffer's pixels, each channel scaled to 0..255 by its mask: the integer part of
// 255 / mask * (pixel & mask).
bool Capture(CSurface& chain, platform::RgbImage& image) {
    platform::gfx::Surface* front = chain.GetFront();
    if (!front) return false;
    platform::gfx::SurfaceDesc desc;
    // Past this point the surface is locked, so any new exit has to go through the Unlock below.
    if (FAILED(front->Lock(nullptr, desc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK))) return false;
    const auto& pf = desc.pixelFormat;
    const uint32_t masks[3] = {pf.rMask, pf.gMask, pf.bMask};
    image.width = int(desc.width);
    image.height = int(desc.height);
    image.rgb.resize(size_t(desc.width) * desc.height * 3);
    const auto* base = static_cast<const uint8_t*>(desc.surface);
    for (uint32_t y = 0; y < desc.height; ++y) {
        // Rows are stepped by the pitch in bytes, which may exceed the width; pixels are read as
        // 16 bits whatever the masks say.
        const auto* row = reinterpret_cast<const uint16_t*>(base + size_t(y) * size_t(desc.pitch));
        for (uint32_t x = 0; x < desc.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint64_t m = masks[c];
                // Dividing by the mask needs no shift: with mask 0xF800 and masked pixel 0x8000,
                // 255 * 32768 / 63488 gives 131. The 64-bit mask keeps the product from
                // overflowing, and an absent channel becomes 0.
                image.rgb[(size_t(y) * desc.width + x) * 3 + c] =
                    m ? uint8_t(255 * (row[x] & m) / m) : 0;
            }
    }
    front->Unlock(nullptr);
    return true;
}

} // namespace

bool WriteScreenShot(const std::string& strFileName, CSurface& chain) {
    platform::RgbImage image;
    if (!Capture(chain, image)) return false;
    std::string error;
    // The game file name is mapped to a host path here, whereas the PNG functions take a host path
    // as it is.
    return platform::bmp::WriteFile24(platform::fs::HostPath(strFileName), image, error);
}

bool WriteScreenShot(const std::string& strFileName) {
    CSurface* primary = CSurface::GetPrimaryChain();
    return primary && WriteScreenShot(strFileName, *primary);
}

bool WriteFrontBufferPng(const std::string& hostPath, CSurface& chain, std::string& error) {
    platform::gfx::Surface* front = chain.GetFront();
    if (!front) {
        error = "no picture to write";
        return false;
    }
    return platform::WritePng(hostPath,
                              platform::RgbFrom565(front->Pixels(), front->Width(),
                                                   front->Height(), front->PitchPixels()),
                              error);
}

bool WriteFrontBufferPng(const std::string& hostPath, std::string& error) {
    CSurface* primary = CSurface::GetPrimaryChain();
    if (!primary) {
        error = "no primary surface";
        return false;
    }
    return WriteFrontBufferPng(hostPath, *primary, error);
}
