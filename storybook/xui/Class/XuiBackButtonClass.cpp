#include "xui/Class/XuiBackButtonClass.h"
