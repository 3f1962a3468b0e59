// The scroll canvas ("ScrollCanvas"): a smart canvas that shifts its content by a scroll
// position, in pixels or as fractions of the scroll range (content extent minus its own size).
// The clip rectangle stays put while the content moves. Scripts and variable links drive it
// through the sockets "scroll.left" and "scroll.top".
#pragma once

#include <string>

#include "render/qrMatrix.h"
#include "scene/objects/qrActiveContainer.h"

class qrScrollCanvas : public qrActiveContainer {
public:
    explicit qrScrollCanvas(qrObject* parent = nullptr, std::string name = {});

    bool IsA(std::string_view type) const override {
        return type == "ScrollCanvas" || qrActiveContainer::IsA(type);
    }
    const char* GetTypeName() const override { return "ScrollCanvas"; }

    void PreRender() override;
    void PostRender() override;
    void ApplyContentOffset() override { ApplyScroll(); }
    void OnChildrenChanged() override;
    void OnResized(const qrVector2& size) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // Only "scroll.left" and "scroll.top".
    qrAttributeSocket* CreateSocket(const std::string& socketName, const std::string& attribute) override;

    // The offset in whole pixels the content is shifted by now.
    qrPoint GetScrollOffset() const;
    const qrVector2& GetScrollPosition() const { return scroll_; }
    void SetScrollPosition(const qrVector2& position) { scroll_ = position; }
    const qrVector2& GetScrollRange() const { return range_; }
    const qrVector2& GetContentExtent() const { return extent_; }
    bool IsRelative() const { return relative_; }
    void SetRelative(bool relative) { relative_ = relative; }
    // Extent and range from the children again.
    void UpdateRange();

    static void OnRelativeChanged(qrProperty* property, void* user);

private:
    void ApplyScroll();

    qrVector2 scroll_;
    qrVector2 range_;
    qrVector2 extent_;
    bool relative_ = true;
    qrMatrix scrollSavedWorld_;
};
