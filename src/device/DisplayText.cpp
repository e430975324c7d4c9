/*
 * Keeps one line of text and a countdown of how long it stays. GetText both returns the text and
 * counts down, so it should be called once per frame. A new message replaces the current one at
 * once; nothing is queued. The shot, hurry and shark messages each set a flag that blocks a repeat
 * until Reset clears it.
 */
#include "device/DisplayText.h"

#include "platform/Crt.h"
#include "platform/res/Resources.h"

#include <cstdio>

namespace {

std::string LoadString(unsigned int id) {
    std::string s;
    platform::res::Resources().LoadString(id, s);
    return s;
}

// The string table's "%s" filled in ("%%" is a percent sign); other characters as they stand.
std::string FormatOne(const std::string& fmt, const std::string& arg) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            if (fmt[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only the first "%s" is filled in: "%s/%s" with "a" gives "a/%s".
            if (fmt[i + 1] == 's' && !used) {
                out += arg;
                used = true;
                ++i;
                continue;
            }
        }
        out += fmt[i];
    }
    return out;
}

} // namespace

std::string CDisplayText::GetText() {
    if (m_nFrames > 0) {
        // The last count already returns empty text: a count of 45 shows the message for 44 calls.
        // A count of 0 never clears it.
        if (m_nFrames == 1) m_strText.clear();
        --m_nFrames;
    }
    return m_strText;
}

void CDisplayText::Show(unsigned int nStringId, int nFrames) {
    m_strText = LoadString(nStringId);
    m_nFrames = nFrames;
}

void CDisplayText::ShowDiveStart(const std::string& strFileName) {
    const size_t slash = strFileName.rfind('\\');
    const std::string name = slash == std::string::npos ? strFileName : strFileName.substr(slash + 1);
    m_strText = FormatOne(LoadString(1000), name);
    m_bDiveStart = 1;
    m_nFrames = 45;
    // A new dive allows the shot message again but leaves the hurry and shark flags alone.
    m_bShotShown = 0;
}

void CDisplayText::ShowShot() {
    if (m_bShotShown) return;
    // Scales a random value of 0 to 32767 to 0 to 4, giving strings 401 to 405: 20000 gives 100000
    // / 32768 = 3, so 404.
    Show(401 + unsigned(5 * crt::rand() / 32768), 45);
    m_bShotShown = 1;
}

void CDisplayText::ShowHurry() {
    if (m_bHurryShown) return;
    Show(700 + unsigned(4 * crt::rand() / 32768), 150);
    m_bHurryShown = 1;
}

void CDisplayText::ShowShark() {
    if (m_bSharkShown) return;
    Show(800 + unsigned(4 * crt::rand() / 32768), 150);
    m_bSharkShown = 1;
}

void CDisplayText::ShowFish(const char* pszName, float fLow, float fHigh) {
    if (!pszName) return;
    char buf[512];
    // snprintf cuts a long name to fit the buffer, and the weights are rounded to whole pounds.
    std::snprintf(buf, sizeof buf, "%s - (%.0f - %.0f) lbs", pszName, double(fLow), double(fHigh));
    m_strText = buf;
    m_nFrames = 45;
}

void CDisplayText::Reset() {
    m_bShotShown = 0;
    m_bHurryShown = 0;
    m_bSharkShown = 0;
}
