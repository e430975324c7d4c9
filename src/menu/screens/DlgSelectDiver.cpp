/*
 * Lets the player pick, create or delete a diver and try equipment on the preview. The combos hold
 * the choice and g_profile mirrors it: ShowDiver copies a stored profile into the equipment
 * combos, and UpdatePreview copies the combos back over the stored profile and refreshes the
 * model. For a change of diver ShowDiver therefore has to run first. Nothing is written until
 * OnOK; child screens report back through OnChildClosed, which rebuilds the list and the preview.
 */
#include "menu/screens/DlgSelectDiver.h"

#include "files/saved/Profile.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/screens/DlgNewDiver.h"
#include "menu/screens/DlgQuit.h"
#include "platform/res/Resources.h"

#include <cstdio>
#include <vector>

namespace {

// Each equipment combo is filled from its first string upwards until a string is missing.
struct equipment {
    int nCombo;
    unsigned nFirstString;
    int32_t diverProfile::*pField;
};
// The profile field holds the entry's position in its combo, so suit 3 is string 2103. Filling
// stops only at a missing string, so each run must end before the next one starts, 100 numbers
// later.
constexpr equipment kEquipment[] = {
    {CDlgSelectDiver::kMask, 2000, &diverProfile::nMask},
    {CDlgSelectDiver::kSnorkel, 2200, &diverProfile::nSnorkel},
    {CDlgSelectDiver::kSuit, 2100, &diverProfile::nSuit},
    {CDlgSelectDiver::kFins, 2300, &diverProfile::nFins},
};

std::string comboText(CWnd* combo, int index) {
    // The length excludes the terminating zero, hence the extra character below; a negative length
    // means there is no such entry and gives an empty string.
    const LRESULT len = combo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (len < 0) return {};
    std::string text(static_cast<size_t>(len) + 1, '\0');
    combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(len));
    return text;
}

} // namespace

CDlgSelectDiver::CDlgSelectDiver(CWnd* pParent) : CDialogBitmap(kTemplate, pParent) {
    ResetCampaign();
    m_strDiver = GetCurrentDiver();
    g_profile = ReadProfile(m_strDiver);
    // DoDataExchange takes the diver from the combo's text, not its selection, so the two must
    // agree when OnOK reads it.
    if (auto* divers = dynamic_cast<CCtrlCombo*>(GetControl(kDivers))) divers->m_bTextFollowsSelection = TRUE;
    for (const equipment& e : kEquipment) {
        CCtrlBase* combo = GetControl(e.nCombo);
        if (!combo) continue;
        std::string text;
        for (unsigned id = e.nFirstString; platform::res::Resources().LoadString(id, text); ++id)
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    m_bPreviewPlaced = false;
    for (const equipment& e : kEquipment)
        if (CCtrlBase* combo = GetControl(e.nCombo))
            combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(g_profile.*e.pField));
    MapCommand(kNewDiver, [this] { OnNewDiver(); });
    MapCommand(kDeleteDiver, [this] { OnDeleteDiver(); });
    UpdatePreview();
    KeepPreviewOutOfReach();
    // Comes last because with no divers it opens the new-diver screen on top of this one.
    FillDiverList();
}

// The preview lies behind every other control: it must never take the mouse from them.
void CDlgSelectDiver::KeepPreviewOutOfReach() {
    if (CCtrlBase* view = GetControl(kPreview)) GlobalPtr<CMenuGlobal>::Get()->SetControlRect(view, RECT{0, 0, 0, 0});
}

CDlgSelectDiver::~CDlgSelectDiver() = default;

void CDlgSelectDiver::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kDivers, m_strDiver); }

int CDlgSelectDiver::Selection(int nCombo) const {
    CCtrlBase* combo = GetControl(nCombo);
    return combo ? static_cast<int>(combo->SendMessage(CB_GETCURSEL)) : -1;
}

// An index of -1, meaning no selection, gives an empty name, which callers treat as no diver.
std::string CDlgSelectDiver::DiverAt(int nIndex) const {
    CCtrlBase* combo = GetControl(kDivers);
    return combo && nIndex >= 0 ? comboText(combo, nIndex) : std::string();
}

void CDlgSelectDiver::FillDiverList() {
    std::vector<std::string> names;
    ListDivers(names);
    CCtrlBase* combo = GetControl(kDivers);
    if (combo) {
        combo->SendMessage(CB_RESETCONTENT);
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it->c_str()));
        // With -1 the search starts at the first entry. If m_strDiver is empty or not found, entry
        // 0 is selected instead.
        const WPARAM none = static_cast<WPARAM>(-1);
        if (m_strDiver.empty() ||
            combo->SendMessage(CB_SELECTSTRING, none, reinterpret_cast<LPARAM>(m_strDiver.c_str())) < 0)
            combo->SendMessage(CB_SETCURSEL, 0);
    }
    const bool empty = !combo || combo->SendMessage(CB_GETCOUNT) <= 0;
    // The m_pChild test keeps a second screen from opening over one already there.
    if (empty && !m_pChild) new CDlgNewDiver(this, 0);
}

void CDlgSelectDiver::UpdatePreview() {
    const std::string diver = DiverAt(Selection(kDivers));
    // Starts from the stored profile and then lays the combo selections over it, so g_profile can
    // hold equipment not yet saved. A combo without a selection leaves the stored value.
    if (!diver.empty()) g_profile = ReadProfile(diver);
    for (const equipment& e : kEquipment) {
        const int sel = Selection(e.nCombo);
        if (sel >= 0) g_profile.*e.pField = sel;
    }
    char model[64];
    std::snprintf(model, sizeof model, ".\\%s%s", g_profile.bFemale ? "f" : "m", "_lngtextures000");
    m_strPreviewModel = model;
    BuildSuitTextures();
    if (auto* view = dynamic_cast<CCtrlD3d*>(GetControl(kPreview))) {
        // The camera is placed on the first call only; later calls just change the model.
        if (!m_bPreviewPlaced) {
            view->SetCameraPosition(0.0f, 0.0f, -12.0f);
            m_bPreviewPlaced = true;
        }
        view->SetModel(m_strPreviewModel);
    }
}

void CDlgSelectDiver::ShowDiver(int nIndex) {
    const std::string diver = DiverAt(nIndex);
    if (diver.empty()) return;
    g_profile = ReadProfile(diver);
    for (const equipment& e : kEquipment)
        if (CCtrlBase* combo = GetControl(e.nCombo))
            combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(g_profile.*e.pField));
}

LRESULT CDlgSelectDiver::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CCtrlCombo::WM_COMBO_CHOSEN) {
        // Loads the new diver's own equipment into the combos first; otherwise UpdatePreview would
        // put the previous diver's colours on this one. A choice in an equipment combo skips this
        // step, which would undo it.
        if (reinterpret_cast<CWnd*>(lParam) == GetControl(kDivers)) ShowDiver(Selection(kDivers));
        UpdatePreview();
        return 0;
    }
    return CDialogBitmap::WindowProc(message, wParam, lParam);
}

void CDlgSelectDiver::OnNewDiver() {
    CCtrlBase* combo = GetControl(kDivers);
    // Cancel is offered only if at least one diver exists to return to.
    new CDlgNewDiver(this, combo && combo->SendMessage(CB_GETCOUNT) > 0);
}

void CDlgSelectDiver::OnDeleteDiver() {
    const int sel = Selection(kDivers);
    const std::string diver = DiverAt(sel);
    if (diver.empty()) return;
    // Stored one higher than the entry so that 0 can mean no deletion is pending: entry 0 is kept
    // as 1, and OnChildClosed subtracts 1 again.
    m_nDeleteIndex = sel + 1;
    std::string format;
    if (!platform::res::Resources().LoadString(52, format)) format = "Are you sure you want to delete %s";
    std::string text;
    const size_t at = format.find("%s");
    // The name is inserted by hand instead of through printf, so a percent sign in it stays plain
    // text. A format without %s is shown unchanged.
    text = at == std::string::npos ? format : format.substr(0, at) + diver + format.substr(at + 2);
    new CDlgQuit(this, text);
}

void CDlgSelectDiver::OnOK() {
    if (m_pChild) return;
    UpdateData(TRUE);
    if (m_strDiver.empty()) return; // no diver to make current
    // Must come before WriteProfile, which gets only the name: this brings g_profile up to date
    // with the chosen diver and equipment.
    UpdatePreview();
    WriteProfile(m_strDiver);
    SelectDiver(m_strDiver);
    EndDialog(IDOK);
}

void CDlgSelectDiver::OnChildClosed() {
    if (!m_pChild) return;
    const int result = m_pChild->GetResult();
    // Tells the two kinds of child apart: 0 is the new-diver screen, anything else the delete
    // question. A newly made diver becomes m_strDiver so that FillDiverList selects it.
    if (m_nDeleteIndex == 0) {
        if (auto* created = dynamic_cast<CDlgNewDiver*>(m_pChild); created && result == IDOK)
            m_strDiver = created->m_strName;
    } else if (result == IDOK) {
        DeleteDiver(DiverAt(m_nDeleteIndex - 1));
        UpdateData(TRUE);
    }
    m_nDeleteIndex = 0;
    delete m_pChild;
    // Has to be null before FillDiverList, which opens the new-diver screen only without a child;
    // this is how deleting the last diver leads there.
    m_pChild = nullptr;
    KeepPreviewOutOfReach();
    FillDiverList();
    // The refilled list may have selected another diver, so the equipment combos are loaded before
    // UpdatePreview reads them.
    ShowDiver(Selection(kDivers));
    UpdatePreview();
}
