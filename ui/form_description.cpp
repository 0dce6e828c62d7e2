/*
 * Reads the text description of a window line by line into a tree of nodes, then fills a Form from
 * that tree. parse_form_description checks the structure and keeps each property with its line
 * number; apply_form_description checks names and types and creates the controls. For each node a
 * NodeApplier walks the properties and hands them to the apply functions, which fetch the value
 * through its typed readers. References between controls are resolved in later passes, once all
 * controls exist. A fault found in either stage is raised as a flinear::Error of kind Form that
 * names the resource and the line.
 */
#include "form_description.h"

#include "runtime/errors.h"

#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>

namespace ui {

// Names are compared exactly, case included. The parser calls this to refuse a property given
// twice, so in a parsed node at most one can match.
const FormProperty* FormNode::find(std::string_view property_name) const noexcept {
    for (const FormProperty& property : properties)
        if (property.name == property_name) return &property;
    return nullptr;
}

namespace {

// The carriage return counts as a blank because lines are split at line feeds alone, which leaves
// it at the end of each line of a CR LF text.
bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
// The underscore counts as a letter, so a name may begin with it. The ranges are written out,
// which keeps the result independent of the locale.
bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads one line of the description; every method raises on a fault.
class LineReader {
public:
    // Keeps views of the line and the resource name, so the characters of both must outlive the
    // reader. The number serves the messages only.
    LineReader(std::string_view line, int number, std::string_view resource)
        : line_(line), number_(number), resource_(resource) {}

    // Does not return, so a function that has run out of valid cases may end with this call
    // instead of a return value.
    [[noreturn]] void fail(std::string_view what) const {
        std::string message = "Form resource ";
        message.append(resource_).append(", line ").append(std::to_string(number_)).append(": ").append(what);
        throw flinear::Error(flinear::ErrorKind::Form, std::move(message));
    }

    void skip_blanks() noexcept {
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    }
    // A "#" begins a comment only here, between tokens; one inside a quoted string is consumed by
    // value() and does not reach this test. Blanks are skipped first, so expect_end can quote the
    // rest of the line from pos_.
    bool at_end() noexcept {
        skip_blanks();
        return pos_ == line_.size() || line_[pos_] == '#';
    }
    void expect_end() {
        if (!at_end()) fail("unexpected text \"" + std::string(line_.substr(pos_)) + "\"");
    }
    // A miss consumes blanks but nothing else, so the caller can try another reading at the same
    // place, as the parser does after the first word of a line.
    bool take(char c) noexcept {
        skip_blanks();
        if (pos_ < line_.size() && line_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A name; dots join parts ("Font.Name") where `dotted`.
    std::optional<std::string> name(bool dotted) {
        skip_blanks();
        const std::size_t start = pos_;
        while (pos_ < line_.size()) {
            if (!is_letter(line_[pos_])) break;
            while (pos_ < line_.size() && (is_letter(line_[pos_]) || is_digit(line_[pos_]))) ++pos_;
            // A dot is taken only when a letter follows it. "Font.Name" takes two rounds of the
            // loop; with "Font." the name ends before the dot, which stays unread.
            if (!dotted || pos_ + 1 >= line_.size() || line_[pos_] != '.' || !is_letter(line_[pos_ + 1])) break;
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        return std::string(line_.substr(start, pos_ - start));
    }

    std::string required_name(std::string_view what, bool dotted) {
        auto result = name(dotted);
        if (!result) fail("expected " + std::string(what));
        return *result;
    }

    // The first character alone decides the type: a quote, a minus or digit, or a letter. Whatever
    // follows the value on the line is left to expect_end.
    FormValue value() {
        skip_blanks();
        if (pos_ == line_.size()) fail("expected a value");
        const char first = line_[pos_];
        FormValue result;
        if (first == '"') {
            result.type = FormValue::Type::String;
            ++pos_;
            for (;;) {
                if (pos_ == line_.size()) fail("string without closing quote");
                char c = line_[pos_++];
                if (c == '"') break;
                if (c == '\\') {
                    if (pos_ == line_.size() || (line_[pos_] != '"' && line_[pos_] != '\\'))
                        fail("unknown escape in string (only \\\" and \\\\)");
                    c = line_[pos_++];
                }
                result.text.push_back(c);
            }
        } else if (first == '-' || is_digit(first)) {
            result.type = FormValue::Type::Integer;
            const std::size_t start = pos_;
            if (first == '-') ++pos_;
            while (pos_ < line_.size() && is_digit(line_[pos_])) ++pos_;
            const std::string_view digits = line_.substr(start, pos_ - start);
            // from_chars reads the minus sign itself and reports a lone "-" as invalid, which the
            // second test below catches. Out of range is tested first because it has its own
            // message, with the digits.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result.integer);
            if (ec == std::errc::result_out_of_range) fail("integer out of range: " + std::string(digits));
            if (ec != std::errc() || end != digits.data() + digits.size()) fail("malformed integer");
            // "12px" and "1.5" stop the digit loop at 12 and 1. They are refused here as malformed
            // numbers, before expect_end would call the rest unexpected text.
            if (pos_ < line_.size() && (is_letter(line_[pos_]) || line_[pos_] == '.'))
                fail("malformed integer");
        } else if (is_letter(first)) {
            result.type = FormValue::Type::Identifier;
            // The first character is a letter, so name() cannot come back empty and may be
            // dereferenced. Dots are not joined in a value, only in property names.
            result.text = *name(false);
        } else {
            fail("expected a value");
        }
        return result;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
    int number_;
    std::string_view resource_;
};

}  // namespace

FormNode parse_form_description(std::string_view text, std::string_view resource_name) {
    FormNode form;
    bool have_form = false;
    bool form_closed = false;
    // Points into form.children. It stays valid because no child is added while it is set: a
    // control line inside an open control is refused.
    FormNode* open_control = nullptr;
    int number = 0;

    while (!text.empty() || number == 0) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        LineReader reader(line, ++number, resource_name);
        // Tested before blank and comment lines are passed over, so a NUL byte raises even inside
        // a comment.
        if (line.find('\0') != std::string_view::npos) reader.fail("NUL byte in the text");
        if (reader.at_end()) {
            if (text.empty()) break;
            continue;
        }
        // Blank and comment lines have been passed over above, so they may still follow the form's
        // closing "end".
        if (form_closed) reader.fail("text after the end of the form");

        const std::string word = reader.required_name("a keyword or a property name", true);
        // The "=" is looked for before the keywords, so "end = 1" is a property named "end" and
        // closes nothing.
        if (reader.take('=')) {
            // A property belongs to the open control, or else to the form. The form's own
            // properties may therefore also stand after a control's "end".
            FormNode* owner = open_control ? open_control : (have_form ? &form : nullptr);
            if (!owner) reader.fail("property outside the form");
            if (owner->find(word)) reader.fail("property " + word + " given twice");
            FormValue value = reader.value();
            reader.expect_end();
            owner->properties.push_back({word, std::move(value), number});
        } else if (word == "end") {
            reader.expect_end();
            // The same keyword closes both levels, the control first if one is open.
            if (open_control) {
                open_control = nullptr;
            } else if (have_form) {
                form_closed = true;
            } else {
                reader.fail("\"end\" without an open form or control");
            }
        } else if (word == "form") {
            if (have_form) reader.fail("a second form");
            form.kind = word;
            form.line = number;
            form.name = reader.required_name("the form's name", false);
            if (!reader.take(':')) reader.fail("expected \":\" and the form's class after its name");
            form.class_name = reader.required_name("the form's class", false);
            reader.expect_end();
            have_form = true;
        } else {
            // Every word that is left is taken as a control kind. Whether such a kind exists is
            // decided later by make_control, which reports the line stored in the node.
            if (!have_form) reader.fail("expected \"form\" first");
            if (open_control) reader.fail("control inside control " + open_control->name);
            FormNode control;
            control.kind = word;
            control.line = number;
            control.name = reader.required_name("the control's name after " + word, false);
            reader.expect_end();
            form.children.push_back(std::move(control));
            open_control = &form.children.back();
        }
        if (text.empty()) break;
    }
    if (!have_form) {
        LineReader(std::string_view(), number, resource_name).fail("no form in the description");
    }
    // Here number is that of the last line read, so a missing "end" is reported where the text
    // stops.
    if (!form_closed) {
        LineReader(std::string_view(), number, resource_name)
            .fail(open_control ? "missing \"end\" of control " + open_control->name : "missing \"end\" of the form");
    }
    return form;
}

std::string form_resource_name(std::string_view class_name) {
    std::string name(class_name);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed. "TMainForm" becomes "TMAINFORM".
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
    // Holds a reference to the node and a view of the resource name, so both must outlive the
    // applier.
    NodeApplier(std::string_view resource, const FormNode& node) : resource_(resource), node_(node) {}

    [[noreturn]] void fail(int line, std::string_view what) const {
        // A reader over an empty line is made only for its message format, so faults of both
        // stages read alike.
        LineReader(std::string_view(), line, resource_).fail(what);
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

    // This and the readers below work on the property that each() is visiting, so they may be
    // called only from its callback; before each() runs, current_ is null.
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
        // The spelling must match in case too: "clRed" gives {255, 0, 0}, while "clred" is refused
        // as unknown.
        for (const ColorName& entry : color_names)
            if (entry.name == word) return entry.rgb;
        fail(current_->line, "unknown colour " + word);
    }
    int modal_result() const {
        // A number and a name are both accepted, so 2 and mrCancel give the same result. Numbers
        // without a name here pass as well, as long as they are not negative.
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
    // Mutable because each() is const and still has to move it from property to property.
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
    // The apply functions return false only for a key that is not theirs, which lets the caller
    // try its own names next; a known key with a bad value raises instead.
    if (key == "Left") bounds.left = applier.integer();
    else if (key == "Top") bounds.top = applier.integer();
    else if (key == "Width") bounds.width = applier.size();
    else if (key == "Height") bounds.height = applier.size();
    else return false;
    return true;
}

bool apply_common(Control& control, const NodeApplier& applier, std::string_view key) {
    if (apply_bounds(control.bounds, applier, key)) return true;
    // Read as a size, so the description cannot give -1; a control has that value only when
    // TabOrder is left out.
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
    // A BitBtn is also a Button, so for one both pointers are set and it takes Caption,
    // ModalResult and OnClick through the button's branches. A property that does not fit the
    // control's kind matches no branch and ends as unknown.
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
            // The name is resolved while the description is applied, so a handler that the class
            // does not list is reported at its line here and not when the button is pressed.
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
    // Done after the loop because Kind, DefaultCaption and Caption may come in any order. With
    // Kind = bkClose and DefaultCaption = true the button gets the standard caption of the close
    // kind, unless a Caption was given, even an empty one.
    if (bitbtn && bitbtn->default_caption && !caption_stored)
        control.set_text(standard_caption(bitbtn->button_kind));
}

}  // namespace

void apply_form_description(std::string_view description, std::string_view resource_name, const FormClass& form_class,
                            Form& form) {
    // The whole text is parsed before the form is touched, so a fault of structure leaves the form
    // as it was; after the class check, it is filled while the values are checked. The tree must
    // live to the end, as the appliers refer to its nodes.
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
        // The new control is not in the form yet, so a hit means an earlier one. The passes below
        // find controls by name and need the names to be unique.
        if (form.find_control(node.name) || node.name == form.name)
            applier.fail(node.line, "the name " + node.name + " is used twice");
        std::unique_ptr<Control> control = make_control(form, node, applier);
        apply_control(*control, applier, form_class);
        // A control without a field entry is accepted; the reverse is refused at the end. The kind
        // is compared before bind is called, because bind receives a plain Control pointer.
        for (const FieldEntry& field : form_class.fields) {
            if (field.name != node.name) continue;
            if (field.kind != control->kind())
                applier.fail(node.line, "the field " + node.name + " of " + std::string(form_class.name) +
                                            " is not a " + std::string(kind_keyword(control->kind())));
            field.bind(form, control.get());
        }
        // The move hands over ownership but leaves the control at its address, so the pointers
        // just bound to fields stay valid.
        form.controls().push_back(std::move(control));
    }
    for (const FormNode& node : root.children) {
        // The first pass has already made sure that the value is an identifier, so its text can be
        // used as a name without another type check.
        const FormProperty* property = node.find("FocusControl");
        if (!property) continue;
        Control* target = form.find_control(property->value.text);
        const NodeApplier applier(resource_name, node);
        if (!target) applier.fail(property->line, "no control " + property->value.text + " for " + node.name);
        // can_focus looks at the kind only: a label is refused as the target, while an edit field
        // or button without a TabOrder is accepted.
        if (!target->can_focus())
            applier.fail(property->line, node.name + " cannot stand for " + target->name() + ", which takes no focus");
        // apply_control accepts FocusControl on labels only and refuses it elsewhere as unknown,
        // so the control of this node is a Label and the static cast holds.
        static_cast<Label&>(*form.find_control(node.name)).focus_control = target;
    }
    for (const FormNode& node : root.children) {
        const FormProperty* property = node.find("LabelledBy");
        if (!property) continue;
        const NodeApplier applier(resource_name, node);
        // The cast gives null both when no control has the name and when the one found is not a
        // label, so one message covers both cases. Unlike FocusControl, LabelledBy may stand on a
        // control of any kind.
        const auto* label = dynamic_cast<const Label*>(form.find_control(property->value.text));
        if (!label) applier.fail(property->line, "no label " + property->value.text + " for " + node.name);
        form.find_control(node.name)->labelled_by = label;
    }
    // Runs last, when the form holds all its controls. A field whose control the description lacks
    // raises here, so after a normal return each listed field has been bound.
    for (const FieldEntry& field : form_class.fields)
        if (!form.find_control(field.name))
            form_applier.fail(root.line, "no control for the field " + std::string(field.name) + " of " +
                                             std::string(form_class.name));
}

}  // namespace ui
