#pragma once

#include <filesystem>
#include <string>

namespace backend {
class Backend;
}

/// The player of a home founds a club at its highest club VIP level, whose places are all taken, with applicants
/// waiting and a chat that keeps all the lines it can: the club screen with its lists full.
namespace full_club {

/// The device id that the game in `home` gives, so that the backend knows the player before the game comes.
void NameDevice(const std::filesystem::path& home, const std::string& device);

/// Makes the device's account, with the backend's hooks for new accounts, and the club around it.
void Found(backend::Backend& backend, const std::string& device);

} // namespace full_club
