// Everything with editable settings describes them by filling a property sheet.
#pragma once

class qrPropertySheet;

class qrPropertyOwner {
public:
    virtual ~qrPropertyOwner() = default;
    virtual void BuildPropertySheet(qrPropertySheet* sheet) { (void)sheet; }
};
