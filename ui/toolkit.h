// The toolkit that realises the component layer, as the start-up sees it.
// The build links exactly one realisation, which defines start_toolkit;
// the start-up itself names no toolkit.
#pragma once

#include "application.h"

#include <memory>
#include <string>

namespace ui {

struct ToolkitOptions {
    // Where the toolkit reads the resources, in its own notation, in place
    // of the program's own ones (empty). Lets a test start the program
    // without its form description.
    std::string resource_prefix;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    virtual Platform& platform() noexcept = 0;
};

// Starts the windowing toolkit of this build. `argc` and `argv` are the
// process's, for a toolkit that reads its own options from them.
std::unique_ptr<Toolkit> start_toolkit(int& argc, char** argv, const ToolkitOptions& options);

}  // namespace ui
