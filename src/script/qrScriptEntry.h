// One script of the project: its name and source text, kept by the script engine and stored
// with the project as "Script" (attribute "name") holding a "Body" element with the source.
#pragma once

#include <string>
#include <utility>

class qrXML;

class qrScriptEntry {
public:
    qrScriptEntry() = default;
    qrScriptEntry(std::string name, std::string body) : name_(std::move(name)), body_(std::move(body)) {}

    const std::string& GetName() const { return name_; }
    const std::string& GetBody() const { return body_; }
    void SetName(const std::string& name) { name_ = name; }
    void SetBody(const std::string& body) { body_ = body; }

    // From the cursor's "Script" element: "name" (default empty) and the text of "Body" (empty
    // without one). False only for a null cursor.
    bool Load(qrXML* cursor);
    // Writes "name" and a "Body" child holding the source as plain text.
    bool Save(qrXML* cursor) const;

private:
    std::string name_;
    std::string body_;
};
