// Announces assets that failed to load. Report logs the failure unless an observer marks
// the record handled (an editor would show it instead).
#pragma once

#include <string>

#include "core/qrNotifier.h"

struct qrAssetError {
    int code = 0; // the texture and image loaders send 4
    std::string message;
    std::string title; // what failed, e.g. "Texture named 'x'"
    bool handled = false;
};

class qrAssetErrorNotifier;

template <>
class qrObserver<qrAssetErrorNotifier> {
public:
    virtual ~qrObserver() = default;
    // The record is the notifier's own copy; set handled to keep it out of the log.
    virtual void OnAssetError(qrAssetError* error) { (void)error; }
};

class qrAssetErrorNotifier : public qrNotifier<qrAssetErrorNotifier> {
public:
    static constexpr int kLoadFailed = 4;

    void Report(int code, const std::string& message, const std::string& title);
};
