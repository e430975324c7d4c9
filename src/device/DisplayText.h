// The one-line message of the dive display: a text that lives for a number of frames, set by
// the dive's events and read once per frame.
#pragma once

#include <string>

class CDisplayText {
public:
    CDisplayText() = default;
    virtual ~CDisplayText() = default;

    // The message, counting one frame: a message given n frames is shown n - 1 times.
    std::string GetText();
    // "Start %s Dive" with the file name's part after its last backslash.
    void ShowDiveStart(const std::string& strFileName);
    // One of the good-shot, hurry and shark messages, each once per dive.
    void ShowShot();
    void ShowHurry();
    void ShowShark();
    // "%s - (%.0f - %.0f) lbs" for the fish in view: its name and weight estimate. A null
    // name (no fish) leaves the message as it is.
    void ShowFish(const char* pszName, float fLow, float fHigh);
    // A new dive: each kind of event message may be given again.
    void Reset();

    std::string m_strText;
    int m_nFrames = 0;
    int m_bDiveStart = 0;
    int m_bShotShown = 0;
    int m_bHurryShown = 0;
    int m_nReserved = 0;
    int m_bSharkShown = 0;

private:
    void Show(unsigned int nStringId, int nFrames);
};
