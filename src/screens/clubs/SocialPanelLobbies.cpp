// The Play view: the boss of the day, the club's lobbies, and the chat beneath them.

#include "screens/clubs/SocialPanel.h"

#include "online/MessageClient.h"

void SocialPanel::ChatUpdate()
{
    _PlayInitMessages();
    _PlayInitLobbies();
    if (MessageClient::self)
        MessageClient::self->SetNewMessages(0);
    mScrollToBottom = true;
}

// The lobby rows and the boss header are their own work; until then the Play view shows the chat alone.
void SocialPanel::_PlayInitLobbies() {}
