#include "xui/Class/XuiLabelClass.h"
