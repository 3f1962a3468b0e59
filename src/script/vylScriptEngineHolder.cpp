// Installing and replacing the script engine.
#include "script/vylScriptEngineHolder.h"

#include <cstring>

#include "script/qrScriptEngine.h"

vylScriptEngineHolder::~vylScriptEngineHolder() {
    ShutdownEngine();
}

void vylScriptEngineHolder::ShutdownEngine() {
    if (!engine_) return;
    // Shutdown runs while the engine is still installed, so GetEngine keeps returning it until the
    // reset.
    engine_->Shutdown();
    engine_.reset();
}

bool vylScriptEngineHolder::HasEngine(const char* typeName) const {
    if (!engine_) return false;
    if (!typeName) return true;
    const char* installed = engine_->GetTypeName();
    return installed && std::strcmp(installed, typeName) == 0;
}

bool vylScriptEngineHolder::SetEngine(std::unique_ptr<qrScriptEngine> engine) {
    if (!engine) return false;
    // The old engine is gone before the new one's Init runs, so the two are never set up side by
    // side through this holder.
    ShutdownEngine();
    engine_ = std::move(engine);
    return engine_->Init();
}
