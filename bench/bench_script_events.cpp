// What the event path costs around the scripts themselves: 500 story objects, each with an
// OnUpdate handler, fired every frame as owners fire them (bound through the event tables, each
// owner's context prepared with its event, the arguments set, run under the time-out guard with
// its line callback), against running the same compiled functions with the same arguments
// through one reused context directly, with no guard (the floor). Rounds alternate so both
// sides see the same machine state, over the bench's time. A ratio near 1 means the guard and
// the tables add little.
#include <angelscript.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "bindings/ASObject.h"
#include "bindings/vylStoryScriptEngine.h"
#include "script/ASSetup.h"
#include "script/vylAngelScriptContext.h"
#include "script/vylAngelScriptEvent.h"
#include "script/vylScriptEngineHolder.h"

using namespace AngelScript;

namespace {

constexpr int kObjects = 500;
constexpr int kFrames = 400;
constexpr float kFrameTime = 1.0f / 60.0f;

// What the handlers see as their story object: a script handle (the handlers' "Object", whose
// references the library counts as it passes it) with two properties of the bench's own.
struct BenchObject : ASObject {
    BenchObject() : ASObject(static_cast<qrObject*>(nullptr)) {}
    float x = 0.0f;
    int frames = 0;
};

// The story's engine with the two properties the handlers use.
class BenchScriptEngine : public vylStoryScriptEngine {
public:
    BenchScriptEngine() : vylStoryScriptEngine(nullptr) {}

protected:
    void RegisterInterface(asIScriptEngine* engine) override {
        vylStoryScriptEngine::RegisterInterface(engine);
        AS_CHECK(engine->RegisterObjectProperty("Object", "float x", asOFFSET(BenchObject, x)));
        AS_CHECK(engine->RegisterObjectProperty("Object", "int frames", asOFFSET(BenchObject, frames)));
    }
};

struct Owner {
    BenchObject object;
    vylAngelScriptEvent onUpdate;
    std::unique_ptr<qrScriptContext> context;
};

std::string Handlers() {
    std::string text = "float total = 0;\n";
    for (int i = 0; i < kObjects; ++i) {
        text += "event Object" + std::to_string(i) + ".OnUpdate {\n  sender.x += elapsed * " +
                std::to_string(i % 7 + 1) +
                ";\n  if (sender.x > 100) sender.x = 0;\n  sender.frames++;\n  total += elapsed;\n}\n";
    }
    return text;
}

} // namespace

int main() {
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    if (!holder->SetEngine(std::make_unique<BenchScriptEngine>())) {
        std::fprintf(stderr, "bench script_events: the script engine did not start\n");
        return 1;
    }
    auto* engine = static_cast<vylAngelScriptEngine*>(holder->GetEngine());
    engine->AddScript(std::make_unique<qrScriptEntry>("handlers", Handlers()));
    if (!engine->Build()) {
        std::fprintf(stderr, "bench script_events: the handlers did not build\n");
        return 1;
    }

    std::vector<Owner> owners(kObjects);
    std::vector<asIScriptFunction*> functions;
    for (int i = 0; i < kObjects; ++i) {
        Owner& owner = owners[i];
        owner.context.reset(engine->CreateContext());
        if (!owner.onUpdate.BindEvent("Object" + std::to_string(i), kScriptOnUpdate) || !owner.context) {
            std::fprintf(stderr, "bench script_events: handler %d did not bind\n", i);
            return 1;
        }
        functions.push_back(engine->GetFunction(owner.onUpdate.GetFunctionId(), owner.onUpdate.GetBuild()));
    }

    bool failed = false;
    auto events = [&] {
        for (Owner& owner : owners) {
            if (!owner.onUpdate.IsBound() || owner.context->Prepare(&owner.onUpdate) < 0) {
                failed = true;
                continue;
            }
            owner.context->SetArgObject(0, &owner.object);
            owner.context->SetArgFloat(1, kFrameTime);
            failed |= !owner.onUpdate.Execute(owner.context.get());
        }
    };
    asIScriptContext* direct = engine->GetScriptEngine()->CreateContext();
    auto floor = [&] {
        for (int i = 0; i < kObjects; ++i) {
            direct->Prepare(functions[i]);
            direct->SetArgObject(0, &owners[i].object);
            direct->SetArgFloat(1, kFrameTime);
            failed |= direct->Execute() != asEXECUTION_FINISHED;
        }
    };

    SettledRatio measured;
    const bool measuredOk = SettleRatio(
        "script_events",
        [&](RoundFigures& round) {
            round.player = TimeFrames(events, kFrames);
            round.floor = TimeFrames(floor, kFrames);
            return true;
        },
        RoundLimits{}, measured);
    direct->Release();
    const int frames = owners[0].object.frames;
    vylScriptEngineHolder::Destroy();
    if (!measuredOk) return 1;
    if (failed || frames != 2 * measured.ownRounds * kFrames) {
        std::fprintf(stderr, "bench script_events: a handler failed\n");
        return 1;
    }
    std::printf(
        "bench script_events: ratio %.3f (%d OnUpdate handlers fired through the event tables with the "
        "time-out guard against the same functions run through one reused context, %.3f ms vs %.3f ms "
        "a frame, %s), target ≤ 1.3\n",
        measured.ratio, kObjects, measured.player, measured.floor, measured.Rounds().c_str());
    return 0;
}
