#pragma once
// A borderless, captionless panel as the form descriptions lay them out: aligned to a side
// of its parent with that height (top, bottom) or width (left, right), or filling it.
#include "vcl/ExtCtrls.h"

TPanel* MakePanel(TComponent* owner, const char* name, TWinControl* parent, TAlign align, int size);
