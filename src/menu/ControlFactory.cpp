/*
 * Makes menu controls from 16-byte class ids and finds the id that belongs to an existing control.
 * Each control class has one static item that adds itself to a shared registry when it is
 * constructed. Both lookups go through GetRegistry, which constructs those items on the first
 * call, and then search the registry from its end. CreateControl also remembers its last match, so
 * a run of controls of one class needs a single search.
 */
#include "menu/ControlFactory.h"

#include "menu/CtrlBase.h"
#include "menu/controls/CtrlAVI.h"
#include "menu/controls/CtrlButton.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlImageList.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlProgress.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/controls/CtrlStatic.h"

namespace {

// A function-local static, so the registry holder exists however early the first item registers.
AutoPtr<CControlFactory::Registry>& registry() {
    static AutoPtr<CControlFactory::Registry> r;
    return r;
}
// Points at an item without owning it; the items made in this file are static, so the pointer
// stays good between calls.
const CControlFactory* g_pLastMatch = nullptr;

constexpr uint8_t kTail[8] = {0xA7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xC2, 0x50};

// The items, in registration order. Made on first use of the factory, so that no linker can
// leave them out.
void registerMenuControls() {
    static const CControlFactoryItem<CCtrlAVI> avi(classid::kAVI);
    static const CControlFactoryItem<CCtrlButton> button(classid::kButton);
    static const CControlFactoryItem<CCtrlCombo> combo(classid::kCombo);
    static const CControlFactoryItem<CCtrlD3d> d3d(classid::kD3d);
    static const CControlFactoryItem<CCtrlEdit> edit(classid::kEdit);
    static const CControlFactoryItem<CCtrlImageList> imageList(classid::kImageList);
    static const CControlFactoryItem<CCtrlListBox> listBox(classid::kListBox);
    static const CControlFactoryItem<CCtrlProgress> progress(classid::kProgress);
    static const CControlFactoryItem<CCtrlRadio> radio(classid::kRadio);
    static const CControlFactoryItem<CCtrlSlider> slider(classid::kSlider);
    static const CControlFactoryItem<CCtrlStatic> stat(classid::kStatic);
}

} // namespace

ClassId MakeClassId(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8]) {
    ClassId id{};
    // The first three fields are stored low byte first, whatever the host's byte order: 0x53837060
    // becomes 60 70 83 53, and 0x4A48 becomes 48 4A. The last eight bytes are copied in the order
    // given.
    for (int i = 0; i < 4; ++i) id[static_cast<size_t>(i)] = static_cast<uint8_t>(d1 >> (8 * i));
    id[4] = static_cast<uint8_t>(d2);
    id[5] = static_cast<uint8_t>(d2 >> 8);
    id[6] = static_cast<uint8_t>(d3);
    id[7] = static_cast<uint8_t>(d3 >> 8);
    for (int i = 0; i < 8; ++i) id[static_cast<size_t>(8 + i)] = d4[i];
    return id;
}

namespace classid {
const ClassId kAVI = MakeClassId(0x53837060, 0x4A48, 0x11D3, kTail);
const ClassId kButton = MakeClassId(0x53837061, 0x4A48, 0x11D3, kTail);
const ClassId kCombo = MakeClassId(0x53837062, 0x4A48, 0x11D3, kTail);
const ClassId kD3d = MakeClassId(0x5383706A, 0x4A48, 0x11D3, kTail);
const ClassId kEdit = MakeClassId(0x53837063, 0x4A48, 0x11D3, kTail);
const ClassId kImageList = MakeClassId(0x53837064, 0x4A48, 0x11D3, kTail);
const ClassId kListBox = MakeClassId(0x53837065, 0x4A48, 0x11D3, kTail);
const ClassId kProgress = MakeClassId(0x53837066, 0x4A48, 0x11D3, kTail);
const ClassId kRadio = MakeClassId(0x53837067, 0x4A48, 0x11D3, kTail);
const ClassId kSlider = MakeClassId(0x53837069, 0x4A48, 0x11D3, kTail);
const ClassId kStatic = MakeClassId(0x53837068, 0x4A48, 0x11D3, kTail);
} // namespace classid

void CControlFactory::Register(const CControlFactory* pItem) { registry().Create()->push_back(pItem); }

const CControlFactory::Registry& CControlFactory::GetRegistry() {
    // Must run before Get, which raises an error while the registry has not been created.
    registerMenuControls();
    return *registry().Get();
}

CCtrlBase* CControlFactory::CreateControl(const ClassId& classId) {
    const Registry& items = GetRegistry();
    if (!g_pLastMatch || g_pLastMatch->GetClassId() != classId) {
        g_pLastMatch = nullptr;
        // Searching backwards lets an item registered later win over an earlier one with the same
        // id. When nothing matches, the remembered item stays null and the next call searches
        // again.
        for (size_t i = items.size(); i-- > 0;)
            if (items[i]->GetClassId() == classId) {
                g_pLastMatch = items[i];
                break;
            }
    }
    // The caller owns the new control.
    return g_pLastMatch ? g_pLastMatch->Create(classId) : nullptr;
}

ClassId CControlFactory::ClassIdOf(const CCtrlBase* pCtrl) {
    const Registry& items = GetRegistry();
    // Types are compared exactly, so a class derived from a registered control is not taken for
    // its base. A null control matches no item and also gives the zero id.
    for (size_t i = items.size(); i-- > 0;)
        if (items[i]->IsKindOf(pCtrl)) return items[i]->GetClassId();
    return ClassId{};
}
