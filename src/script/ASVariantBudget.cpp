// The shared bound of game memory's variables, and how a refusal is told.
#include "script/ASVariantBudget.h"

#include <angelscript.h>

#include "core/qrDebug.h"

using namespace AngelScript;

// Resize keeps the running total held_ under limit_, and on a refusal hands over to Refuse, which
// stops the active script or else logs a warning; told_ links the two, so the warning is not
// repeated until something shrinks.
bool ASVariantBudget::Resize(std::size_t from, std::size_t to) {
    // Clamped at zero, as an unsigned subtraction would wrap to a huge total.
    const std::size_t rest = held_ > from ? held_ - from : 0;
    // Compared by subtraction so that no sum can overflow. With a limit of 100 and 90 held, going
    // from 10 to 25 is refused, since 80 > 75.
    if (to > from && (to > limit_ || rest > limit_ - to)) {
        Refuse();
        return false;
    }
    held_ = rest + to;
    if (to < from) told_ = false;
    return true;
}

void ASVariantBudget::Refuse() {
    if (asIScriptContext* running = asGetActiveContext()) {
        running->SetException(kFullMessage);
        return;
    }
    if (told_) return;
    told_ = true;
    qrDebug::Instance()->Warning("%s (it holds at most %zu MB): a variable keeps its value or is left out",
                                 kFullMessage, limit_ >> 20);
}
