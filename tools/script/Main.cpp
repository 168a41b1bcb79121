// Plays a script against the real game, without a window.

#include "engine/core/Files.h"
#include "tools/common/Tool.h"
#include "tools/script/Script.h"

#include <iostream>

namespace {

void Play(const std::string& file)
{
    // Read before the driver exists, so a wrong file name fails without starting the game.
    const auto script = ReadFile(file);
    if (!script)
        throw tools::StepFailed(file + ": cannot be read");

    tools::Driver::Options options;
    // Accounts start in the tutorial unless the script's "account" command says otherwise.
    options.newPlayer = true;
    // Must be read before the driver is made, which sets this variable itself.
    if (const char* home = std::getenv("PELORIN_HOME"))
        options.home = home;
    tools::Driver driver(options);
    tools::RunScript(driver, *script, file, std::cout);
    // Logged faults fail a script even when all its steps passed.
    if (const auto faults = driver.TakeFaults(); !faults.empty())
        throw tools::StepFailed(
            Format("{0}: {1} exceptions or failed lookups, first: {2}", file, faults.size(), faults[0]));
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool(argc, argv, 1, "SCRIPT", [](const auto& args) { Play(args[0]); });
}
