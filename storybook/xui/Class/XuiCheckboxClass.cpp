#include "xui/Class/XuiCheckboxClass.h"
