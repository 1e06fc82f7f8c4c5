// Runs a system program and waits for it: the launcher's only way to change
// the device's installed files.
#pragma once
#include <string>
#include <vector>

// Runs arguments[0], found on PATH, with the arguments as they stand (no
// shell reads them, so blanks and shell characters in paths stay literal)
// and waits for it. Its exit status when it ended normally; -1 when it could
// not be started as a process or was ended by a signal; 127 when the program
// could not be executed.
int vsystem(const std::vector<std::string>& arguments);
