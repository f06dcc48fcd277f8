// <windows.h> for the window program's code. The program calls the W
// functions by name; the A/W macro of MessageBox would also rename the
// action's front_end::MessageBox, so it goes.
#pragma once

#include <windows.h>

#undef MessageBox
