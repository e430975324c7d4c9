#pragma once

#include "menu/CtrlBase.h"

class CCtrlProgress : public CCtrlBase {
public:
};
