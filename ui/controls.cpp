#include "controls.h"

#include "runtime/errors.h"
#include "error_trap.h"
#include "form_description.h"

#include <algorithm>
#include <array>
#include <cctype>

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
    if (peer_ && peer_ != peer) stored_text_ = peer_->utf8_text();
    peer_ = peer;
}

void Control::detach(const ControlPeer* peer) {
    if (peer_ == peer) attach(nullptr);
}

void Button::press() {
    run_trapped([this] { click(); });
}

void Button::click() {
    if (modal_result != mrNone) owner().modal_result = modal_result;
    if (on_click) on_click(owner(), *this);
}

char Button::accelerator() const {
    const std::string caption = text();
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
    std::stable_sort(chain.begin(), chain.end(),
                     [](const Control* l, const Control* r) { return l->tab_order < r->tab_order; });
    return chain;
}

void Form::show() {
    if (peer_) peer_->show_window();
}

void Form::release_peer() {
    if (!peer_) return;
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
        owner().terminate();
    } else if (peer_) {
        peer_->hide_window();
    }
}

std::string form_resource_name(std::string_view class_name) {
    std::string name(class_name);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string missing_form_message(std::string_view class_name) {
    std::string message = "Form resource ";
    message.append(class_name);
    message.append(
        " not found. For resourceless forms CreateNew constructor must be used. See the global variable "
        "RequireDerivedFormResource.");
    return message;
}

namespace {

struct ColorName {
    std::string_view name;
    Rgb rgb;
};

constexpr std::array<ColorName, 8> color_names{{
    {"clBlack", {0, 0, 0}},
    {"clMaroon", {128, 0, 0}},
    {"clGreen", {0, 128, 0}},
    {"clNavy", {0, 0, 128}},
    {"clGray", {128, 128, 128}},
    {"clRed", {255, 0, 0}},
    {"clBlue", {0, 0, 255}},
    {"clWhite", {255, 255, 255}},
}};

// Applies the properties of one description node, each checked for its
// name and type; a fault names the resource and the line.
class NodeApplier {
public:
    NodeApplier(std::string_view resource, const FormNode& node) : resource_(resource), node_(node) {}

    [[noreturn]] void fail(int line, std::string_view what) const {
        std::string message = "Form resource ";
        message.append(resource_).append(", line ").append(std::to_string(line)).append(": ").append(what);
        throw flinear::Error(flinear::ErrorKind::Form, std::move(message));
    }

    // Calls `apply` for every property; it returns false for names it does
    // not know.
    template <typename Apply>
    void each(Apply&& apply) const {
        for (const FormProperty& property : node_.properties) {
            current_ = &property;
            if (!apply(property.name)) fail(property.line, "unknown property " + property.name + " of " + node_.name);
        }
    }

    int integer() const { return expect(FormValue::Type::Integer, "an integer").integer; }
    int size() const {
        const int value = integer();
        if (value < 0) fail(current_->line, current_->name + " must not be negative");
        return value;
    }
    const std::string& string() const { return expect(FormValue::Type::String, "a string").text; }
    const std::string& identifier() const { return expect(FormValue::Type::Identifier, "an identifier").text; }
    bool boolean() const {
        const std::string& word = identifier();
        if (word == "true") return true;
        if (word == "false") return false;
        fail(current_->line, current_->name + " must be true or false");
    }
    Rgb color() const {
        const std::string& word = identifier();
        for (const ColorName& entry : color_names)
            if (entry.name == word) return entry.rgb;
        fail(current_->line, "unknown colour " + word);
    }
    int modal_result() const {
        if (current_->value.type == FormValue::Type::Integer) {
            const int value = integer();
            if (value < 0) fail(current_->line, "ModalResult must not be negative");
            return value;
        }
        const std::string& word = identifier();
        if (word == "mrNone") return mrNone;
        if (word == "mrCancel") return mrCancel;
        if (word == "mrClose") return mrClose;
        fail(current_->line, "unknown modal result " + word);
    }
    BitBtnKind bitbtn_kind() const {
        const std::string& word = identifier();
        if (word == "bkCustom") return BitBtnKind::Custom;
        if (word == "bkClose") return BitBtnKind::Close;
        fail(current_->line, "unknown button kind " + word);
    }
    int line() const noexcept { return current_->line; }

private:
    const FormValue& expect(FormValue::Type type, std::string_view what) const {
        if (current_->value.type != type) fail(current_->line, current_->name + " must be " + std::string(what));
        return current_->value;
    }

    std::string_view resource_;
    const FormNode& node_;
    mutable const FormProperty* current_ = nullptr;
};

std::unique_ptr<Control> make_control(Form& form, const FormNode& node, const NodeApplier& applier) {
    if (node.kind == kind_keyword(ControlKind::Label)) return std::make_unique<Label>(form, node.name);
    if (node.kind == kind_keyword(ControlKind::Edit)) return std::make_unique<Edit>(form, node.name);
    if (node.kind == kind_keyword(ControlKind::Button)) return std::make_unique<Button>(form, node.name);
    if (node.kind == kind_keyword(ControlKind::BitBtn)) return std::make_unique<BitBtn>(form, node.name);
    applier.fail(node.line, "unknown control kind " + node.kind);
}

// Left, Top, Width and Height, which windows and controls share.
bool apply_bounds(Bounds& bounds, const NodeApplier& applier, std::string_view key) {
    if (key == "Left") bounds.left = applier.integer();
    else if (key == "Top") bounds.top = applier.integer();
    else if (key == "Width") bounds.width = applier.size();
    else if (key == "Height") bounds.height = applier.size();
    else return false;
    return true;
}

bool apply_common(Control& control, const NodeApplier& applier, std::string_view key) {
    if (apply_bounds(control.bounds, applier, key)) return true;
    if (key == "TabOrder") control.tab_order = applier.size();
    else if (key == "Font.Name") control.font.name = applier.string();
    else if (key == "Font.Height") control.font.height = applier.integer();
    else if (key == "Font.Color") control.font.color = applier.color();
    else if (key == "ParentFont") control.parent_font = applier.boolean();
    // Every control is drawn in its kind's system colour, whatever the
    // description says; the value is checked all the same.
    else if (key == "ParentColor") static_cast<void>(applier.boolean());
    else if (key == "AccessibleName") control.accessible_name = applier.string();
    else return false;
    return true;
}

Method find_method(const FormClass& form_class, std::string_view name) {
    for (const MethodEntry& entry : form_class.methods)
        if (entry.name == name) return entry.method;
    return nullptr;
}

void apply_control(Control& control, const NodeApplier& applier, const FormClass& form_class) {
    auto* label = dynamic_cast<Label*>(&control);
    auto* button = dynamic_cast<Button*>(&control);
    auto* bitbtn = dynamic_cast<BitBtn*>(&control);
    bool caption_stored = false;
    applier.each([&](std::string_view key) {
        if (apply_common(control, applier, key)) return true;
        if (control.kind() == ControlKind::Edit && key == "Text") {
            control.set_text(applier.string());
        } else if ((label || button) && key == "Caption") {
            control.set_text(applier.string());
            caption_stored = true;
        } else if (label && key == "AutoSize") {
            label->auto_size = applier.boolean();
        } else if (label && key == "WordWrap") {
            label->word_wrap = applier.boolean();
        } else if ((label && key == "FocusControl") || key == "LabelledBy") {
            // Bound once every control exists: it may name a later one.
            applier.identifier();
        } else if (button && key == "ModalResult") {
            button->modal_result = applier.modal_result();
        } else if (button && key == "OnClick") {
            const std::string& name = applier.identifier();
            button->on_click = find_method(form_class, name);
            if (!button->on_click)
                applier.fail(applier.line(), "method " + name + " not found in class " + std::string(form_class.name));
        } else if (bitbtn && key == "Kind") {
            bitbtn->button_kind = applier.bitbtn_kind();
        } else if (bitbtn && key == "DefaultCaption") {
            bitbtn->default_caption = applier.boolean();
        } else {
            return false;
        }
        return true;
    });
    if (bitbtn && bitbtn->default_caption && !caption_stored)
        control.set_text(standard_caption(bitbtn->button_kind));
}

}  // namespace

void apply_form_description(std::string_view description, std::string_view resource_name, const FormClass& form_class,
                            Form& form) {
    const FormNode root = parse_form_description(description, resource_name);
    const NodeApplier form_applier(resource_name, root);
    if (root.class_name != form_class.name)
        form_applier.fail(root.line, "the form is of class " + root.class_name + ", not " +
                                         std::string(form_class.name));
    form.name = root.name;
    form_applier.each([&](std::string_view key) {
        if (apply_bounds(form.bounds, form_applier, key)) return true;
        if (key == "Caption") form.caption = form_applier.string();
        else if (key == "ClientWidth") form.client_width = form_applier.size();
        else if (key == "ClientHeight") form.client_height = form_applier.size();
        else if (key == "LibVersion") form.lib_version = form_applier.string();
        else return false;
        return true;
    });

    for (const FormNode& node : root.children) {
        const NodeApplier applier(resource_name, node);
        if (form.find_control(node.name) || node.name == form.name)
            applier.fail(node.line, "the name " + node.name + " is used twice");
        std::unique_ptr<Control> control = make_control(form, node, applier);
        apply_control(*control, applier, form_class);
        for (const FieldEntry& field : form_class.fields) {
            if (field.name != node.name) continue;
            if (field.kind != control->kind())
                applier.fail(node.line, "the field " + node.name + " of " + std::string(form_class.name) +
                                            " is not a " + std::string(kind_keyword(control->kind())));
            field.bind(form, control.get());
        }
        form.controls().push_back(std::move(control));
    }
    for (const FormNode& node : root.children) {
        const FormProperty* property = node.find("FocusControl");
        if (!property) continue;
        Control* target = form.find_control(property->value.text);
        const NodeApplier applier(resource_name, node);
        if (!target) applier.fail(property->line, "no control " + property->value.text + " for " + node.name);
        if (!target->can_focus())
            applier.fail(property->line, node.name + " cannot stand for " + target->name() + ", which takes no focus");
        static_cast<Label&>(*form.find_control(node.name)).focus_control = target;
    }
    for (const FormNode& node : root.children) {
        const FormProperty* property = node.find("LabelledBy");
        if (!property) continue;
        const NodeApplier applier(resource_name, node);
        const auto* label = dynamic_cast<const Label*>(form.find_control(property->value.text));
        if (!label) applier.fail(property->line, "no label " + property->value.text + " for " + node.name);
        form.find_control(node.name)->labelled_by = label;
    }
    for (const FieldEntry& field : form_class.fields)
        if (!form.find_control(field.name))
            form_applier.fail(root.line, "no control for the field " + std::string(field.name) + " of " +
                                             std::string(form_class.name));
}

}  // namespace ui
