// Texture surfaces: bitmap files loaded once, by name, into texture surfaces keyed with magenta
// and handed to the 3-D device; shared through the texture cache.
#pragma once

#include "device/Surface.h"
#include "device/TextureCache.h"

#include <string>

class CTextureSurface : public CSurface {
public:
    using textureCacheMember = TextureCacheEntry;

    CTextureSurface() = default;
    ~CTextureSurface() override = default;

    // A texture surface: not an off-screen plain surface, managed by the device.
    HRESULT CreateFromDesc(platform::gfx::SurfaceDesc& desc) override;

    // The cache entry for a name, loading the texture first when the name is not cached.
    static textureCacheMember& FindTexture(const std::string& name);

    // Loads the bitmap of a name (".bmp" appended unless the name contains it) found through
    // the file manager into a texture surface keyed with magenta, and makes the device's
    // texture of it: a new reference, or null when no surface could be made. A bitmap found
    // nowhere raises the integer 1; a missing file manager its GlobalPtr error.
    static platform::RasterTexture* LoadTexture(const std::string& name);
};
