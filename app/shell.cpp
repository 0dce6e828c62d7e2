#include "shell.h"

#include "runtime/fpenv.h"
#include "runtime/locale_settings.h"
#include "ui/qt/qt_platform.h"
#include "ulinear/tflinear.h"

namespace flinear {

int run_shell(int& argc, char** argv, const ShellOptions& options) {
    fpenv::install_fault_conversion();
    fpenv::load_settings();
    Tflinear::number_settings = load_locale_separators();

    ui::qt::disable_dpi_scaling();
    ui::qt::QtApplication toolkit(argc, argv);
    ui::qt::QtPlatform platform(QString::fromStdString(options.resource_prefix));
    ui::Application application(platform);
    toolkit.set_error_trap(&application);
    if (options.toolkit_ready) options.toolkit_ready();
    const int exit_code = application.execute([](ui::Application& app) { app.create_form(flinear); });
    toolkit.set_error_trap(nullptr);
    return exit_code;
}

}  // namespace flinear
