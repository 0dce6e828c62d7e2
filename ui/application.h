// The application object: start-up of the windows, the event loop, the
// reporting of every error that escapes a command, and shutdown. What the
// windowing toolkit does is behind Platform; this part holds the rules.
//
// There is one application object per process. From its construction to
// its end it is the one that the error trap of the dispatch (error_trap.h)
// reports to, and the one whose main window the toolkit's application
// window represents (current_application).
#pragma once

#include "runtime/errors.h"
#include "controls.h"
#include "dialog.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Exit codes of the process.
inline constexpr int exit_normal = 0;
inline constexpr int exit_startup_error = 217;

// The windowing toolkit as the application object uses it.
class Platform {
public:
    virtual ~Platform() = default;

    // The bytes of a form description resource, or nothing when missing.
    virtual std::optional<std::string> find_resource(std::string_view resource_name) = 0;
    virtual std::string executable_path() const = 0;

    // Starts the windowing layer: taskbar entry with the application title
    // and the application icon.
    virtual void start_windowing(const std::string& title) = 0;
    // Creates the toolkit's window and controls for a form, still hidden;
    // the form owns what it returns.
    virtual std::unique_ptr<FormPeer> realize(Form& form) = 0;
    // Runs until quit_event_loop(); returns normally.
    virtual void run_event_loop() = 0;
    virtual void quit_event_loop() = 0;

    virtual void cancel_mouse_capture() = 0;
    // Shows `dialog` modally by the rule of modal_dialog.h, and returns the
    // answer. Its parent: the active window, else `main_form`'s window (none
    // while it is being created), else the application's.
    virtual DialogAnswer show_error_dialog(const DialogDescription& dialog, const Form* main_form) = 0;

    // Ends the process at once; never returns.
    [[noreturn]] virtual void end_process(int exit_code) = 0;
};

struct PlatformOptions {
    // Where the toolkit reads the resources, in its own notation, in place
    // of the program's own ones (empty). Lets a test start the program
    // without its form description.
    std::string resource_prefix;
};

// Starts the windowing toolkit of this build and returns its platform,
// which owns what the toolkit needs for the life of the program. `argc`
// and `argv` are the process's, for a toolkit that reads its own options
// from them. The build links exactly one toolkit, which defines this; the
// start-up itself names none.
std::unique_ptr<Platform> start_platform(int& argc, char** argv, const PlatformOptions& options);

class Application final {
public:
    // Becomes the current application object until it ends.
    explicit Application(Platform& platform);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Platform& platform() const noexcept { return platform_; }

    // Runs the program: initialise, `create_forms`, the event loop; an
    // error that escapes reaches the last-resort handler. Destroys the
    // windows, newest first, and returns the exit code.
    template <typename CreateForms>
    int execute(CreateForms&& create_forms);

    void initialize();

    // Creates a window of class F from its description and stores it in
    // `instance` before it is built; `instance` is empty again if that fails.
    template <typename F>
    void create_form(F*& instance);

    // Shows the main window and runs the event loop until termination.
    void run();
    // Asks the event loop to end after the event in progress.
    void terminate();

    // Nothing escapes these but what a platform's end_process throws in
    // place of ending the process; such a platform (a test's) must not be
    // reached through the error trap, which lets nothing escape.
    void report(const flinear::Error& error);
    // Reports the exception in flight; call only inside a catch block.
    void report_current_exception();

    // The last-resort handler of start-up, for the exception in flight.
    void last_resort_current_exception();

    std::string title() const;
    Form* main_form() const noexcept { return main_form_; }

    bool terminated() const noexcept {
        return stage_ == Stage::Terminated || stage_ == Stage::ReportingTerminated;
    }

private:
    // Where the program is, as far as its end is concerned. Each stage says
    // what becomes of an error that arrives in it.
    enum class Stage {
        // Before initialize(): the error is dropped.
        Starting,
        // The event loop turns (or is about to): the error dialog shows it.
        Running,
        // The error dialog is open: another error ends the program with 0.
        Reporting,
        // The error dialog is open and termination was asked for meanwhile:
        // another error still ends the program with 0; once the dialog is
        // answered with OK, the program is Terminated.
        ReportingTerminated,
        // Termination was asked for; it is never taken back, and the error is
        // dropped.
        Terminated,
        // Cancel was answered: no more dialogs, and the program ends with 0,
        // so does an error that reaches the last-resort handler.
        Halting,
    };

    void load_form(Form& form, const FormClass& form_class);
    void adopt(std::unique_ptr<Form> form);
    void destroy_forms() noexcept;
    void report_message(bool silent, std::string_view message);
    // `shown_in`: the stage that the error arrived in.
    void show_error_dialog(std::string_view message, Stage shown_in);

    Platform& platform_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* main_form_ = nullptr;
    Stage stage_ = Stage::Starting;
    int exit_code_ = exit_normal;
    // The application object that was current before this one.
    Application* previous_current_ = nullptr;
};

// The application object that exists: the newest where several do (tests
// make them, and end them in the reverse order); none before the first and
// after the last has ended.
Application* current_application() noexcept;

template <typename F>
void Application::create_form(F*& instance) {
    auto form = std::make_unique<F>(*this);
    instance = form.get();
    try {
        load_form(*form, F::form_class());
    } catch (...) {
        instance = nullptr;
        throw;
    }
    adopt(std::move(form));
}

template <typename CreateForms>
int Application::execute(CreateForms&& create_forms) {
    try {
        initialize();
        create_forms(*this);
        run();
    } catch (...) {
        last_resort_current_exception();
    }
    destroy_forms();
    return exit_code_;
}

}  // namespace ui
