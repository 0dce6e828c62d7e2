/*
 * Works out where the window and its controls go from their stored bounds, asking the toolkit only
 * for text sizes, and steps through the tab order.
 */
#include "layout.h"

#include <algorithm>

namespace ui {

Bounds client_area(const Form& form) noexcept {
    return {form.bounds.left, form.bounds.top, form.client_width, form.client_height};
}

Bounds control_bounds(const Control& control, const FormPeer& measure) {
    Bounds bounds = control.bounds;
    switch (control.kind()) {
    case ControlKind::Label: {
        const auto& label = static_cast<const Label&>(control);
        if (label.auto_size && !label.word_wrap) {
            const Size caption = measure.text_size(control, control.text());
            bounds.width = caption.width;
            bounds.height = caption.height;
        }
        break;
    }
    case ControlKind::Edit:
        // Measures the fixed sample, not the field's text, so typing never changes the height: a
        // sample 16 high gives 24.
        bounds.height = measure.text_size(control, edit_height_sample).height + edit_border_height;
        break;
    case ControlKind::Button:
    case ControlKind::BitBtn:
        break;
    }
    return bounds;
}

Control* tab_neighbour(std::span<Control* const> chain, const Control* from, bool forward) noexcept {
    // Must come first: front(), back() and the modulo below need a non-empty chain.
    if (chain.empty()) return nullptr;
    const auto at = std::find(chain.begin(), chain.end(), from);
    if (at == chain.end()) return forward ? chain.front() : chain.back();
    const auto index = static_cast<std::size_t>(at - chain.begin());
    const std::size_t size = chain.size();
    // Adding size first keeps the unsigned index from underflowing: of 3 controls, back from 0
    // gives (0 + 3 - 1) % 3 = 2.
    return chain[forward ? (index + 1) % size : (index + size - 1) % size];
}

}  // namespace ui
