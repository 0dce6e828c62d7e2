/*
 * Connects the form's calculate click to the solver and describes the form class through tables of
 * named controls and handlers. Each field entry carries a function that stores a control in its
 * Tflinear member. The click handler reads and writes through those pointers, so binding must come
 * first.
 */
#include "tflinear.h"

#include "numtext/codepage.h"
#include "solver.h"

#include <array>

namespace flinear {

void Tflinear::b_berechnenClick(ui::Control& /*Sender*/) {
    // The result is ASCII apart from the separators, which are single
    // Windows-1252 bytes, so reading it as Windows-1252 gives its UTF-8.
    const std::string result = calculate(e_a->text(), e_b->text(), number_settings);
    e_ergebnis->set_text(numtext::windows1252_to_utf8(result));
}

namespace {

// Each member pointer gets its own instantiation, and Target is deduced from that member's type.
template <auto Member>
void bind_field(ui::Form& form, ui::Control* control) {
    using Target = std::remove_pointer_t<std::remove_reference_t<decltype(static_cast<Tflinear&>(form).*Member)>>;
    // Neither cast is checked at run time, so an entry's ControlKind must agree with the type of
    // its member.
    static_cast<Tflinear&>(form).*Member = static_cast<Target*>(control);
}

constexpr std::array<ui::FieldEntry, 8> published_fields{{
    {"BitBtn1", ui::ControlKind::BitBtn, &bind_field<&Tflinear::BitBtn1>},
    {"b_berechnen", ui::ControlKind::Button, &bind_field<&Tflinear::b_berechnen>},
    {"e_a", ui::ControlKind::Edit, &bind_field<&Tflinear::e_a>},
    {"e_b", ui::ControlKind::Edit, &bind_field<&Tflinear::e_b>},
    {"e_ergebnis", ui::ControlKind::Edit, &bind_field<&Tflinear::e_ergebnis>},
    {"Label1", ui::ControlKind::Label, &bind_field<&Tflinear::Label1>},
    {"Label2", ui::ControlKind::Label, &bind_field<&Tflinear::Label2>},
    {"Label3", ui::ControlKind::Label, &bind_field<&Tflinear::Label3>},
}};

constexpr std::array<ui::MethodEntry, 1> published_methods{{
    {"b_berechnenClick",
     [](ui::Form& form, ui::Control& sender) { static_cast<Tflinear&>(form).b_berechnenClick(sender); }},
}};

}  // namespace

// The class object is built on the first call, and later calls return the same one.
const ui::FormClass& Tflinear::form_class() noexcept {
    static const ui::FormClass tflinear_class{"Tflinear", published_fields, published_methods};
    return tflinear_class;
}

}  // namespace flinear
