// The registry of asset types (type name -> creator of an empty asset), and the questions the
// catalog asks of it and of the scene-object type registry. A key may have no creator: its
// definitions are catalogued but never become asset objects ("SystemFont").
#pragma once

#include <string>

#include "core/qrFactoryRegistry.h"

class qrResource;

using qrAssetTypeRegistryType = qrFactoryRegistry<qrResource>;

// The process-wide registry.
qrAssetTypeRegistryType& qrAssetTypeRegistry();

// "Texture", "Audio", "Font", "Animation", "Script", "Shape", in that order; a key already
// registered keeps its creator.
// (The engine application also registers "SystemFont" without a creator right after.)
void RegisterEngineAssetTypes();
bool RegisterAssetType(const std::string& key, qrAssetTypeRegistryType::Creator creator, bool replace);
// A new empty asset; null for an unknown key or a key without creator.
qrResource* CreateAssetByType(const std::string& type);
// The key is known, with or without creator.
bool IsAssetTypeRegistered(const std::string& type);
// The scene-object type registry knows the key (false until the scene graph installs its hook).
bool IsObjectTypeRegistered(const std::string& type);
