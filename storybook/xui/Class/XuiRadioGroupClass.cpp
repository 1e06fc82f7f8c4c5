#include "xui/Class/XuiRadioGroupClass.h"
