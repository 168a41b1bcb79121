#include "engine/core/StackTrace.h"

#include <fmt/core.h>

#include <array>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace engine {
namespace {

constexpr int kMaxFrames = 64;
constexpr std::string_view kOwnName = "engine::StackTrace";

std::string Demangled(const char* symbol)
{
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr),
                                                           &std::free);
    return name ? name.get() : symbol;
}

std::string DescribeFrame(void* returnAddress)
{
    // The call itself, which a call that never returns may leave as the last instruction of its function.
    const void* const call = static_cast<const char*>(returnAddress) - 1;
    Dl_info info{};
    if (dladdr(call, &info) == 0 || info.dli_fname == nullptr)
        return fmt::format("{}", call);
    if (info.dli_sname != nullptr)
        return Demangled(info.dli_sname);
    const std::string_view module = info.dli_fname;
    return fmt::format("{}+{:#x}", module.substr(module.rfind('/') + 1),
                       static_cast<const char*>(call) - static_cast<const char*>(info.dli_fbase));
}

} // namespace

[[gnu::noinline]] std::string StackTrace(bool (*skip)(std::string_view frame))
{
    std::array<void*, kMaxFrames> frames{};
    const int count = backtrace(frames.data(), kMaxFrames);
    std::string trace;
    // This function's own frame comes first, after that of the backtrace call where a sanitizer stands in for it.
    bool leading = true;
    bool own = true;
    for (int i = 0; i < count; ++i) {
        const std::string frame = DescribeFrame(frames[i]);
        if (own) {
            own = i == 0 && !frame.starts_with(kOwnName);
            continue;
        }
        if (leading && skip && skip(frame))
            continue;
        leading = false;
        trace.append(frame).push_back('\n');
    }
    return trace;
}

} // namespace engine
