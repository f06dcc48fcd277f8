// Resource ids shared by titulky.rc and the code; the resource compiler
// reads this file too, so it holds nothing but #defines.
#pragma once

// The program's icon: the lowest id, so Explorer shows it for the file.
#define IDI_TITULKY 1
