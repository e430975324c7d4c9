/*
 * Turns a bitmap file into a texture for the cache. FindTexture installs LoadTexture as the loader
 * on first need, and the cache calls it back for a name it lacks.
 */
#include "device/TextureSurface.h"

#include "device/ImageFiles.h"
#include "files/MgrFile.h"
#include "platform/GlobalPtr.h"

// The caps are changed in the caller's description before the base class creates the surface from
// it.
HRESULT CTextureSurface::CreateFromDesc(platform::gfx::SurfaceDesc& desc) {
    desc.caps.caps &= ~DDSCAPS_OFFSCREENPLAIN;
    desc.caps.caps |= DDSCAPS_TEXTURE;
    desc.caps.caps2 |= DDSCAPS2_TEXTUREMANAGE;
    return CSurface::CreateFromDesc(desc);
}

CTextureSurface::textureCacheMember& CTextureSurface::FindTexture(const std::string& name) {
    // Bitmap files are the textures' source unless another loader was installed (tests).
    if (!texturecache::HasLoader()) texturecache::SetLoader(&CTextureSurface::LoadTexture);
    return texturecache::Find(name);
}

platform::RasterTexture* CTextureSurface::LoadTexture(const std::string& name) {
    std::string fileName = name;
    if (fileName.find(".bmp") == std::string::npos) fileName += ".bmp";
    const std::string path = GlobalPtr<CMgrFile>::Get()->FindFile(fileName);
    CTextureSurface surface;
    surface.LoadBitmap(RegisterImageFile(path), 0);
    // The key must be set before the texture is made below, because its flag and pixel value are
    // passed to Create along with the pixels.
    surface.SetColorKey(RGB(255, 0, 255));
    platform::gfx::Surface* s = surface.GetFront();
    if (!s || s->Width() <= 0 || s->Height() <= 0) return nullptr;
    return platform::RasterTexture::Create(s->Pixels(), s->Width(), s->Height(), s->PitchPixels(), s->HasColorKey(),
                                           s->ColorKeyValue());
}
