// The slider widget ("Slider"): a bar and a thumb that the reader drags along it, and a value
// between two bounds that follows the thumb (the smaller bound at the left or at the top). The
// two parts are groups of objects of their own, owned by the slider but not its children: they
// are updated, drawn, laid out and reset with it. The story's slider derives from it and sends
// each change of the value somewhere (vylSlider).
//
// Leans on the input manager (it listens to the mouse from construction to destruction), the
// object-type registry (the parts are "Group" objects) and the XML cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/qrDimension.h"
#include "input/qrMouseListener.h"
#include "scene/qrObject.h"

class vylSliderBase : public qrObject, public qrMouseListener {
public:
    enum Direction : std::int32_t { kHorizontal = 0, kVertical = 1 };

    vylSliderBase();
    ~vylSliderBase() override;

    bool IsA(std::string_view type) const override { return type == "Slider" || qrObject::IsA(type); }
    const char* GetTypeName() const override { return "Slider"; }
    // The object's own update, then the bar's and the thumb's.
    void Update(float dt) override;
    // The old parts go; the object, then "direction", "Bar", "Thumb", "from", "to", "value".
    bool Load(qrXML* cursor) override;
    // The object, "Bar" and "Thumb" with their objects, "from", "to", "value", "direction".
    bool Save(qrXML* cursor, int flags) override;
    // Only the two parts' assets.
    void CollectAssets(qrAssetDependencies& assets) override;
    // The slider's own names, then the bar's, then the thumb's.
    void CollectAttributeNames(std::vector<std::string>& names) const override;
    // The bar, then the thumb.
    void DrawSelf() override;
    void RecreateDeviceResources() override;
    // The parts laid out again against the new size, and the thumb placed again.
    void OnResized(const qrVector2& size) override;
    // The slider's own sockets (and its children's), then the bar's, then the thumb's.
    qrAttributeSocket* FindSocket(const std::string& name) override;

    // Whether the slider takes the reader's drags now.
    virtual bool IsInteractive() { return true; }
    // After every SetValue, with the new value.
    virtual void OnValueChanged(float value) { (void)value; }

    // Starts a drag on the thumb.
    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;

    // Min and max from the pair in either order; the value clamped into them; the thumb
    // placed. The value's receivers are not told.
    void SetRange(std::pair<float, float> bounds);
    // Clamped into [min, max], the thumb placed, then OnValueChanged (also when unchanged).
    void SetValue(float value);
    // The value the window point (relative to the window centre) stands for along the bar; a
    // value equal to the current one changes nothing. With no range to map to (equal bounds,
    // or a thumb that fills the bar) the value becomes min.
    void DragTo(int x, int y);
    // The thumb's centre where the value puts it, min at the start of the bar.
    void LayoutThumb();

    float GetValue() const { return value_; }
    float GetMin() const { return min_; }
    float GetMax() const { return max_; }
    bool IsVertical() const { return vertical_ == kVertical; }
    void SetVertical(bool vertical) { vertical_ = vertical ? kVertical : kHorizontal; }
    bool IsDragging() const { return dragging_; }
    bool HasAutomaticThumbSize() const { return automaticThumb_; }
    qrObject* GetBar() const { return bar_.get(); }
    qrObject* GetThumb() const { return thumb_.get(); }

protected:
    // The editor's direction choice points here.
    std::int32_t vertical_ = kHorizontal;

private:
    // A "Group" holding the objects of the part's element, or null when it cannot be made.
    std::unique_ptr<qrObject> LoadPart(qrXML* cursor);
    // The relative size an automatically sized thumb takes, across the bar's direction.
    qrDimension AutomaticThumbSize(const char* along) const;

    std::unique_ptr<qrObject> bar_;
    std::unique_ptr<qrObject> thumb_;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    bool dragging_ = false;
    bool automaticThumb_ = true;
    qrDimension thumbSize_;
};
