// Reading a menu template's "Buttons" and laying out its column; leans on the XML cursor.
#include "story/vylMenuTemplate.h"

#include "core/qrXML.h"

void vylMenuTemplate::Read(qrXML& definition) {
    *this = vylMenuTemplate();
    // Without a "Buttons" child the defaults set above stay, so a reused template keeps nothing
    // from an earlier read.
    if (!definition.EnterChild("Buttons")) return;
    if (definition.HasAttribute("size")) buttonSize = definition.ReadVector2("size", buttonSize);
    buttonName = definition.ReadString("button", "");
    spacing = definition.ReadFloat("spacing", 0.0f);
    definition.LeaveChild();
}

qrVector2 vylMenuTemplate::Position(int index, int count, const qrVector2& area) const {
    const float n = static_cast<float>(count);
    // Three 640 x 64 buttons with spacing 10 in an 800 x 600 area make a column 212 high: top is
    // 194, the rows start at 194, 268 and 342, and x is 80.
    const float top = area.y * 0.5f - (buttonSize.y * n + spacing * (n - 1.0f)) * 0.5f;
    return qrVector2{area.x * 0.5f - buttonSize.x * 0.5f,
                     top + static_cast<float>(index) * (buttonSize.y + spacing)};
}
