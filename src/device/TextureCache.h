// The texture cache: every texture of the 3-D scene, loaded once by name and shared. Entries are
// only ever appended; names compare ignoring letter case, newest entry first.
//
// Loading a name that is not cached is the job of the loader the display side installs
// (the texture surface: the bitmap file found through the file manager, keyed with magenta).
#pragma once

#include "platform/raster/RasterDevice.h"

#include <functional>
#include <string>
#include <vector>

// One cache entry: the name as the caller gave it and the texture, of which it holds a reference.
struct TextureCacheEntry {
    std::string name;
    platform::RasterTexture* texture = nullptr;

    TextureCacheEntry() = default;
    TextureCacheEntry(std::string n, platform::RasterTexture* t) : name(std::move(n)), texture(t) {}
    TextureCacheEntry(const TextureCacheEntry& o) : name(o.name), texture(o.texture) {
        if (texture) texture->AddRef();
    }
    TextureCacheEntry& operator=(const TextureCacheEntry& o) {
        if (this != &o) {
            if (o.texture) o.texture->AddRef();
            if (texture) texture->Release();
            name = o.name;
            texture = o.texture;
        }
        return *this;
    }
    ~TextureCacheEntry() {
        if (texture) texture->Release();
    }
};

namespace texturecache {

// Makes the texture for a name not yet cached: a new reference, or null when the picture was
// found but no texture could be made of it. It may raise (a bitmap found nowhere raises the
// integer 1).
using Loader = std::function<platform::RasterTexture*(const std::string& name)>;

// Installs the loader; returns the previous one.
Loader SetLoader(Loader loader);
bool HasLoader();

// The entry for the name, loading it first when it is not cached. The entry lives in the
// cache; read its texture at once and add a reference of your own to keep it. Without a
// loader, a name not cached gets an entry without a texture.
TextureCacheEntry& Find(const std::string& name);

// How many entries the cache holds (0 before first use).
size_t Count();

// The bytes of texels the cached textures hold (what the cache keeps in memory).
size_t TexelBytes();

// Empties the cache, releasing every texture (program end; tests).
void Reset();

} // namespace texturecache
