#include "xui/Class/XuiMessageBoxClass.h"
