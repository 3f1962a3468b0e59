// The one path by which story code asks the host window for a line of text. The host answers
// before RequestInput returns; with no observer the reply stays empty.
#pragma once

#include <string>

#include "core/qrNotifier.h"

struct vylUserInputRequest {
    std::string message;
    std::string defaultText;
    bool allowEmpty = false;
    int maxLength = 0;
    std::string* reply = nullptr; // where the observer writes the answer
};

class vylUserInputNotifier;

template <>
class qrObserver<vylUserInputNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnUserInputRequest(vylUserInputRequest request) { (void)request; }
};

class vylUserInputNotifier : public qrNotifier<vylUserInputNotifier> {
public:
    void RequestInput(const vylUserInputRequest& request, std::string* reply) {
        vylUserInputRequest copy = request;
        copy.reply = reply;
        Notify(&qrObserver<vylUserInputNotifier>::OnUserInputRequest, copy);
    }
};
