// Registers the console's two video-memory tools: PrintVideoMemory (a report of the loaded
// assets and the device's resources with their sizes) and FlushVideoMemory (deletes the assets
// nobody uses).
#pragma once

#include <string>

namespace AngelScript {
class asIScriptEngine;
}

void RegisterDebugBindings(AngelScript::asIScriptEngine* engine);

// The memory report PrintVideoMemory sends.
std::string BuildVideoMemoryReport();
