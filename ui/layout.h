// The layout rules of a window that every toolkit shares: where the client
// area and each control go, the edit field's height, and the tab order.
// The one thing these rules cannot know, how large a text is in a
// control's font, each toolkit's window answers (FormPeer::text_size).
#pragma once

#include "controls.h"

#include <span>
#include <string_view>

namespace ui {

// An edit field is as high as the text "Fj" in its font plus its border.
inline constexpr std::string_view edit_height_sample = "Fj";
inline constexpr int edit_border_height = 8;

// The window's client area in screen coordinates: the stored position,
// never adjusted to the screen, and the stored client size.
Bounds client_area(const Form& form) noexcept;

// Where a control goes in the client area: an auto-sized label that does
// not wrap takes the size of its one-line caption, an edit field the
// height of the rule above; everything else keeps what is stored.
Bounds control_bounds(const Control& control, const FormPeer& measure);

// The control after (`forward`) or before `from` in `chain`, wrapping at
// both ends; from a control outside the chain, the first or the last.
// None when no control takes the focus.
Control* tab_neighbour(std::span<Control* const> chain, const Control* from, bool forward) noexcept;

}  // namespace ui
