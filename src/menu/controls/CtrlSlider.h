#pragma once

#include "menu/CtrlBase.h"

class CCtrlSlider : public CCtrlBase {
public:
    bool TakesFocus() const override { return true; }
};
