// What a hardware resource throws when the device cannot create its Direct3D object: the
// message to log and the Direct3D result (-1 for "Invalid device"). It never leaves render/:
// the device's factories and the resources' own calls catch it, log the message and answer
// null or false.
#pragma once

#include <exception>
#include <string>

#include "platform/win32/WinTypes.h"

class qrHardwareException : public std::exception {
public:
    qrHardwareException(std::string message, HRESULT result)
        : message_(std::move(message)), result_(result) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& GetMessage() const { return message_; }
    HRESULT GetResult() const { return result_; }

private:
    std::string message_;
    HRESULT result_;
};
