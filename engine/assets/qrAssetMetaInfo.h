// Descriptive data an asset definition may carry in a "Meta" child: thumbnail, author, comment
// and a class (stored lower-cased). Read into every catalog entry, written back by editors.
#pragma once

#include <string>

class qrXML;

class qrAssetMetaInfo {
public:
    virtual ~qrAssetMetaInfo() = default;
    // False only for a null cursor; a definition without "Meta" leaves present false.
    virtual bool Load(qrXML* cursor);
    // Adds a "Meta" child with the four attributes, only when present.
    virtual void Save(qrXML* cursor);

    std::string thumbnail;
    std::string author;
    std::string comment;
    std::string className;
    bool present = false;
};
