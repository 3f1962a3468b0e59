// Asset error reporting: observers first, the log when nobody handled it.
#include "core/qrAssetErrorNotifier.h"

#include "core/qrDebug.h"

void qrAssetErrorNotifier::Report(int code, const std::string& message, const std::string& title) {
    qrAssetError error{code, message, title, false};
    Notify(&qrObserver<qrAssetErrorNotifier>::OnAssetError, &error);
    if (error.handled) return;
    if (!title.empty())
        qrDebug::Instance()->Error("%s: %s", title.c_str(), message.c_str());
    else
        qrDebug::Instance()->Error("%s", message.c_str());
}
