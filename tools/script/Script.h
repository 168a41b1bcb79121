#pragma once

#include "tools/script/Driver.h"

#include <ostream>

namespace tools {

/// Runs the steps of a script (docs/architecture.md), one a line; `#` starts a comment. The first step that fails is
/// thrown as StepFailed, with the script's name and the line.
void RunScript(Driver& driver, std::string_view script, std::string_view name, std::ostream& output);

} // namespace tools
