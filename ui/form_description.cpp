/*
 * Turns description text into one form node with its controls as children, line by line. The parse
 * loop gives each line to a fresh LineReader and tells a property from a keyword by the "=" after
 * the first word. What carries over between lines is whether the form has begun, whether it has
 * ended, and which control is open; a property goes to the open control, else to the form. The
 * first fault throws, so a caller gets a complete form or none.
 */
#include "form_description.h"

#include "runtime/errors.h"

#include <charconv>
#include <limits>
#include <optional>

namespace ui {

// The result points into `properties` and goes stale when that vector grows. Names match exactly,
// case included.
const FormProperty* FormNode::find(std::string_view property_name) const noexcept {
    for (const FormProperty& property : properties)
        if (property.name == property_name) return &property;
    return nullptr;
}

namespace {

// Lines are cut at '\n' alone, so the '\r' of a CRLF ending has to pass as a blank.
bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads one line of the description; every method raises on a fault.
class LineReader {
public:
    // Both texts are kept as views and must outlive the reader.
    LineReader(std::string_view line, int number, std::string_view resource)
        : line_(line), number_(number), resource_(resource) {}

    [[noreturn]] void fail(std::string_view what) const {
        std::string message = "Form resource ";
        message.append(resource_).append(", line ").append(std::to_string(number_)).append(": ").append(what);
        throw flinear::Error(flinear::ErrorKind::Form, std::move(message));
    }

    void skip_blanks() noexcept {
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    }
    // '#' counts as the end only where the reader stands between items; inside a quoted string
    // value() has already consumed it.
    bool at_end() noexcept {
        skip_blanks();
        return pos_ == line_.size() || line_[pos_] == '#';
    }
    void expect_end() {
        if (!at_end()) fail("unexpected text \"" + std::string(line_.substr(pos_)) + "\"");
    }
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
        // "Font.Name" takes two rounds: "Font" and the dot, then "Name". A dot with no letter
        // after it, as in "Font.", stays unread for the caller to reject.
        while (pos_ < line_.size()) {
            if (!is_letter(line_[pos_])) break;
            while (pos_ < line_.size() && (is_letter(line_[pos_]) || is_digit(line_[pos_]))) ++pos_;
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
                // The input "a\"b" yields a"b: the backslash is dropped and the character after it
                // is taken as it is.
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
            // The 32-bit result sets the range: -2147483648 passes, 2147483648 is out of range. A
            // lone "-" gives invalid_argument and is malformed.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result.integer);
            if (ec == std::errc::result_out_of_range) fail("integer out of range: " + std::string(digits));
            if (ec != std::errc() || end != digits.data() + digits.size()) fail("malformed integer");
            // Catches "12px" and "1.5", whose leading digits alone would parse well.
            if (pos_ < line_.size() && (is_letter(line_[pos_]) || line_[pos_] == '.'))
                fail("malformed integer");
        } else if (is_letter(first)) {
            result.type = FormValue::Type::Identifier;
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
    FormNode* open_control = nullptr;
    int number = 0;

    while (!text.empty() || number == 0) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A newline at the very end leaves `text` empty, which ends the loop without counting
        // another line.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        LineReader reader(line, ++number, resource_name);
        if (line.find('\0') != std::string_view::npos) reader.fail("NUL byte in the text");
        if (reader.at_end()) {
            if (text.empty()) break;
            continue;
        }
        if (form_closed) reader.fail("text after the end of the form");

        const std::string word = reader.required_name("a keyword or a property name", true);
        // The "=" is looked for before the keywords, so "end = 1" is a property named "end".
        if (reader.take('=')) {
            FormNode* owner = open_control ? open_control : (have_form ? &form : nullptr);
            if (!owner) reader.fail("property outside the form");
            // Only the properties of one owner are compared: the form and each of its controls may
            // all have a "Left".
            if (owner->find(word)) reader.fail("property " + word + " given twice");
            FormValue value = reader.value();
            reader.expect_end();
            owner->properties.push_back({word, std::move(value), number});
        } else if (word == "end") {
            reader.expect_end();
            // The innermost open item ends first: in a form with one control, the first "end"
            // closes the control and the second the form.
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
            if (!have_form) reader.fail("expected \"form\" first");
            if (open_control) reader.fail("control inside control " + open_control->name);
            FormNode control;
            control.kind = word;
            control.line = number;
            control.name = reader.required_name("the control's name after " + word, false);
            reader.expect_end();
            form.children.push_back(std::move(control));
            // This pointer into `children` stays valid while the control is open, because the next
            // push_back can come only after an "end" has cleared it.
            open_control = &form.children.back();
        }
        if (text.empty()) break;
    }
    if (!have_form) {
        LineReader(std::string_view(), number, resource_name).fail("no form in the description");
    }
    if (!form_closed) {
        LineReader(std::string_view(), number, resource_name)
            .fail(open_control ? "missing \"end\" of control " + open_control->name : "missing \"end\" of the form");
    }
    return form;
}

}  // namespace ui
