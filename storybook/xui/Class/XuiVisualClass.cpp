#include "xui/Class/XuiVisualClass.h"

void Xui::XuiDestroySkins()
{
}
