// The key codes and their names. The codes from 300 on run one apart in the toolkit's order,
// so one table lists them by position; letters, digits, the numpad digits and the function
// keys are ranges.
#include "script/ASKeyboard.h"

#include <angelscript.h>

#include <string>

#include "platform/win32/CRuntime.h"
#include "script/ASSetup.h"

using namespace AngelScript;

namespace {

// Turns a numeric key code into the text shown for it and gives scripts the same codes as named
// enum values. Two tables list single codes, and a third describes runs of codes whose names
// differ only in a number or a letter. KeyName searches the tables on each call, while
// RegisterKeyboardBindings walks the same tables when an engine is set up, so a row added to one
// reaches both. The tables are constant and nothing is kept between calls.
struct Key {
    int code;
    const char* value;   // the "KeyCode" value's name; null for names without a value
    const char* display; // KeyName's text; null where a range gives it
};

// Codes 300 to 396 in order.
constexpr Key kSpecialKeys[] = {
    {300, "KEY_START", "Start"},
    {301, "KEY_LBUTTON", "LButton"},
    {302, "KEY_RBUTTON", "RButton"},
    {303, "KEY_CANCEL", "Cancel"},
    {304, "KEY_MBUTTON", "MButton"},
    {305, "KEY_CLEAR", "Clear"},
    {306, "KEY_SHIFT", "Shift"},
    {307, "KEY_ALT", "Alt"},
    {308, "KEY_CONTROL", "Control"},
    {309, "KEY_MENU", "Menu"},
    {310, "KEY_PAUSE", "Pause"},
    {311, "KEY_CAPITAL", "Caps Lock"},
    {312, "KEY_END", "End"},
    {313, "KEY_HOME", "Home"},
    {314, "KEY_LEFT", "Left"},
    {315, "KEY_UP", "Up"},
    {316, "KEY_RIGHT", "Right"},
    {317, "KEY_DOWN", "Down"},
    {318, "KEY_SELECT", "Select"},
    {319, "KEY_PRINT", "Print"},
    {320, "KEY_EXECUTE", "Execute"},
    {321, "KEY_SNAPSHOT", "Print screen"},
    {322, "KEY_INSERT", "Insert"},
    {323, "KEY_HELP", "Help"},
    // 324 to 333: the numpad digits.
    {334, "KEY_MULTIPLY", "Multiply"},
    {335, "KEY_ADD", "Add"},
    {336, "KEY_SEPARATOR", "Separator"},
    {337, "KEY_SUBTRACT", "Subtract"},
    {338, "KEY_DECIMAL", "Decimal"},
    {339, "KEY_DIVIDE", "Divide"},
    // 340 to 363: F1 to F24.
    {364, "KEY_NUMLOCK", "Num Lock"},
    {365, "KEY_SCROLL", "Scroll Lock"},
    {366, "KEY_PAGEUP", "Page up"},
    {367, "KEY_PAGEDOWN", "Page down"},
    {368, "KEY_NUMPAD_SPACE", "Numpad Space"},
    {369, "KEY_NUMPAD_TAB", "Numpad Tab"},
    {370, "KEY_NUMPAD_ENTER", "Numpad Enter"},
    // 371 to 374: numpad F1 to F4.
    {375, "KEY_NUMPAD_HOME", "Numpad Home"},
    {376, "KEY_NUMPAD_LEFT", "Numpad Left"},
    {377, "KEY_NUMPAD_UP", "Numpad Up"},
    {378, "KEY_NUMPAD_RIGHT", "Numpad Right"},
    {379, "KEY_NUMPAD_DOWN", "Numpad Down"},
    {380, "KEY_NUMPAD_PAGEUP", "Numpad Page up"},
    {381, "KEY_NUMPAD_PAGEDOWN", "Numpad Page down"},
    {382, "KEY_NUMPAD_END", "Numpad End"},
    {383, "KEY_NUMPAD_BEGIN", "Numpad Begin"},
    {384, "KEY_NUMPAD_INSERT", "Numpad Insert"},
    {385, "KEY_NUMPAD_DELETE", "Numpad Delete"},
    {386, "KEY_NUMPAD_EQUAL", "Numpad Equal"},
    {387, "KEY_NUMPAD_MULTIPLY", "Numpad Multiply"},
    {388, "KEY_NUMPAD_ADD", "Numpad Add"},
    {389, "KEY_NUMPAD_SEPARATOR", "Numpad Separator"},
    {390, "KEY_NUMPAD_SUBTRACT", "Numpad Subtract"},
    {391, "KEY_NUMPAD_DECIMAL", "Numpad Decimal"},
    {392, "KEY_NUMPAD_DIVIDE", "Numpad Divide"},
    {393, "KEY_WINDOWS_LEFT", "Windows left"},
    {394, "KEY_WINDOWS_RIGHT", "Windows right"},
    {395, "KEY_WINDOWS_MENU", "Menu"},
    {396, "KEY_COMMAND", "Command"},
};

// Rows here and in kSpecialKeys need both texts: KeyName and RegisterKeyboardBindings turn them
// into std::string without looking for null first.
constexpr Key kControlKeys[] = {
    {8, "KEY_BACK", "Back"},      {9, "KEY_TAB", "Tab"},         {13, "KEY_RETURN", "Return"},
    {27, "KEY_ESCAPE", "Escape"}, {32, "KEY_SPACE", "Spacebar"}, {127, "KEY_DELETE", "Delete"},
};

// A run of consecutive codes, both ends included, whose names are a prefix followed by what
// RangeSuffix makes of the code.
struct Range {
    int first;
    int last;
    const char* valuePrefix; // "KEY_F" for KEY_F1..; null when the range has no values
    const char* namePrefix;  // "F" for F1..
    int nameBase;            // the number (or letter) of the first code
    // True makes the suffix a single character, false a decimal number.
    bool letters;
};

// The last three runs fill the gaps left in kSpecialKeys. No code is in two tables, so the order
// in which KeyName searches them does not change its answer.
constexpr Range kRanges[] = {
    {48, 57, nullptr, "", 0, false},
    {65, 90, "KEY_", "", 'A', true},
    {324, 333, "KEY_NUMPAD", "Numpad ", 0, false},
    {340, 363, "KEY_F", "F", 1, false},
    {371, 374, "KEY_NUMPAD_F", "Numpad F", 1, false},
};

std::string RangeSuffix(const Range& range, int code) {
    // For code 351 in the F range, 1 + 351 - 340 gives 12 and so "F12"; for code 67 in the letter
    // range, 65 + 67 - 65 gives 67, the character 'C'.
    const int n = range.nameBase + code - range.first;
    return range.letters ? std::string(1, static_cast<char>(n)) : std::to_string(n);
}

std::string KeyNameOf(unsigned code) {
    return KeyName(code);
}

} // namespace

std::string KeyName(unsigned code) {
    const int c = static_cast<int>(code);
    for (const Range& range : kRanges) {
        if (c >= range.first && c <= range.last) return range.namePrefix + RangeSuffix(range, c);
    }
    for (const Key& key : kControlKeys) {
        if (key.code == c) return key.display;
    }
    for (const Key& key : kSpecialKeys) {
        if (key.code == c) return key.display;
    }
    return win32::Format("Undefined (%d)", c);
}

void RegisterKeyboardBindings(asIScriptEngine* engine) {
    // The enum has to exist before a value can be added to it.
    AS_CHECK(engine->RegisterEnum("KeyCode"));
    // The library refuses a second value of the same name, so value names must stay distinct
    // across the tables. Display names need not: codes 309 and 395 both show "Menu".
    auto value = [engine](const std::string& name, int code) {
        AS_CHECK(engine->RegisterEnumValue("KeyCode", name.c_str(), code));
    };
    for (const Key& key : kControlKeys)
        value(key.value, key.code);
    for (const Range& range : kRanges) {
        // The digits have display names but no enum values; without this test their null prefix
        // would go into the string addition below.
        if (!range.valuePrefix) continue;
        for (int code = range.first; code <= range.last; ++code)
            value(range.valuePrefix + RangeSuffix(range, code), code);
    }
    for (const Key& key : kSpecialKeys)
        value(key.value, key.code);
    // The declaration names the type "string", so the string add-on must be registered on the
    // engine before this runs.
    AS_CHECK(engine->RegisterGlobalFunction("string KeyName(uint)", asFUNCTION(KeyNameOf), asCALL_CDECL));
}
