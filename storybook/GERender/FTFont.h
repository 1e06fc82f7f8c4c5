// TrueType fonts and text drawing for the FTF_ functions.
#pragma once

struct _FTFont;

// The default font, created on first use; null when it cannot be loaded.
_FTFont* FTF_GetDefaultFont();
