#pragma once

#include <cstdint>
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

/// Saves as Save does, but writes the file on a thread of its own, so that the caller does not wait for the disk.
/// Returns the save's number for IsSaved. A save, a reload and a fork first wait for a write that is under way.
std::uint64_t SaveInBackground();

/// Whether the file holds every change made before that save began, or writing it has failed (which is logged and
/// tried again at the next save).
bool IsSaved(std::uint64_t save);

/// Drops unsaved changes and reads the file again, as a new run would.
void Reload();

} // namespace platform::Preferences
