// Folder helpers shared by the platform services that write into a player's
// folder.
#pragma once
#include <string>

// Creates every missing folder of the folder part of a file path (up to its
// last '/'); false when one cannot be made.
bool MakeFoldersOf(const std::string& filePath);
