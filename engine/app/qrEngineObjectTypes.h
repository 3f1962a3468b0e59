// The engine's object types, registered by name: the scene's objects and the text objects,
// which stand on the scene, so the registrations live above both.
#pragma once

// The engine's object types. Their keys go into the registry in this order: "Text", "Image",
// "Border", "CanvasSet", "Canvas", "SmartCanvas", "Button", "SystemText", "Video", "Set",
// "Group", "ScrollCanvas", "Gradient"; each class takes its place in that order when it joins.
// Also lets the asset catalog admit object templates of registered types and build objects
// from them. Registering again changes nothing.
void RegisterEngineObjectTypes();
