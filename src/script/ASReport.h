// The one path by which script bindings report a problem of a running script (a division by
// zero, a story that is not playing) to the live script engine's observers, as an error.
#pragma once

#include <string>

void ASReportScriptError(const std::string& message);
// Information (the console prints it), for the console's own tools.
void ASReportScriptInformation(const std::string& message);
