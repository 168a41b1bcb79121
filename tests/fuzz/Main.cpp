// pelorin-fuzz --target=NAME [libFuzzer's options and folders]

#include "tests/fuzz/Target.h"
#include "tools/common/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::string_view kOption = "--target=";

std::optional<tools::TempFolder> home;
fuzz::Target* target = nullptr;

// libFuzzer ends the process with exit, which would take the game's statics away under its running threads.
void Leave(int status, void*)
{
    home.reset();
    std::_Exit(status);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string_view option = *argc > 1 ? (*argv)[1] : "";
    if (!option.starts_with(kOption)) {
        std::fputs("The first argument must be --target=NAME, with one of these names:\n", stderr);
        for (const std::string& name : fuzz::TargetNames())
            std::fprintf(stderr, "  %s\n", name.c_str());
        std::exit(EXIT_FAILURE);
    }
    setenv("PELORIN_HOME", home.emplace().Path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    target = fuzz::MakeTarget(std::string(option.substr(kOption.size()))).release();
    on_exit(Leave, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target->Feed({data, size});
    return 0;
}
