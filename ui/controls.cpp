/*
 * Lets a form and its controls work with or without toolkit windows: text lives in the peer while
 * one is attached and in a stored copy otherwise. A press goes through the error trap to click(),
 * which passes a result to the form and calls the handler, or closes the form. The queries for
 * labels and tab order are worked out afresh from the form's controls on each call.
 */
#include "controls.h"

#include "application.h"
#include "error_trap.h"

#include <algorithm>

namespace ui {

std::string_view kind_keyword(ControlKind kind) noexcept {
    switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::Edit: return "edit";
    case ControlKind::Button: return "button";
    case ControlKind::BitBtn: return "bitbtn";
    }
    return {};
}

Control::Control(Form& owner, ControlKind kind, std::string name)
    : owner_(owner), kind_(kind), name_(std::move(name)) {}

std::string Control::text() const { return peer_ ? peer_->utf8_text() : stored_text_; }

void Control::set_text(std::string_view utf8) {
    if (peer_) peer_->set_utf8_text(utf8);
    else stored_text_.assign(utf8);
}

void Control::attach(ControlPeer* peer) {
    // The old peer must still be alive here: its text is saved so that text() gives the same
    // answer once it is gone.
    if (peer_ && peer_ != peer) stored_text_ = peer_->utf8_text();
    peer_ = peer;
}

void Control::detach(const ControlPeer* peer) {
    // A peer that has already been replaced changes nothing, so its late detach cannot cut off the
    // new one.
    if (peer_ == peer) attach(nullptr);
}

void Button::press() {
    run_trapped([this] { click(); });
}

void Button::click() {
    // Set before the handler runs, so the handler can still overwrite the form's result.
    if (modal_result != mrNone) owner().modal_result = modal_result;
    if (on_click) on_click(owner(), *this);
}

char Button::accelerator() const {
    const std::string caption = text();
    // Stops one short of the end, so a lone trailing "&" is no accelerator. "R&&D &Save" skips the
    // pair and gives 's'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        const char next = caption[i + 1];
        if (next == '&') {
            ++i;  // "&&" is a literal "&"
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(next)));
    }
    return 0;
}

void BitBtn::click() {
    if (button_kind == BitBtnKind::Close) {
        Form& form = owner();
        // Closing this way skips on_click. With mrClose in a modal form, the ordinary click runs
        // instead, and the form's result is mrClose rather than the mrCancel that close() would
        // set.
        if (modal_result == mrNone || (modal_result == mrClose && !form.showing_modal)) {
            form.close();
            return;
        }
    }
    Button::click();
}

std::vector<const Label*> labels_of(const Form& form, const Control& control) {
    std::vector<const Label*> labels;
    for (const auto& each : form.controls()) {
        const auto* label = dynamic_cast<const Label*>(each.get());
        if (label && label->focus_control == &control) labels.push_back(label);
    }
    // A label linked from both sides is listed once.
    if (control.labelled_by && std::find(labels.begin(), labels.end(), control.labelled_by) == labels.end())
        labels.push_back(control.labelled_by);
    return labels;
}

std::vector<const Control*> labelled_controls(const Form& form, const Label& label) {
    std::vector<const Control*> controls;
    for (const auto& each : form.controls()) {
        const std::vector<const Label*> labels = labels_of(form, *each);
        if (std::find(labels.begin(), labels.end(), &label) != labels.end()) controls.push_back(each.get());
    }
    return controls;
}

std::string_view standard_caption(BitBtnKind kind) noexcept {
    return kind == BitBtnKind::Close ? "&Close" : "";
}

std::string_view standard_glyph(BitBtnKind kind) noexcept {
    return kind == BitBtnKind::Close ? "BTN_CLOSE" : "";
}

Control* Form::find_control(std::string_view control_name) const noexcept {
    for (const auto& control : controls_)
        if (control->name() == control_name) return control.get();
    return nullptr;
}

std::vector<Control*> Form::tab_chain() const {
    std::vector<Control*> chain;
    for (const auto& control : controls_)
        if (control->takes_focus()) chain.push_back(control.get());
    // Stable, so controls with equal tab_order keep their order in controls_.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const Control* l, const Control* r) { return l->tab_order < r->tab_order; });
    return chain;
}

void Form::show() {
    if (peer_) peer_->show_window();
}

void Form::release_peer() {
    if (!peer_) return;
    // Controls let go first, since attach(nullptr) still reads each peer's text.
    for (const auto& control : controls_) control->attach(nullptr);
    peer_.reset();
}

void Form::close() {
    if (showing_modal) {
        modal_result = mrCancel;
        return;
    }
    // No handler can refuse the close: the window always closes.
    if (owner().main_form() == this) {
        // Ends the event loop even if other forms are open.
        owner().terminate();
    } else if (peer_) {
        peer_->hide_window();
    }
}

}  // namespace ui
