#pragma once

#include "menu/CtrlBase.h"

class CCtrlCombo : public CCtrlBase {
public:
    bool TakesFocus() const override { return true; }
};
