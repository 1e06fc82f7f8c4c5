#include "HUD/ActivityHUD.h"

void ActivityHUD::SetCorrectAnswerString(const char*) {}

void ActivityHUD::SetWrongAnswerString(const char*) {}

void ActivityHUD::SetTimeString(const char*) {}
