/*
 * Creates one display object, holds it through two pointers that each own a reference, and steers
 * its mode and its choice of 3-D device. The constructor picks the driver, creates the object and
 * registers the instance as its last step, so a throw leaves nothing registered. SetMode and
 * FlipToGDI reach the object through GetDD4, which throws on null, while Find3DDevice tests the
 * pointer itself and returns an empty GUID. The destructor unregisters first, then restores the
 * mode and drops both references.
 */
#include "device/DirectDraw.h"

#include "device/Surface.h"

#include "platform/fs/Settings.h"

#include <algorithm>
#include <vector>

CDirectDraw::CDirectDraw() {
    using platform::gfx::Guid;
    // A configured driver: a value whose first bytes (at most 16) are not all zero.
    Guid driver;
    bool configured = false;
    std::vector<uint8_t> value;
    if (platform::settings::GetProfileBinary("Options", "Screen", value) && !value.empty()) {
        // A short value is padded with zeros and a long one is cut: 4 bytes fill bytes[0] to
        // bytes[3], and 20 bytes lose their last 4.
        const size_t n = std::min<size_t>(value.size(), 16);
        if (std::any_of(value.begin(), value.begin() + long(n), [](uint8_t b) { return b != 0; })) {
            uint8_t bytes[16] = {};
            std::copy_n(value.begin(), n, bytes);
            driver = Guid::FromBytes(bytes);
            configured = true;
        }
    }
    if (FAILED(platform::gfx::Display::Create(configured ? &driver : nullptr, &m_pDD))) throw 1;
    // The one object serves as both interfaces.
    m_pDD->AddRef();
    // The reference just added belongs to this pointer, so the destructor can release both.
    m_pDD4 = m_pDD;
    if (!m_pDD4) throw 2;
    m_bPrimaryDriver = configured ? 0 : 1;
    m_pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    GlobalPtr<CDirectDraw>::Register(this);
}

CDirectDraw::~CDirectDraw() {
    GlobalPtr<CDirectDraw>::Unregister(this);
    if (m_pDD) {
        m_pDD->RestoreDisplayMode();
        m_pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }
    if (m_pDD4) m_pDD4->Release();
    if (m_pDD) m_pDD->Release();
}

HRESULT CDirectDraw::SetMode(void* hWnd, int nWidth, int nHeight, int nBitsPerPixel) {
    platform::gfx::Display* dd = GetDD4();
    // The exclusive level comes first because DirectDraw changes the display mode for the window
    // that holds it.
    dd->SetCooperativeLevel(hWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    HRESULT hr = dd->SetDisplayMode(DWORD(nWidth), DWORD(nHeight), DWORD(nBitsPerPixel), 0, 0);
    if (SUCCEEDED(hr)) m_bModeSet = 1;
    return hr;
}

platform::gfx::Display* CDirectDraw::GetDD4() const {
    if (!m_pDD4) throw CAutoRelease<platform::gfx::Display>::error{};
    return m_pDD4;
}

platform::gfx::Guid CDirectDraw::Find3DDevice() {
    using platform::gfx::DeviceDesc;
    using platform::gfx::Guid;
    if (!m_pDD) return Guid{};
    struct Record {
        int hardware = 0, mono = 0;
        Guid chosen;
        int count = 0;
    } rec;
    m_pDD->EnumDevices([&](const Guid& guid, const std::string&, const DeviceDesc& hw,
                           const DeviceDesc& sw) {
        // A zero colour model in the hardware description means the device is judged by its
        // software description.
        const bool isHw = hw.colorModel != 0;
        const DeviceDesc& d = isHw ? hw : sw;
        // Returning true continues the enumeration; a device that cannot render to 16 bits leaves
        // rec untouched.
        if (!(d.renderBitDepths & DDBD_16)) return true;
        const bool rgb = d.colorModel == D3DCOLOR_RGB;
        if (rec.count == 0 || (isHw && !rec.hardware) || (isHw && rgb && rec.mono) ||
            (!isHw && !rec.hardware && rgb && rec.mono))
            rec.chosen = guid;
        rec.hardware = isHw ? 1 : 0;
        rec.mono = (d.colorModel & D3DCOLOR_MONO) ? 1 : 0;
        ++rec.count;
        return true;
    });
    return rec.chosen;
}

void CDirectDraw::FlipToGDI(int bNoFlip) {
    if (!m_bPrimaryDriver) return;
    GetDD4()->FlipToGDISurface();
    if (!bNoFlip)
        if (CSurface* primary = CSurface::GetPrimaryChain()) primary->Flip();
}
