/*
 * Keeps a process-wide list of named textures and calls the installed loader when a name is not in
 * it. The list and the loader are function-local statics, built on first use. Find looks the name
 * up, asks the loader on a miss and appends whatever comes back, null included, so a failed
 * picture is not tried again.
 */
#include "device/TextureCache.h"

#include "platform/Text.h"
#include "platform/GlobalPtr.h"

#include <cctype>

namespace texturecache {
namespace {

AutoPtr<std::vector<TextureCacheEntry>>& Cache() {
    static AutoPtr<std::vector<TextureCacheEntry>> cache;
    return cache;
}

Loader& CurrentLoader() {
    static Loader loader;
    return loader;
}

TextureCacheEntry* Lookup(std::vector<TextureCacheEntry>& entries, const std::string& name) {
    for (size_t i = entries.size(); i-- > 0;)
        if (platform::EqualsNoCase(entries[i].name, name)) return &entries[i];
    return nullptr;
}

} // namespace

Loader SetLoader(Loader loader) {
    Loader old = std::move(CurrentLoader());
    CurrentLoader() = std::move(loader);
    return old;
}

bool HasLoader() { return static_cast<bool>(CurrentLoader()); }

TextureCacheEntry& Find(const std::string& name) {
    std::vector<TextureCacheEntry>& entries = *Cache().Create();
    if (TextureCacheEntry* e = Lookup(entries, name)) return *e;
    // When the loader raises, nothing has been appended yet, so the next Find of that name loads
    // again.
    platform::RasterTexture* texture = CurrentLoader() ? CurrentLoader()(name) : nullptr;
    // The entry takes over the loader's reference.
    entries.emplace_back(name, texture);
    return *Lookup(entries, name);
}

size_t Count() { return Cache().IsEmpty() ? 0 : Cache()->size(); }

// Counts 16 bits a texel: a 64 by 32 texture adds 2 * 64 * 32 = 4096 bytes.
size_t TexelBytes() {
    size_t bytes = 0;
    if (!Cache().IsEmpty())
        for (const TextureCacheEntry& e : *Cache())
            if (e.texture) bytes += sizeof(uint16_t) * static_cast<size_t>(e.texture->Width()) * e.texture->Height();
    return bytes;
}

// The loader stays installed, so a later Find fills a new list.
void Reset() { Cache().Reset(); }

} // namespace texturecache
