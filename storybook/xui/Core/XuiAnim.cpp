#include "xui/Core/XuiAnim.h"

// No timeline runs yet, so there is no list to empty.
void Xui::XuiClearTimeline()
{
}
