// The video control: plays a clip with its sound, decoding the clip's next picture into an
// off-screen surface of the clip's size each drawn frame and stretching it over the control.
// A click or a released key stops the clip; the screen notices through IsFinished.
#pragma once

#include "device/Surface.h"
#include "menu/CtrlBase.h"

#include <memory>
#include <string>

namespace platform {
class VideoClip;
}

class CCtrlAVI : public CCtrlBase {
public:
    CCtrlAVI();
    ~CCtrlAVI() override;

    // Opens the clip (a name found along the data folders) and starts it; TRUE when it plays.
    BOOL Play(const std::string& strFile);
    // Stops and closes the clip.
    void Stop();
    // TRUE when no clip plays or the clip has stopped (its end, a click, a key).
    BOOL IsFinished() const;
    BOOL IsPlaying() const { return m_bPlaying; }
    // The clip's picture size while playing, (0, 0) otherwise.
    SIZE GetVideoSize() const;
    const CSurface& GetFrameSurface() const { return m_frame; }

    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;

protected:
    bool OpenClip(const std::string& strFile);
    bool CreateSample();
    void StopStream();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnNcDestroy() override;

    std::unique_ptr<platform::VideoClip> m_pClip;
    CSurface m_frame;
    int m_nCopied = -1; // the clip picture last copied into m_frame
    BOOL m_bPlaying = FALSE;
};
