// The control factory: one item per control class, found by class id (the dialog data file)
// or by a control's exact type (writing the file).
#pragma once

#include "menu/DialogData.h"
#include "platform/GlobalPtr.h"

#include <typeinfo>
#include <vector>

class CCtrlBase;

class CControlFactory {
public:
    using Registry = std::vector<const CControlFactory*>;

    explicit CControlFactory(const ClassId& classId) : m_classId(classId) {}
    virtual ~CControlFactory() = default;
    // A new control when the id is this item's, else null.
    virtual CCtrlBase* Create(const ClassId& classId) const = 0;
    // True when the control's type is exactly this item's class.
    virtual bool IsKindOf(const CCtrlBase* pCtrl) const = 0;
    const ClassId& GetClassId() const { return m_classId; }

    // Appends an item to the registry, creating the registry first.
    static void Register(const CControlFactory* pItem);
    // A new control of the class with that id (the last match is tried first, then the
    // registry from its last item to its first); null when no item has it.
    static CCtrlBase* CreateControl(const ClassId& classId);
    // The class id of the control's exact type; 16 zero bytes when no item claims it.
    static ClassId ClassIdOf(const CCtrlBase* pCtrl);
    // The registry; raises AutoPtr<Registry>::error while nothing has registered.
    static const Registry& GetRegistry();

protected:
    ClassId m_classId;
};

template <class T> class CControlFactoryItem : public CControlFactory {
public:
    explicit CControlFactoryItem(const ClassId& classId) : CControlFactory(classId) { Register(this); }
    CCtrlBase* Create(const ClassId& classId) const override {
        return classId == m_classId ? new T() : nullptr;
    }
    bool IsKindOf(const CCtrlBase* pCtrl) const override { return isExactly(pCtrl); }

private:
    // A template, so the control's type needs to be complete only where an item is made.
    template <class U> static bool isExactly(const U* p) { return p && typeid(*p) == typeid(T); }
};

// A class id from its GUID text fields: {d1-d2-d3-d4[0..1]-d4[2..7]}.
ClassId MakeClassId(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8]);

// The class ids of the menu controls.
namespace classid {
extern const ClassId kAVI, kButton, kCombo, kD3d, kEdit, kImageList, kListBox, kProgress, kRadio, kSlider,
    kStatic;
}
