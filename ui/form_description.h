// The form description: a window's layout stored as text, read when the
// window is created.
//
//   # comment
//   form flinear: Tflinear
//     Caption = "Lösen linearer Gleichungen"
//     ClientWidth = 418
//     label Label1
//       Left = 33
//       Font.Color = clBlue
//       WordWrap = true
//     end
//   end
//
// One item per line. A value is an integer ("-24"), a string in double
// quotes (with \" and \\ as the only escapes; UTF-8 inside), or an
// identifier (true, clBlue, bkClose, b_berechnenClick). Controls sit inside
// the form and hold no controls themselves. Any deviation raises a
// flinear::Error of the kind Form that names the resource and the line.
#pragma once

#include "controls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct FormValue {
    enum class Type { Integer, String, Identifier };
    Type type = Type::Integer;
    std::int32_t integer = 0;
    std::string text;  // the string's content or the identifier
};

struct FormProperty {
    std::string name;
    FormValue value;
    int line = 0;
};

struct FormNode {
    std::string kind;        // "form" for the window, else the control kind
    std::string name;
    std::string class_name;  // the window's class; empty for controls
    int line = 0;
    std::vector<FormProperty> properties;
    std::vector<FormNode> children;

    const FormProperty* find(std::string_view property_name) const noexcept;
};

// Reads a description; `resource_name` only labels the error messages.
FormNode parse_form_description(std::string_view text, std::string_view resource_name);

// The resource that holds the description of a window class: its name in
// upper case.
std::string form_resource_name(std::string_view class_name);

// The message of a class whose description is missing.
std::string missing_form_message(std::string_view class_name);

// Applies a description to a new window of `form_class`: the window's
// values, its controls, their fields and event bindings. Raises a
// flinear::Error of the kind Form for anything it cannot apply.
void apply_form_description(std::string_view description, std::string_view resource_name, const FormClass& form_class,
                            Form& form);

}  // namespace ui
