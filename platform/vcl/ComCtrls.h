#pragma once
// The common controls in one include, as the class library's unit groups them.
#include "vcl/ComboBoxEx.h"
#include "vcl/ListView.h"
#include "vcl/PageControl.h"
#include "vcl/TreeView.h"
#include "vcl/UpDown.h"
