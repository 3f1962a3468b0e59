// The one installed script engine of the process. The story application installs its engine
// here; story code asks HasEngine with the engine's type name before any script work, so the
// player runs (without scripts) when no engine is installed.
#pragma once

#include <memory>

#include "core/qrSingleton.h"

class qrScriptEngine;

// Destroy shuts the installed engine down and deletes it, then the holder.
class vylScriptEngineHolder : public qrSingleton<vylScriptEngineHolder> {
public:
    // False without an engine; true for a null name; else whether the name equals the
    // engine's type name exactly.
    bool HasEngine(const char* typeName) const;
    // Null is refused. Otherwise the installed engine is shut down and deleted, the new one is
    // installed (also when its Init fails) and Init's result returned.
    bool SetEngine(std::unique_ptr<qrScriptEngine> engine);
    qrScriptEngine* GetEngine() const { return engine_.get(); }

private:
    friend class qrSingleton<vylScriptEngineHolder>;
    vylScriptEngineHolder() = default;
    ~vylScriptEngineHolder();
    void ShutdownEngine();

    std::unique_ptr<qrScriptEngine> engine_;
};
