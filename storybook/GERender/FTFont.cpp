#include "GERender/FTFont.h"

_FTFont* FTF_GetDefaultFont() { return nullptr; }
