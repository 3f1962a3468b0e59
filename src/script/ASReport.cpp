// Script error reports, sent through the live engine; dropped when there is none.
#include "script/ASReport.h"

#include "script/vylAngelScriptEngine.h"

void ASReportScriptError(const std::string& message) {
    if (vylAngelScriptEngine::Current) vylAngelScriptEngine::Current->ReportError(message, true);
}

void ASReportScriptInformation(const std::string& message) {
    if (vylAngelScriptEngine::Current) vylAngelScriptEngine::Current->ReportError(message, false);
}
