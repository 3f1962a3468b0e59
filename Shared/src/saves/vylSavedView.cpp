// A camera's container in a saved game: its numbers checked, its moves made by key from a table.
#include "saves/vylSavedView.h"

#include <array>
#include <cmath>
#include <memory>
#include <span>

#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/qrObject.h"

namespace {

using Kind = vylSavedView::Kind;

// A number of an element: read with the reader its owner reads it with (a vector's components
// each), with the value a missing attribute takes.
struct Number {
    enum Range {
        kFinite,
        kNotZero, // a zoom: the engine holds no zoom of 0
    };
    const char* name;
    int components;
    Range range;
    float missing;
};

bool InRange(float value, Number::Range range) {
    if (!std::isfinite(value)) return false;
    if (range == Number::kNotZero) return value != 0.0f;
    return true;
}

const char* RangeText(Number::Range range) {
    switch (range) {
    case Number::kNotZero:
        return "a finite number other than 0";
    case Number::kFinite:
        break;
    }
    return "a finite number";
}

// Every number of the element in its range; else false, `why` naming the first that is not.
bool CheckNumbers(const qrXML& element, std::span<const Number> numbers, std::string& why) {
    for (const Number& number : numbers) {
        const qrVector4 value =
            number.components == 1
                ? qrVector4{element.ReadFloat(number.name, number.missing), 0.0f, 0.0f, 0.0f}
                : element.ReadVector4(number.name, {number.missing, number.missing, 0.0f, 0.0f});
        const float components[] = {value.x, value.y, value.z, value.w};
        for (int i = 0; i < number.components; ++i) {
            if (InRange(components[i], number.range)) continue;
            why = std::string("its \"") + number.name + "\" is not " + RangeText(number.range);
            return false;
        }
    }
    return true;
}

// A move from a start to an end over a time. A scale move's ends may be 0 or below: the engine
// gives a zoom of 0 a stand-in, and a zoom below 0 turns the view half round.
constexpr std::array<Number, 4> Tween(int components) {
    return {{{"start", components, Number::kFinite, 0.0f},
             {"end", components, Number::kFinite, 0.0f},
             {"time", 1, Number::kFinite, 0.0f},
             {"counter", 1, Number::kFinite, 0.0f}}};
}
constexpr std::array<Number, 4> kTween = Tween(1);
constexpr std::array<Number, 4> kPathTween = Tween(2);
constexpr Number kShake[] = {{"magnitude", 1, Number::kFinite, 0.0f},
                             {"time", 1, Number::kFinite, 0.0f},
                             {"counter", 1, Number::kFinite, 0.0f},
                             {"origpos", 2, Number::kFinite, 0.0f}};

// The moves the player makes on a view: the camera actions and a script's camera ("point-point",
// "scale", "rotate") on both, a shaken scene on the story's camera, a layer shown or hidden with
// a fade on a layer's.
struct Move {
    const std::string& key;
    bool camera;
    bool layer;
    std::unique_ptr<qrObjectModifier> (*make)();
    std::span<const Number> numbers;
};

template <class T>
std::unique_ptr<qrObjectModifier> Make() {
    return std::make_unique<T>();
}

const std::array<Move, 5>& Moves() {
    static const std::array<Move, 5> moves{{
        {qrObjectModPointToPoint::kKey, true, true, Make<qrObjectModPointToPoint>, kPathTween},
        {qrObjectModScale::kKey, true, true, Make<qrObjectModScale>, kTween},
        {qrObjectModRotate::kKey, true, true, Make<qrObjectModRotate>, kTween},
        {qrObjectModShake::kKey, true, false, Make<qrObjectModShake>, kShake},
        {qrObjectModAlpha::kKey, false, true, Make<qrObjectModAlpha>, kTween},
    }};
    return moves;
}

const Move* FindMove(const std::string& key, Kind kind) {
    for (const Move& move : Moves())
        if (move.key == key && (kind == Kind::kCamera ? move.camera : move.layer)) return &move;
    return nullptr;
}

// A view: where it stands, its zoom and turn, and its colour (a tint, a fade) as a script leaves
// it, below 0 or past 1 too: a script reads back what it wrote and goes on from it, and the
// colour draws saturated. A layer's view also has the opacity of the saves of earlier players,
// which held no colour.
constexpr Number kPan{"pan", 2, Number::kFinite, 0.0f};
constexpr Number kZoom{"zoom", 1, Number::kNotZero, 1.0f};
constexpr Number kTurn{"rotation", 1, Number::kFinite, 0.0f};
constexpr Number kColor{"color", 4, Number::kFinite, 1.0f};
constexpr Number kOpacity{"opacity", 1, Number::kFinite, 1.0f};
constexpr Number kView[] = {kPan, kZoom, kTurn, kColor, kOpacity};

// Where the stage puts the view when it builds it: the camera and each layer's container stand at
// the middle of what holds them.
qrVector2 RestingPan(const qrObject& view) {
    const qrObject* parent = view.GetParent();
    if (!parent) return {0.0f, 0.0f};
    return {parent->GetSize().x / 2.0f, parent->GetSize().y / 2.0f};
}

std::span<const Number> ViewNumbers(Kind kind) {
    const std::span<const Number> numbers(kView);
    return kind == Kind::kCamera ? numbers.first(4) : numbers;
}

// Every number of the view and of each of its moves in range; else false and `why`. Children
// that are no move of the view are not looked at: they are never restored.
bool Admits(qrXML& element, Kind kind, std::string& why) {
    if (!CheckNumbers(element, ViewNumbers(kind), why)) return false;
    if (!element.EnterFirstChild()) return true;
    bool ok = true;
    do {
        const Move* move = FindMove(element.GetName(), kind);
        if (!move || CheckNumbers(element, move->numbers, why)) continue;
        why = "its move \"" + move->key + "\": " + why;
        ok = false;
    } while (ok && element.NextElement());
    element.LeaveChild();
    return ok;
}

} // namespace

void vylSavedView::Write(qrXML& element, const qrObject& view, Kind kind, const std::string& what) {
    element.SetExactNumbers(true);
    std::string atRest;
    const auto settle = [&atRest](float value, const Number& number, float rest) {
        if (InRange(value, number.range)) return value;
        if (atRest.find(number.name) == std::string::npos)
            atRest += std::string(atRest.empty() ? "\"" : ", \"") + number.name + "\"";
        return rest;
    };
    const qrVector2 pan = view.GetPosition();
    const qrVector2 rest = RestingPan(view);
    element.WriteVector2("pan", {settle(pan.x, kPan, rest.x), settle(pan.y, kPan, rest.y)});
    element.WriteFloat("zoom", settle(view.GetScale(), kZoom, 1.0f));
    element.WriteFloat("rotation", settle(view.GetRotation(), kTurn, 0.0f));
    const qrColor color = view.GetColor();
    element.WriteVector4("color", {settle(color.r, kColor, 1.0f), settle(color.g, kColor, 1.0f),
                                   settle(color.b, kColor, 1.0f), settle(color.a, kColor, 1.0f)});
    if (kind == Kind::kLayer) element.WriteBool("visible", view.IsVisible());
    if (!atRest.empty())
        qrDebug::Instance()->Warning("%s is saved with its %s at rest: not a number a load takes back",
                                     what.c_str(), atRest.c_str());
    for (const auto& modifier : view.GetModifiers()) {
        const Move* move = FindMove(modifier->GetTypeKey(), kind);
        if (!move) continue;
        qrXML written(move->key);
        written.SetExactNumbers(true);
        modifier->Save(&written, qrObject::kSaveGame);
        std::string why;
        if (CheckNumbers(written, move->numbers, why)) {
            element.InsertCopy(written, false);
            continue;
        }
        qrDebug::Instance()->Warning("%s is saved without its move \"%s\": %s", what.c_str(),
                                     move->key.c_str(), why.c_str());
    }
}

bool vylSavedView::Restore(qrXML& element, qrObject& view, Kind kind, const std::string& what) {
    std::string why;
    if (!Admits(element, kind, why)) {
        qrDebug::Instance()->Warning("%s is passed over: %s", what.c_str(), why.c_str());
        return false;
    }
    view.SetPosition(element.ReadVector2("pan", qrVector2{0.0f, 0.0f}));
    view.SetScale(element.ReadFloat("zoom", 1.0f));
    view.SetRotation(element.ReadFloat("rotation", 0.0f));
    if (element.HasAttribute("color")) view.SetColor(element.ReadColor("color", view.GetColor()));
    if (kind == Kind::kLayer) {
        if (element.HasAttribute("visible")) view.SetVisible(element.ReadBool("visible", true));
        if (!element.HasAttribute("color") && element.HasAttribute("opacity")) {
            qrColor color = view.GetColor();
            color.a = element.ReadFloat("opacity", 1.0f);
            view.SetColor(color);
        }
    }
    if (!element.EnterFirstChild()) return true;
    do {
        const std::string key = element.GetName();
        const Move* move = FindMove(key, kind);
        if (!move) {
            qrDebug::Instance()->Warning("%s: \"%s\" is no move the player makes there: it is passed over",
                                         what.c_str(), key.c_str());
            continue;
        }
        std::unique_ptr<qrObjectModifier> modifier = move->make();
        modifier->Load(&element);
        view.AddModifier(modifier.release(), true, true);
    } while (element.NextElement());
    element.LeaveChild();
    return true;
}
