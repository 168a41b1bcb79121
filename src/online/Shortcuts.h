#pragma once

#include "app/Game.h"
#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "profile/UserData.h"
#include "ui/PopupOperations.h"

/// What the network clients keep asking of the game. Main thread only.
namespace Online {

/// Empty while the content is being reloaded.
inline Ref<UserData> Account()
{
    return Game::self ? Game::self->GetUserData() : nullptr;
}

/// Writes the status save of the player who is logged in, if one is.
inline void SaveStatus()
{
    if (Account() && GameValues::self->m_UserID != 0)
        Account()->SaveStatus();
}

inline bool IsInClub()
{
    return Account() && !Account()->GuildID().value_or("").empty();
}

inline void ShowError(LocaleIds::kStrings text)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", text);
}

inline void ShowToast(LocaleIds::kStrings text, int argument = 0, const char* sprite = "UI/Sprites/icon_user_03")
{
    OperationsManager::self->Enqueue<ToastOperation>(text, std::vector<FormatArg>{argument, sprite});
}

/// The value of GameValues::m_LoginWait that lasts until a time in Unix seconds.
inline float LoginWaitUntil(std::int64_t unixSeconds)
{
    return static_cast<float>(Time::Real() + static_cast<double>(unixSeconds - Time::UtcNow().UnixSeconds()));
}

} // namespace Online
