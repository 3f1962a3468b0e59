// Things that can describe themselves for memory reports: each writes what it holds under the
// cursor it is given (the asset manager and every asset).
#pragma once

class qrXML;

class qrInspectable {
public:
    virtual void Inspect(qrXML* cursor) { (void)cursor; }
    virtual ~qrInspectable() = default;
};
