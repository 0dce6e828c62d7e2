// What the tests of the toolkit-neutral component layer share: a platform
// that records what the application object asks of a toolkit, and the
// shipped window with a made-up font. The fixtures are in a named namespace
// because tests of one suite in several files must share one fixture class.
#pragma once

#include "runtime/errors.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/error_text.h"
#include "ui/error_trap.h"
#include "ui/form_description.h"
#include "ui/keyboard.h"
#include "ui/layout.h"
#include "ui/modal_dialog.h"
#include "ulinear/tflinear.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ui_test {

// A control's name, or "" for none.
inline std::string name_of(const ui::Control* control) { return control ? control->name() : std::string(); }

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recording platform: the application object's rules without a toolkit.
// Ending the process throws, so a test sees where the program would end.
struct ProcessEnded {
    int exit_code;
};

// A toolkit window that does nothing; a test's window overrides what it
// looks at.
class NullPeer : public ui::FormPeer {
public:
    void show_window() override {}
    void hide_window() override {}
    void focus(ui::Control&, ui::FocusEntry) override {}
    void focus_window() override {}
    void select_all(ui::Control&) override {}
    void show_cues(ui::KeyboardCues) override {}
    ui::Size text_size(const ui::Control&, std::string_view) const override { return {}; }
};

// A toolkit window that writes what happens to it into a shared log.
class LoggingPeer : public NullPeer {
public:
    LoggingPeer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggingPeer() override { log_.push_back("destroy " + name_); }
    void show_window() override { log_.push_back("show " + name_); }
    void hide_window() override { log_.push_back("hide " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A toolkit control that holds its text.
class TextPeer : public ui::ControlPeer {
public:
    std::string text;
    std::string utf8_text() const override { return text; }
    void set_utf8_text(std::string_view utf8) override { text.assign(utf8); }
};

class RecordingPlatform : public ui::Platform {
public:
    std::map<std::string, std::string, std::less<>> resources;
    std::vector<std::pair<std::string, std::string>> dialogs;  // title, text
    std::vector<ui::DialogDescription> descriptions;
    std::vector<ui::DialogAnswer> answers;                     // consumed in order
    std::vector<const ui::Form*> dialog_main_forms;            // the main form of each dialog
    std::function<void()> while_dialog_open;
    int event_loops = 0;
    int quits = 0;
    int captures_cancelled = 0;

    std::optional<std::string> find_resource(std::string_view name) override {
        const auto found = resources.find(name);
        if (found == resources.end()) return std::nullopt;
        return found->second;
    }
    std::string executable_path() const override { return "C:\\Tools\\rechner.neu.exe"; }
    void start_windowing(const std::string&) override {}
    std::vector<std::string> peer_log;  // empty: realize gives no toolkit window
    bool log_peers = false;
    std::unique_ptr<ui::FormPeer> realize(ui::Form& form) override {
        if (!log_peers) return nullptr;
        peer_log.push_back("realize " + form.name);
        return std::make_unique<LoggingPeer>(peer_log, form.name);
    }
    void run_event_loop() override { ++event_loops; }
    void quit_event_loop() override { ++quits; }
    void cancel_mouse_capture() override { ++captures_cancelled; }
    ui::DialogAnswer show_error_dialog(const ui::DialogDescription& dialog, const ui::Form* main_form) override {
        dialogs.emplace_back(dialog.title, dialog.text);
        descriptions.push_back(dialog);
        dialog_main_forms.push_back(main_form);
        if (while_dialog_open) while_dialog_open();
        if (answers.empty()) return ui::DialogAnswer::Ok;
        const ui::DialogAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    [[noreturn]] void end_process(int exit_code) override { throw ProcessEnded{exit_code}; }
};

// Text sizes of a made-up font: every character 8 pixels wide, a line 3
// pixels higher than the font's character height. Records what it measured.
class FakeMeasure : public NullPeer {
public:
    mutable std::vector<std::string> measured;
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override {
        measured.emplace_back(utf8);
        int characters = 0;
        for (const char byte : utf8)
            if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
        return {8 * characters, std::abs(control.font.height) + 3};
    }
};

class LayoutRules : public testing::Test {
protected:
    void SetUp() override {
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
        app.create_form(form);
    }
    ui::Control& control(std::string_view name) const {
        ui::Control* found = form->find_control(name);
        if (!found) throw std::runtime_error("no control " + std::string(name));
        return *found;
    }
    // The control of that name; none for "".
    ui::Control* focus_of(const char* name) const { return *name ? &control(name) : nullptr; }
    RecordingPlatform platform;
    ui::Application app{platform};
    flinear::Tflinear* form = nullptr;
    FakeMeasure measure;
};

constexpr ui::KeyModifiers plain{};
constexpr ui::KeyModifiers shift{true, false, false};
constexpr ui::KeyModifiers ctrl{false, true, false};
constexpr ui::KeyModifiers alt{false, false, true};
constexpr ui::KeyModifiers ctrl_alt{false, true, true};

}  // namespace ui_test
