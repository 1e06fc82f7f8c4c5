#include "xui/Class/XuiRadioButtonClass.h"
