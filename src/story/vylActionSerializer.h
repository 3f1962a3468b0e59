// One walk over an action's attributes that both reads and writes its "Action" element: each
// attribute is named once, with the value a missing one takes and whether a written element
// holds it. The walk reads when the action loads and writes when it saves; what only one
// direction does (a value derived from what was read) asks IsLoading. Leans on the XML cursor.
#pragma once

#include <string>

#include "core/qrColor.h"
#include "core/qrMath.h"

class qrXML;

class vylActionSerializer {
public:
    enum Direction { kLoading, kSaving };

    vylActionSerializer(qrXML& cursor, Direction direction) : cursor_(cursor), direction_(direction) {}

    bool IsLoading() const { return direction_ == kLoading; }
    // The element, for what an attribute walk cannot say (child elements).
    qrXML& GetCursor() const { return cursor_; }

    // Reading takes the attribute, or `missing` when the element lacks it; writing writes it
    // unless `written` is false.
    void Sync(const char* name, std::string& value, const std::string& missing, bool written = true);
    void Sync(const char* name, int& value, int missing, bool written = true);
    void Sync(const char* name, float& value, float missing, bool written = true);
    void Sync(const char* name, bool& value, bool missing, bool written = true);
    void Sync(const char* name, qrVector2& value, const qrVector2& missing, bool written = true);
    void Sync(const char* name, qrColor& value, const qrColor& missing, bool written = true);

private:
    qrXML& cursor_;
    Direction direction_;
};
