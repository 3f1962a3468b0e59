// A camera's container in a saved game: the story's camera ("Camera") and each staged layer's
// ("LayerCamera"): where it stands, its zoom and turn, for a layer whether it shows and its
// opacity, and the moves still running on it. One rule serves the writer and the reader: a view
// takes back only the moves the player itself makes on such a view and only finite numbers (a
// zoom other than 0), and the writer settles what the engine holds into that rule, so that a
// load shows what play showed. A save file is outside input: whatever else an element holds, the
// container the stage keeps stays the stage's.
// Leans on the XML cursor, the log and the engine's timed modifiers.
#pragma once

#include <string>

class qrObject;
class qrXML;

class vylSavedView {
public:
    enum class Kind {
        kCamera, // the story's camera: moves "point-point", "scale", "rotate", "shake"
        kLayer,  // a layer's container: moves "point-point", "scale", "rotate", "alpha"; shown, opacity
    };

    // The view into the element the cursor is in (a scratch element of its own): "pan", "zoom",
    // "rotation", for a layer "visible" and "opacity", then one child for each move of its kind
    // on it, named by its key, with its running state; moves of other kinds (a script's) are
    // left out. Written as the view draws: an opacity a script left below 0 or past 1 as it is
    // (the colour packs as it stands). A number that is not finite (a broken script's) is written
    // as the view at rest has it (the pan the stage gives it, zoom 1, no turn, opacity 1), and a
    // move holding one is left out, each with a line naming `what`; the rest of the view is
    // written. What it writes Restore takes back whole.
    static void Write(qrXML& element, const qrObject& view, Kind kind, const std::string& what);
    // The view from the element the cursor is in, as Write writes it; the cursor stays there. A
    // child that names no move of its kind is passed over with a line naming it. False, with a
    // line and the view unchanged, when a number is not finite (its moves' included) or the
    // zoom is 0. A missing zoom is 1; a layer without "visible" or "opacity" (a save of an older
    // player) keeps them as they stand.
    static bool Restore(qrXML& element, qrObject& view, Kind kind, const std::string& what);
};
