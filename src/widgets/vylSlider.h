// The story's slider ("Slider"): the slider widget whose every change of value, made while a
// story plays and the slider lies on the topmost open screen (or no screen is open), goes to
// one output: a game variable, a script function taking one int, double or float, an
// attribute binding of a scene object, or the horizontal or vertical scroll position of a
// scroll canvas.
//
// Leans on game memory (through the project), the installed script engine, the story
// structure's current scene and the story player's running state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "script/vylAngelScriptEvent.h"
#include "widgets/vylSliderBase.h"

class qrProperty;
class qrScriptContext;

class vylSlider : public vylSliderBase {
public:
    enum Output : std::int32_t {
        kOutputVariable = 0,
        kOutputScript = 1,
        kOutputBinding = 2,
        kOutputScrollX = 3,
        kOutputScrollY = 4,
    };
    // The type of the script function's one argument.
    enum Argument : std::int32_t { kArgumentInt = 0, kArgumentFloat = 1, kArgumentDouble = 2 };

    vylSlider();
    ~vylSlider() override;

    bool IsA(std::string_view type) const override { return type == "Slider" || vylSliderBase::IsA(type); }
    const char* GetTypeName() const override { return "Slider"; }
    // The script binding is dropped (and the failed flag cleared), then the slider, then the
    // output's names and "output".
    bool Load(qrXML* cursor) override;
    // The slider, then "output" and the names that output uses.
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // On the topmost open screen, or no screen open and the slider on no screen.
    bool IsInteractive() override;
    // The value to the output, only while a story plays and the slider is interactive.
    void OnValueChanged(float value) override;

    // Binds the script event to "void <name>(int)", else "(double)", else "(float)", with a new
    // context; with none of them, or no built script engine, the error is logged and further
    // script output stops until the slider is loaded again.
    void ResolveScriptFunction();

    std::int32_t GetOutput() const { return output_; }
    void SetOutput(std::int32_t output) { output_ = output; }
    const std::string& GetVariableName() const { return variableName_; }
    const std::string& GetFunctionName() const { return functionName_; }
    const std::string& GetObjectName() const { return objectName_; }
    const std::string& GetBindingName() const { return bindingName_; }
    std::int32_t GetArgumentKind() const { return argumentKind_; }
    bool HasFailed() const { return failed_; }
    bool IsScriptBound() const { return event_.IsBound(); }

private:
    void ReleaseScript();
    void CallScript(float value);
    void WriteBinding(float value) const;
    void WriteScroll(float value) const;

    static void OnDirectionChanged(qrProperty* property, void* user);
    static void OnValueEdited(qrProperty* property, void* user);
    static void OnRangeEdited(qrProperty* property, void* user);
    static void OnOutputChanged(qrProperty* property, void* user);
    static void OnFunctionTyped(qrProperty* property, void* user);

    std::string variableName_;
    std::string functionName_;
    std::string objectName_;
    std::string bindingName_;
    vylAngelScriptEvent event_;
    std::unique_ptr<qrScriptContext> context_;
    // What the editor shows; SetRange receives them.
    float editedMin_ = 0.0f;
    float editedMax_ = 1.0f;
    float editedValue_ = 0.0f;
    std::int32_t output_ = kOutputVariable;
    std::string typedFunction_;
    std::int32_t argumentKind_ = kArgumentFloat;
    bool failed_ = false;
};
