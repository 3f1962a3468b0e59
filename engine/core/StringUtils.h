// Text and value helpers shared by every layer: the textual forms of booleans, numbers and
// vectors (the same forms the XML files use), hexadecimal reading, ASCII lower-casing and
// trimming, integer/float geometry conversions and random identifiers.
#pragma once

#include <cstdint>
#include <string>

#include "core/qrMath.h"
#include "platform/win32/WideString.h"

std::string BoolToString(bool value);
std::string IntToString(int value);
std::string FloatToString(float value);
std::string Vector2ToString(const qrVector2& value);
std::string Vector4ToString(const qrVector4& value);

// True exactly for "true", "TRUE", "True" and "1".
bool ParseBool(const std::string& text);
// Hexadecimal digits after an optional "0x"; more than eight digits wrap in 32 bits.
int HexToInt(const std::string& text);

// Base64 with padding (RFC 4648), for bytes that a text cannot carry as they are. Decoding is
// strict: the alphabet only, in groups of four, "=" only to pad the last group, and unused bits
// clear; anything else is false, with `bytes` untouched.
std::string EncodeBase64(const std::string& bytes);
bool DecodeBase64(const std::string& text, std::string& bytes);

// ASCII lower-casing (C locale), in place; returns the same string.
std::string& ToLower(std::string& text);
WString& ToLowerW(WString& text);
std::string ToLowerCopy(const std::string& text);

// Without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string Trim(const std::string& text);
WString TrimW(const WString& text);
// The text from start up to the next separator; "" when there is none or start is outside.
WString TokenBefore(const WString& text, int start, const WString& separator);

qrVector2 CopyVector2(const qrVector2& value);
qrVector2 PointToVector2(const qrPoint& point);
qrPoint Vector2ToPoint(const qrVector2& value);
qrVector4 RectToVector4(const qrRect& rect);
qrRect Vector4ToRect(const qrVector4& value);
// decimals 0: floor; otherwise truncated to 1..8 decimals (out-of-range counts as 8).
qrVector2 RoundVector2(const qrVector2& value, int decimals);

// Float to int truncated toward zero, saturated at the int range; NaN gives 0.
int TruncateToInt(double value);
// The farthest a position or a length in whole pixels reaches: far past any view or picture, and
// a few of them added or subtracted stay inside the int range.
constexpr int kPixelReach = 1 << 27;
// A position or a length in pixels (the stage's, an object's, a picture's, a point looked up) to
// an int: truncated toward zero and held within +-kPixelReach; NaN gives 0. Scripts and content
// may give any number, and what is made of it in whole pixels is then added and subtracted.
int TruncateToPixels(double value);
// A level (a volume, a pan, a time) as content or a script gives it: NaN counts as 0.
float NumberOrZero(float value);

// Two rand() draws, each modulo 65535: the high and the low half.
std::uint32_t RandomUInt32();
