#include "application.h"

#include "error_text.h"
#include "error_trap.h"
#include "form_description.h"

#include <cctype>
#include <utility>

namespace ui {

namespace {

// Head of a chain: each Application keeps the earlier value in previous_current_ and its
// destructor puts it back.
Application* current = nullptr;

struct ErrorReport {
    bool silent = false;
    std::string message;
};

// What the exception in flight says; call only inside a catch block.
ErrorReport describe_current_exception() {
    try {
        // Rethrowing sorts the exception by type; with none in flight, this would end the process
        // through std::terminate.
        throw;
    } catch (const flinear::Error& error) {
        return {error.kind() == flinear::ErrorKind::Abort, error.message()};
    } catch (const std::exception& error) {
        return {false, error.what()};
    } catch (...) {
        return {false, "Unknown exception"};
    }
}

}  // namespace

Application* current_application() noexcept { return current; }

void report_escaped_error() noexcept {
    if (current) current->report_current_exception();
}

Application::Application(Platform& platform) : platform_(platform), previous_current_(std::exchange(current, this)) {}

Application::~Application() {
    // Forms go while this object is still current, so an error reported during their destruction
    // reaches it.
    destroy_forms();
    if (current == this) current = previous_current_;
}

void Application::initialize() {
    platform_.start_windowing(title());
    // Initialising takes back a termination asked for before it, never
    // a Cancel.
    if (stage_ == Stage::Starting || stage_ == Stage::Terminated) stage_ = Stage::Running;
}

void Application::load_form(Form& form, const FormClass& form_class) {
    const std::string resource = form_resource_name(form_class.name);
    const std::optional<std::string> description = platform_.find_resource(resource);
    if (!description) throw flinear::Error(flinear::ErrorKind::Form, missing_form_message(form_class.name));
    apply_form_description(*description, resource, form_class, form);
    // Realized only after the description is applied, so the platform sees every control with its
    // properties.
    form.attach(platform_.realize(form));
}

void Application::adopt(std::unique_ptr<Form> form) {
    if (!main_form_) main_form_ = form.get();
    forms_.push_back(std::move(form));
}

void Application::run() {
    if (main_form_) main_form_->show();
    if (stage_ != Stage::Terminated) platform_.run_event_loop();
}

void Application::terminate() {
    stage_ = stage_ == Stage::Reporting || stage_ == Stage::ReportingTerminated ? Stage::ReportingTerminated
                                                                                 : Stage::Terminated;
    platform_.quit_event_loop();
}

void Application::destroy_forms() noexcept {
    while (!forms_.empty()) {
        forms_.back()->release_peer();
        // Cleared before the form is deleted, so main_form() never returns a dangling pointer.
        if (forms_.back().get() == main_form_) main_form_ = nullptr;
        forms_.pop_back();
    }
}

std::string Application::title() const { return title_from_executable_path(platform_.executable_path()); }

void Application::report(const flinear::Error& error) {
    report_message(error.kind() == flinear::ErrorKind::Abort, error.message());
}

void Application::report_current_exception() {
    const ErrorReport described = describe_current_exception();
    report_message(described.silent, described.message);
}

void Application::report_message(bool silent, std::string_view message) {
    // A second error while one is being reported (the dialog is open):
    // nothing can be trusted any more.
    if (stage_ == Stage::Reporting || stage_ == Stage::ReportingTerminated) platform_.end_process(exit_normal);
    const Stage arrived_in = std::exchange(stage_, Stage::Reporting);
    try {
        if (!silent) {
            platform_.cancel_mouse_capture();
            show_error_dialog(message, arrived_in);
        }
    } catch (...) {
        platform_.end_process(exit_normal);
    }
    // The report is over; termination asked for while the dialog was open
    // stays asked for.
    if (stage_ == Stage::Reporting) stage_ = arrived_in;
    else if (stage_ == Stage::ReportingTerminated) stage_ = Stage::Terminated;
}

void Application::show_error_dialog(std::string_view message, Stage shown_in) {
    // Before initialisation, after termination and after Cancel the error
    // is dropped.
    if (shown_in != Stage::Running) return;
    const DialogDescription dialog =
        error_dialog(title(), elided_for_display(dialog_text(dialog_message(message))));
    if (platform_.show_error_dialog(dialog, main_form_) == DialogAnswer::Ok) return;
    stage_ = Stage::Halting;
    platform_.end_process(exit_normal);
}

void Application::last_resort_current_exception() {
    // Busy with an earlier error is Reporting, which report() ends with 0.
    if (stage_ == Stage::Halting) platform_.end_process(exit_normal);
    report_current_exception();
    exit_code_ = exit_startup_error;
}

}  // namespace ui
