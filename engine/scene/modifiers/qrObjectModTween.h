// The shared body of the modifiers that carry one value of their object from a start to an end
// over a time, linearly or eased (sine): rotation and scale (floats), position and size
// (vectors). A concrete modifier names itself and says how the value reaches the object.
// XML: "start", "end", "time", "sine"; "counter" is read always and written in saved games.
#pragma once

#include <type_traits>

#include "core/qrMath.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModifier.h"
#include "scene/qrObject.h"

template <class Value>
class qrObjectModTween : public qrObjectModifier {
public:
    qrObjectModTween() = default;
    qrObjectModTween(const Value& start, const Value& end, float time, bool sine)
        : time_(time), start_(start), end_(end), sine_(sine) {}

    bool Update(float dt, qrObject* target) override {
        if (!target) return true;
        counter_ += dt;
        // A time of 0 or less is reached at once, so the end value still arrives.
        if (counter_ >= time_) {
            Apply(target, end_);
            return true;
        }
        Apply(target, Mix(start_, end_, Progress(counter_, time_, sine_)));
        return false;
    }

    bool Load(qrXML* cursor) override {
        if (!cursor) return false;
        start_ = Read(cursor, "start");
        end_ = Read(cursor, "end");
        time_ = cursor->ReadFloat("time", 0.0f);
        sine_ = cursor->ReadBool("sine", false);
        counter_ = cursor->ReadFloat("counter", 0.0f);
        return true;
    }

    bool Save(qrXML* cursor, int flags) override {
        if (!cursor) return false;
        Write(cursor, "start", start_);
        Write(cursor, "end", end_);
        cursor->WriteFloat("time", time_);
        cursor->WriteBool("sine", sine_);
        if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
        return true;
    }

    float GetCounter() const { return counter_; }

protected:
    virtual void Apply(qrObject* target, const Value& value) const = 0;

private:
    static float Mix(float a, float b, float t) { return a + (b - a) * t; }
    static qrVector2 Mix(const qrVector2& a, const qrVector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Value Read(qrXML* cursor, const char* name) {
        if constexpr (std::is_same_v<Value, float>)
            return cursor->ReadFloat(name, 0.0f);
        else
            return cursor->ReadVector2(name, qrVector2{});
    }
    static void Write(qrXML* cursor, const char* name, const Value& value) {
        if constexpr (std::is_same_v<Value, float>)
            cursor->WriteFloat(name, value);
        else
            cursor->WriteVector2(name, value);
    }

    float time_ = 0.0f;
    float counter_ = 0.0f;
    Value start_{};
    Value end_{};
    bool sine_ = false;
};
