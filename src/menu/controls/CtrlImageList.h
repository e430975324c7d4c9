#pragma once

#include "menu/controls/CtrlStatic.h"

class CCtrlImageList : public CCtrlStatic {};
