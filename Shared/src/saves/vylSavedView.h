// A camera's container in a saved game: the story's camera ("Camera") and each staged layer's
// ("LayerCamera"): where it stands, its zoom and turn, for a layer whether it shows and its
// opacity, and the moves still running on it. One rule serves the writer and the reader: a view
// takes back only the moves the player itself makes on such a view and only finite numbers (a
// zoom above 0), and nothing is written that the reader would refuse. A save file is outside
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
        kLayer,  // a layer's container: moves "point-point", "scale", "rotate", "alpha"; shown, opacity
    };

    // The view into the element the cursor is in (a scratch element of its own): "pan", "zoom",
    // "rotation", for a layer "visible" and "opacity", then one child for each move of its kind
    // on it, named by its key, with its running state; moves of other kinds (a script's) are
    // left out. False, with a line in the log naming `what`, when a number of it is one Restore
    // refuses: the element must then not be saved.
    static bool Write(qrXML& element, const qrObject& view, Kind kind, const std::string& what);
    // The view from the element the cursor is in, as Write writes it; the cursor stays there. A
    // child that names no move of its kind is passed over with a line naming it. False, with a
    // line and the view unchanged, when a number is not finite, a zoom not above 0 or an opacity
    // outside 0..1, its moves' included. A missing zoom is 1; a layer without "visible" or
    // "opacity" (a save of an older player) keeps them as they stand.
    static bool Restore(qrXML& element, qrObject& view, Kind kind, const std::string& what);
};
