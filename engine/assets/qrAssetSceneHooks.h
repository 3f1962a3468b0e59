// What the asset layer needs of the scene graph, which is built on top of it: the scene-object
// type registry (catalog definitions of object templates such as "Button" and "Menu"),
// building an object from a definition, and the preview objects of the asset types. The scene
// graph installs these at start-up; until then object templates are not catalogued, objects
// are not built and previews are null.
#pragma once

#include <functional>
#include <string>

class qrObject;
class qrXML;
class qrTexture;
class qrBitmapFont;
class qrShape;

struct qrAssetSceneHooks {
    // Whether the scene-object type registry holds the key.
    std::function<bool(const std::string& type)> isObjectTypeRegistered;
    // A new object of the type loaded from the definition under the cursor, owned by the
    // caller; null when the type is unknown or the load fails (the hook deletes what it made).
    std::function<qrObject*(const std::string& type, qrXML* definition)> createObject;
    // An image showing the texture at its custom size, else its image size.
    std::function<qrObject*(qrTexture* texture)> createTexturePreview;
    // A "Text" object drawn with the font, showing "Text object".
    std::function<qrObject*(qrBitmapFont* font)> createFontPreview;
    // A 256 x 256 image drawn with the shape and its mesh outline (shapes of 3 points or more).
    std::function<qrObject*(qrShape* shape)> createShapePreview;
};

// The installed hooks; assign the members to fill them, or reset to empty.
qrAssetSceneHooks& AssetSceneHooks();
