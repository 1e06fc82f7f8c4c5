#include "IStage/ISBranchPopup.h"

int ISUI_MessageBox_Branch(const ISSpreadBranchSelectionParams*) { return static_cast<int>(0x80004005); }

bool ISUI_IsShowingBadgePopUp() { return false; }
