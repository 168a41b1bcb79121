#pragma once

#include <string_view>

namespace platform {

/// The identifier under which the device and its store know this application.
inline constexpr std::string_view kApplicationId = "com.quorvane.pelorin";

} // namespace platform
