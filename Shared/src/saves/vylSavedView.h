// A camera's container in a saved game: the story's camera ("Camera") and each staged layer's
// ("LayerCamera"): where it stands, its zoom and turn, its colour (a tint, a fade), for a layer
// whether it shows, and the moves still running on it. One rule serves the writer and the reader:
// a view takes back only the moves the player itself makes on such a view and only finite
// numbers (a zoom other than 0), and the writer settles what the engine holds into that rule, so
// that a load shows what play showed. Its numbers are written to read back bit for bit: a script
// that goes on stepping one after a load takes the path it took in play. A save file is outside
// input: whatever else an element holds, the container the stage keeps stays the stage's.
// Leans on the XML cursor, the log and the engine's timed modifiers.
#pragma once

#include <string>

class qrObject;
class qrXML;

class vylSavedView {
public:
    enum class Kind {
        kCamera, // the story's camera: moves "point-point", "scale", "rotate", "shake"
        kLayer,  // a layer's container: moves "point-point", "scale", "rotate", "alpha"; shown
    };

    // The view into the element the cursor is in (a scratch element of its own): "pan", "zoom",
    // "rotation", "color" (red, green, blue, alpha), for a layer "visible", then one child for
    // each move of its kind on it, named by its key, with its running state; moves of other
    // kinds (a script's) are left out. Written as the view holds it: a colour a script left below
    // 0 or past 1 as it is (a script reads it back so; it draws saturated). A number that is not
    // finite (a broken script's) is written as the view at rest has it (the pan the stage gives
    // it, zoom 1, no turn, opaque white), and a move holding one is left out, each with a line
    // naming `what`; the rest of the view is written. What it writes Restore takes back whole.
    static void Write(qrXML& element, const qrObject& view, Kind kind, const std::string& what);
    // The view from the element the cursor is in, as Write writes it; the cursor stays there. A
    // child that names no move of its kind is passed over with a line naming it. False, with a
    // line and the view unchanged, when a number is not finite (its moves' included) or the
    // zoom is 0. A missing zoom is 1; a view without "color" (a save of an earlier player) keeps
    // the colour the page built, but for a layer's "opacity" such a save holds, and a layer
    // without "visible" keeps whether it shows.
    static bool Restore(qrXML& element, qrObject& view, Kind kind, const std::string& what);
};
