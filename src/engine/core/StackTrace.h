#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The calls that led to the caller, innermost first, one a line: a function's name as the source spells it, or the
/// module and offset of code that has no public name. The leading calls that `skip` picks are left out.
std::string StackTrace(bool (*skip)(std::string_view frame) = nullptr);

} // namespace engine
