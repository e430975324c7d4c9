/*
 * Plays a list of clips one after another with typed captions above and below the picture.
 * NextClip starts a clip, silences the music, loads the captions and lays out the controls; the
 * timer then drives UpdateCaption, while DrawBackground notices the end of a clip and calls
 * NextClip again. When the list runs out the dialog ends with 0. Caption times count from
 * m_dwClipStart, which is set when the captions are loaded, just after the clip starts.
 */
#include "menu/screens/DlgVideo.h"

#include "device/DirectSound.h"
#include "device/GameMusic.h"
#include "device/Surface.h"
#include "files/FileParser.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlAVI.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// The word "blank", in any letter case, stands for an empty line, since ReadCaptions takes a
// really empty value as missing and drops the caption.
std::string captionText(const std::string& value) { return strcasecmp(value.c_str(), "blank") == 0 ? "" : value; }

} // namespace

CDlgVideo::CDlgVideo(CWnd* pParent, const std::vector<std::string>& clips)
    : CDialogBitmap(kTemplate, pParent), m_clips(clips) {
    CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
    menu->ShowCursor(FALSE);
    m_pVideo = dynamic_cast<CCtrlAVI*>(GetControl(kVideo));
    if (m_pVideo) {
        menu->SetFocus(m_pVideo);
        menu->SetCapture(m_pVideo);
    }
    m_pTopText = GetControl(kTopText);
    m_pBottomText = GetControl(kBottomText);
    // NextClip advances before it plays, so -1 makes it begin with clip 0.
    m_nClip = -1;
    NextClip();
}

CDlgVideo::~CDlgVideo() {
    // Only music this screen silenced is brought back: a list with nothing playable leaves the
    // music as it was (the menu can go straight into a dive).
    if (m_bSilenced && GlobalPtr<CGameMusic>::Exists()) GlobalPtr<CGameMusic>::Get()->Silence(0);
}

// Fits the clip into 640x480 without distorting it and centres it. A 320x180 clip gets scale
// min(2, 2.67) = 2, becomes 640x360 and lands at top 60, bottom 420. A 4:3 or unknown size fills
// the screen.
RECT CDlgVideo::VideoRect(int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0 || nWidth * 3 == nHeight * 4) return RECT{0, 0, 640, 480};
    const double scale = std::min(640.0 / nWidth, 480.0 / nHeight);
    const int height = static_cast<int>(nHeight * scale + 0.49);
    const int width = static_cast<int>(nWidth * scale + 0.49);
    const int left = (640 - width) / 2, top = (480 - height) / 2;
    return RECT{left, top, left + width, top + height};
}

void CDlgVideo::NextClip() {
    // Clips that cannot be played are skipped. Without a video control none can, so the loop runs
    // to the end of the list and closes the dialog, possibly while still in the constructor.
    for (;;) {
        ++m_nClip;
        if (m_nClip >= static_cast<int>(m_clips.size())) {
            EndDialog(0);
            return;
        }
        if (m_pVideo && m_pVideo->Play(m_clips[static_cast<size_t>(m_nClip)])) break;
    }
    // The music gives way to the clip's own sound.
    if (GlobalPtr<CGameMusic>::Exists()) {
        GlobalPtr<CGameMusic>::Get()->Silence(1);
        m_bSilenced = true;
    }
    LoadCaptions(m_clips[static_cast<size_t>(m_nClip)]);
    const SIZE size = m_pVideo->GetVideoSize();
    const RECT rc = VideoRect(size.cx, size.cy);
    m_pVideo->MoveWindow(rc);
    // The captions use the free strips: a picture 360 high leaves 60 above and 60 below, while one
    // of full height leaves them no room.
    const int band = (480 - (rc.bottom - rc.top)) / 2;
    if (m_pTopText) m_pTopText->MoveWindow(0, 0, 640, band);
    if (m_pBottomText) m_pBottomText->MoveWindow(0, 480 - band, 640, band);
    GlobalPtr<CMenuGlobal>::Get()->Activate(this);
}

std::vector<CDlgVideo::textInfo> CDlgVideo::ReadCaptions(const std::string& strClip) {
    std::string name = strClip;
    const size_t dot = name.rfind('.');
    // The captions lie beside the clip under the same name: Credits.avi is paired with
    // Credits.txt.
    if (dot != std::string::npos) name = name.substr(0, dot + 1) + "txt";
    std::vector<textInfo> out;
    CFileParser parser(name);
    if (!parser.IsOpen()) return out;
    for (std::string section = parser.ReadSection(); !section.empty(); section = parser.ReadSection()) {
        textInfo info;
        // A section name holds start and duration in seconds, such as "5,3". Sections without both
        // numbers or both texts are left out.
        if (std::sscanf(section.c_str(), "%d,%d", &info.nStart, &info.nDuration) != 2) continue;
        const std::string top = parser.ReadValue();
        if (top.empty()) continue;
        const std::string bottom = parser.ReadValue();
        if (bottom.empty()) continue;
        info.strTop = captionText(top);
        info.strBottom = captionText(bottom);
        out.push_back(std::move(info));
    }
    return out;
}

void CDlgVideo::LoadCaptions(const std::string& strClip) {
    if (!m_pTopText || !m_pBottomText) return;
    m_captions.clear();
    m_pTopText->SetWindowText("");
    m_pBottomText->SetWindowText("");
    m_captions = ReadCaptions(strClip);
    m_nCaption = 0;
    // No real count equals -1, so the first update of a caption always sets the text.
    m_nShownChars = -1;
    m_dwClipStart = platform::GetTickCount();
    SetTimer(kCaptionTimer, 1);
}

void CDlgVideo::UpdateCaption() {
    if (!m_pTopText || !m_pBottomText) return;
    if (m_nCaption >= static_cast<int>(m_captions.size())) return;
    const long t = static_cast<long>(platform::GetTickCount() - m_dwClipStart);
    const textInfo& caption = m_captions[static_cast<size_t>(m_nCaption)];
    if (t / 1000 < caption.nStart) return;
    // Whole seconds are compared and the last one is included: a caption with start 5 and duration
    // 3 stays from 5000 to 8999 ms. The next caption is looked at on the following tick, and the
    // old text stays until that one starts or the list ends.
    if (t / 1000 > caption.nStart + caption.nDuration) {
        ++m_nCaption;
        m_nShownChars = -1;
        if (m_nCaption >= static_cast<int>(m_captions.size())) {
            m_pTopText->SetWindowText("");
            m_pBottomText->SetWindowText("");
        }
        return;
    }
    const std::string top = caption.strTop + std::string(10, ' ');
    const std::string& bottom = caption.strBottom;
    const long longest = static_cast<long>(std::max(top.size(), bottom.size()));
    // Both lines are typed from one count, a character every 50 ms: 1000 ms after the start it is
    // 20, limited by the longer line.
    const int n = static_cast<int>(std::min((t - caption.nStart * 1000L) / 50, longest));
    // Several timer ticks fall within one 50 ms step; without this test each would set the text
    // and click again.
    if (n == m_nShownChars) return;
    m_nShownChars = n;
    const std::string shownTop = top.substr(0, static_cast<size_t>(n));
    const std::string shownBottom = bottom.substr(0, std::min(bottom.size(), static_cast<size_t>(n)));
    m_pTopText->SetWindowText(shownTop);
    m_pBottomText->SetWindowText(shownBottom);
    // The click follows the bottom line, or the top line if there is no bottom text. A space at
    // the end makes no sound, so the ten added to the top line pass silently.
    const std::string& typed = bottom.empty() ? shownTop : shownBottom;
    if (!typed.empty() && typed.back() != ' ') {
        PlaySound(nullptr, nullptr, SND_PURGE);
        PlaySound("Click.wav", nullptr, SND_ASYNC);
    }
}

void CDlgVideo::OnTimer(UINT_PTR id) {
    if (id == kCaptionTimer) UpdateCaption();
    CDialogBitmap::OnTimer(id);
}

void CDlgVideo::DrawBackground(CSurface* pSurface) {
    if (m_bFirstDraw) {
        UpdateData(FALSE);
        m_bFirstDraw = FALSE;
    }
    if (m_pVideo && m_pVideo->IsPlaying() && m_pVideo->IsFinished()) {
        // Blackens both the front and the back surface, so that the last picture of the finished
        // clip does not remain when the next one has another size.
        if (CSurface* primary = CSurface::GetPrimaryChain()) {
            primary->Fill(0);
            primary->Flip();
            primary->CopyFrontToBack(1);
        }
        NextClip();
        return;
    }
    // No picture of its own: what the clip leaves free is black, not the screen before.
    if (pSurface) pSurface->Fill(0);
}
