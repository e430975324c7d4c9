#pragma once

#include "menu/CtrlBase.h"

class CCtrlListBox : public CCtrlBase {
public:
    bool TakesFocus() const override { return true; }
};
