// The main window class: its published controls, bound by name when its
// form description (resource TFLINEAR) is applied, and its one command.
#pragma once

#include "numtext/numtext.h"
#include "ui/controls.h"

namespace flinear {

class Tflinear : public ui::Form {
public:
    explicit Tflinear(ui::Application& owner) : ui::Form(owner) {}

    ui::BitBtn* BitBtn1 = nullptr;
    ui::Button* b_berechnen = nullptr;
    ui::Edit* e_a = nullptr;
    ui::Edit* e_b = nullptr;
    ui::Edit* e_ergebnis = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;

    // Calculate: solves 0 = ax + b from e_a and e_b into e_ergebnis. An
    // error leaves e_ergebnis unchanged and travels on to the dispatch.
    void b_berechnenClick(ui::Control& Sender);

    static const ui::FormClass& form_class() noexcept;

    // The locale number settings: read once at start-up, before the window
    // is created, and only read afterwards.
    static inline numtext::separators number_settings = numtext::default_separators;
};

// The one instance, set while the window is created.
inline Tflinear* flinear = nullptr;

}  // namespace flinear
