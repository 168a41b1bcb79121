#pragma once

#include <string>

/// The player's key-value store of integers and texts. Changes are held in memory until Save, which the application
/// also calls when it is paused and when it quits. Main thread only.
namespace platform::Preferences {

/// An entry of the other kind counts as absent.
int GetInt(const std::string& key, int fallback = 0);
std::string GetString(const std::string& key, const std::string& fallback = {});
bool HasKey(const std::string& key);

void SetInt(const std::string& key, int value);
void SetString(const std::string& key, const std::string& value);
void DeleteKey(const std::string& key);
void DeleteAll();

/// Replaces the file atomically, if anything changed. A failure is logged and tried again at the next call.
void Save();

/// Drops unsaved changes and reads the file again, as a new run would.
void Reload();

} // namespace platform::Preferences
