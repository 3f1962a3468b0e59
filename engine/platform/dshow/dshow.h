// Result and event codes of our stand-in for the DirectShow media graph (FilterGraph,
// VideoRenderer), with the values the Windows player knows them by.
#pragma once

#include <cstdint>

namespace dshow {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022A);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022F);

inline bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
inline bool Failed(HRESULT hr) {
    return hr < 0;
}

// Media events.
constexpr long EC_COMPLETE = 0x01;             // every stream has played to its end
constexpr long EC_STREAM_ERROR_STOPPED = 0x06; // a stream failed and stopped; param1 is the error
constexpr long EC_STARVATION = 0x17;
constexpr long EC_VMR_RECONNECTION_FAILED = 0x55;

enum class FilterState { Stopped, Paused, Running };

// IBasicAudio volume: hundredths of a decibel, 0 full, -10000 silent.
constexpr long kVolumeFull = 0;
constexpr long kVolumeSilent = -10000;

} // namespace dshow
