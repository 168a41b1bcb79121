#pragma once

#include <string>

namespace Quorvane::Logging {

/// The method that a shared step's log lines name. It keeps the compiler's signature and works out its
/// "Class::Method" only when a line is written, so that handing one down costs nothing on a frame that logs nothing.
/// HERE_CALLER (app/LogManager.h) makes one for the enclosing function.
class LogCaller {
public:
    explicit constexpr LogCaller(const char* signature) : mSignature(signature) {}
    std::string Name() const;

private:
    const char* mSignature;
};

} // namespace Quorvane::Logging

using Quorvane::Logging::LogCaller;
