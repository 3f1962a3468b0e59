// The GDI font calls the engine makes, with their Windows names and values, answered from the
// font face behind a device context (FontFace) and from fontconfig's font list. A device
// context comes from a Direct3D font (ID3DXFont::GetDC); GetDC of no window gives the screen's,
// which has no font: the font calls fail on it, the family enumeration works on it.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

using LPARAM = std::intptr_t;
using USHORT = std::uint16_t;

constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
constexpr int LF_FULLFACESIZE = 64;

struct KERNINGPAIR {
    WORD wFirst = 0;
    WORD wSecond = 0;
    int iKernAmount = 0;
};

struct WCRANGE {
    WCHAR wcLow = 0;
    USHORT cGlyphs = 0;
};

// Variable length: cRanges entries follow from `ranges` on.
struct GLYPHSET {
    DWORD cbThis = 0;
    DWORD flAccel = 0;
    DWORD cGlyphsSupported = 0;
    DWORD cRanges = 0;
    WCRANGE ranges[1];
};

struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};

// What a family enumeration hands its callback as the LOGFONTW.
struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE] = {};
    WCHAR elfStyle[LF_FACESIZE] = {};
    WCHAR elfScript[LF_FACESIZE] = {};
};

struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// Returns 1 to go on, 0 to stop.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param);

// The screen's device context for no window; null for a window (there are no window DCs).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// One glyph index per code unit; a character without a glyph gives 0xFFFF with
// GGI_MARK_NONEXISTING_GLYPHS, else 0. GDI_ERROR without a font.
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags);
// The size of the GLYPHSET describing the font's characters (Basic Multilingual Plane); filled
// when `glyphSet` is given (it must hold that size). 0 without a font.
DWORD GetFontUnicodeRanges(HDC dc, GLYPHSET* glyphSet);
// The advance width of the text (no kerning; control characters the face does not map take no
// room) and the font's line height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// With pairs null: the number of kerning pairs; else copies up to `count` and returns how many.
DWORD GetKerningPairsW(HDC dc, DWORD count, KERNINGPAIR* pairs);
// Calls `proc` for every installed family (one face each; `font` is an ENUMLOGFONTEXW) until it
// returns 0; returns the last value `proc` returned (1 when there was no family). Only the
// enumeration of all families (empty face name) is offered.
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM param, DWORD flags);
