// The "Script" asset: the text of a script source, written inside its definition or read from
// the file its "source" names (a content path, kept inside the working folder).
#pragma once

#include <string>

#include "assets/qrResource.h"

class qrScript : public qrResource {
public:
    static qrResource* Create() { return new qrScript(); }

    std::string GetTypeName() const override { return "Script"; }
    // The file of "source" when given (its text wins over inline text), else the element's
    // text; false when the file cannot be read or the inline text is empty.
    bool Load(qrXML* cursor) override;
    // "name" and "source"; inline text is not written back.
    bool Save(qrXML* cursor) override;
    // The file's bytes as they are; an empty file gives an empty text.
    virtual bool LoadSource(const std::string& path);

    bool IsLoaded() const { return loaded_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetSource() const { return source_; }

private:
    bool loaded_ = false;
    std::string text_;
    std::string source_;
};
