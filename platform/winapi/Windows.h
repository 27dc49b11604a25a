#pragma once
// Everything of the Windows interface that the system uses.
#include "winapi/Keyboard.h"
#include "winapi/Library.h"
#include "winapi/MessageBox.h"
#include "winapi/Time.h"
#include "winapi/Types.h"
