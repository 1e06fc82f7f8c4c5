#include "xui/Class/XuiGroupClass.h"
