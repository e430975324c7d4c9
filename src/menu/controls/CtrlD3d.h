// The 3-D view control's place on a screen. Until the view is built it holds its place and
// its class id; it draws nothing.
#pragma once

#include "menu/CtrlBase.h"

class CCtrlD3d : public CCtrlBase {
public:
    void Draw(int, int, int, int, CSurface*, int) override {}
};
