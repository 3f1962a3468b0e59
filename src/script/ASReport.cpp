// Script error reports, forwarded to the installed sink.
#include "script/ASReport.h"

namespace {
ASReportSink g_sink = nullptr;
}

void ASReportScriptError(const std::string& message) {
    if (g_sink) g_sink(message);
}

void ASSetReportSink(ASReportSink sink) {
    g_sink = sink;
}
