// The video control's place on a screen. Until the clip player is built it holds its place
// and its class id; it draws nothing.
#pragma once

#include "menu/CtrlBase.h"

class CCtrlAVI : public CCtrlBase {
public:
    void Draw(int, int, int, int, CSurface*, int) override {}
};
