// The process-wide scale multiplied into the size at which text is rasterised: 1, except while
// the page-transition renderer draws the scene into its target at the camera's zoom. Text
// objects multiply it with their world scale to choose the size of their system fonts.
#pragma once

class qrObject;

class qrTextRenderScale {
public:
    static float Get();
    static void Set(float scale);
    // The object's world scale times the render scale: the scale at which the text appears.
    static float OnScreen(const qrObject& object);
};
