#include "xui/Core/XuiStdNamedFrame.h"

// The precedence tree comes with the named-frame look-ups; until then there
// is nothing to build or release.
void Xui::XuiInitStandardNamedframePrecedenceMap()
{
}

void Xui::XuiUninitStandardNamedframePrecedenceMap()
{
}
