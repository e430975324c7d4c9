/*
 * Lists the saved games and saves, loads or deletes the one named. Choosing an entry copies its
 * text to m_strFile and from there to the name control, while OK reads the control back and uses
 * that name. Messages and the delete question are child dialogs that do not block: the opening
 * method returns, and OnChildClosed later acts on the outcome. The shared flag s_bDeleteQuestion
 * tells it whether the closed child was the question or a plain message.
 */
#include "menu/screens/DlgGameList.h"

#include "files/saved/SavedGame.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlStatic.h"
#include "menu/screens/DlgMessageBox.h"
#include "menu/screens/DlgQuit.h"

#include <vector>

namespace {
// Set while the delete question is open; shared by every game list.
bool s_bDeleteQuestion = false;
} // namespace

CDlgGameList::CDlgGameList(CWnd* pParent, int bSave) : CDialogBitmap(kTemplate, pParent), m_bSave(bSave != 0) {
    s_bDeleteQuestion = false;
    if (!m_bSave) {
        // In load mode the edit field gives way to a static text with the same place, style and
        // id, so the data exchange and other lookups by kName still find a control. Rectangle and
        // style must be read before the edit is removed.
        if (CCtrlBase* edit = GetControl(kName)) {
            RECT rc;
            edit->GetWindowRect(&rc);
            ScreenToClient(&rc);
            const DWORD style = edit->GetStyle();
            RemoveControl(edit);
            auto* text = new CCtrlStatic();
            text->m_bParagraph = TRUE;
            if (text->Create(nullptr, "", style, rc, this, kName)) AddControl(text, kName);
            else delete text;
        }
        if (CCtrlBase* label = GetControl(kLabel)) RemoveControl(label);
        GlobalPtr<CMenuGlobal>::Get()->Activate(this);
    }
    MapCommand(kDelete, [this] { OnDelete(); });
    FillList();
    // The fields show the members now, so that what is typed in the first frame is kept.
    UpdateData(FALSE);
    m_bFirstDraw = FALSE;
}

CDlgGameList::~CDlgGameList() = default;

void CDlgGameList::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kName, m_strFile); }

// An empty list is normal when saving, but in load mode it opens a message instead. m_bEmpty
// remembers this, so that closing the message also closes the list.
void CDlgGameList::FillList() {
    std::vector<std::string> games;
    ListSavedGames(games);
    m_bEmpty = games.empty();
    if (!m_bEmpty || m_bSave) {
        if (CCtrlBase* list = GetControl(kList)) {
            list->SendMessage(LB_RESETCONTENT);
            for (const std::string& g : games) list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.c_str()));
        }
    } else {
        new CDlgMessageBox(this, "No Games to load for this diver");
    }
}

std::string CDlgGameList::SelectedEntry() const {
    CCtrlBase* list = GetControl(kList);
    if (!list) return {};
    const LRESULT sel = list->SendMessage(LB_GETCURSEL);
    if (sel < 0) return {};
    const LRESULT len = list->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(sel));
    if (len < 0) return {};
    // One character more than the length makes room for the terminator that LB_GETTEXT writes; the
    // resize below cuts it off again.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    list->SendMessage(LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(len));
    return text;
}

LRESULT CDlgGameList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CCtrlListBox::WM_LIST_CLICKED) {
        m_strFile = SelectedEntry();
        UpdateData(FALSE);
        return 0;
    }
    return CDialogBitmap::WindowProc(message, wParam, lParam);
}

void CDlgGameList::OnOK() {
    if (m_pChild) return; // a question or message is open over this list
    // Fetches the name from the control first, since in save mode it may have been typed and not
    // chosen from the list.
    UpdateData(TRUE);
    if (m_strFile.empty()) {
        new CDlgMessageBox(this, "Please select a filename");
        return;
    }
    const std::string file = m_strFile + ".mfn";
    const bool done = m_bSave ? SaveGame(file) : LoadGame(file);
    if (!done) {
        // Nothing was written or loaded (reported on stderr): say so rather than pretend.
        new CDlgMessageBox(this, m_bSave ? "The game could not be saved" : "The game could not be loaded");
        return;
    }
    EndDialog(IDOK);
}

void CDlgGameList::OnDelete() {
    const std::string entry = SelectedEntry();
    if (entry.empty()) return;
    // The entry is not stored: OnChildClosed asks the list for the selection again, so the
    // selection must stay as it is while the question is open.
    new CDlgQuit(this, "Do you wish to delete " + entry);
    s_bDeleteQuestion = true;
}

void CDlgGameList::OnChildClosed() {
    if (!m_pChild) return;
    if (!s_bDeleteQuestion) {
        delete m_pChild;
        m_pChild = nullptr;
        if (m_bEmpty && !m_bSave) EndDialog(IDCANCEL);
        return;
    }
    // The result has to be read before the child is deleted.
    const int result = m_pChild->GetResult();
    delete m_pChild;
    // Cleared before FillList, which may open a new message as the next child once the last game
    // is gone.
    m_pChild = nullptr;
    if (result == IDOK) {
        DeleteGame(SelectedEntry());
        m_strFile.clear();
        FillList();
        UpdateData(FALSE);
    }
    // Reset only after FillList, so that a message opened there is handled as a plain message when
    // it closes.
    s_bDeleteQuestion = false;
}
