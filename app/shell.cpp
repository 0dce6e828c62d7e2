#include "shell.h"

#include "runtime/fpenv.h"
#include "runtime/locale_settings.h"
#include "ui/application.h"
#include "ulinear/tflinear.h"

namespace flinear {

int run_shell(int& argc, char** argv, const ShellOptions& options) {
    // The fault conversion first: from here on every fault is an error.
    fpenv::install_fault_conversion();
    fpenv::load_settings();
    Tflinear::number_settings = load_locale_separators();

    const std::unique_ptr<ui::Platform> platform = ui::start_platform(argc, argv, {options.resource_prefix});
    ui::Application application(*platform);
    if (options.toolkit_ready) options.toolkit_ready();
    return application.execute([](ui::Application& app) { app.create_form(flinear); });
}

}  // namespace flinear
