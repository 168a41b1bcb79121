#include "screens/clubs/SocialPanel.h"

#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "ui/UIMan.h"

#include <algorithm>

bool SocialPanel::LobbyData::IsInLobby() const
{
    const std::scoped_lock lock(mLock);
    return mIsInLobby;
}

void SocialPanel::LobbyData::SetIsInLobby(bool inLobby)
{
    const std::scoped_lock lock(mLock);
    mIsInLobby = inLobby;
}

bool SocialPanel::LobbyData::IsLobbyOwner() const
{
    const std::scoped_lock lock(mLock);
    return mIsLobbyOwner;
}

void SocialPanel::LobbyData::SetIsLobbyOwner(bool owner)
{
    const std::scoped_lock lock(mLock);
    mIsLobbyOwner = owner;
}

int SocialPanel::LobbyData::LobbyMemberCount() const
{
    const std::scoped_lock lock(mLock);
    return mLobbyMemberCount;
}

void SocialPanel::LobbyData::MemberNumberChange(int delta)
{
    const std::scoped_lock lock(mLock);
    mLobbyMemberCount = std::max(mLobbyMemberCount + delta, 0);
}

std::array<std::string, SocialPanel::LobbyData::kSeats> SocialPanel::LobbyData::PlayerNames() const
{
    const std::scoped_lock lock(mLock);
    return mPlayerNames;
}

void SocialPanel::LobbyData::AddPlayerName(const std::string& name)
{
    const std::scoped_lock lock(mLock);
    if (auto* const seat = std::ranges::find(mPlayerNames, ""); seat != mPlayerNames.end())
        *seat = name;
}

void SocialPanel::LobbyData::RemovePlayerName(int slot)
{
    const std::scoped_lock lock(mLock);
    if (slot >= 0 && slot < kSeats)
        mPlayerNames[slot].clear();
}

void SocialPanel::InitData()
{
    if (!mLobbyData)
        mLobbyData = std::make_unique<LobbyData>();
}

SocialPanel::LobbyData& SocialPanel::Data()
{
    InitData();
    return *mLobbyData;
}

void SocialPanel::NotifyOverlay(int kind)
{
    if (auto* screen = UIMan::self ? dynamic_cast<SocialPanel*>(UIMan::self->OverlayPanel()) : nullptr)
        screen->MatchMakerChanged(kind);
}

void SocialPanel::MatchMakerChanged(int kind)
{
    mIsMatchMakerChanged = true;
    switch (kind) {
    case kMatchMakerLobby:
        Data().SetIsInLobby(true);
        Data().SetIsLobbyOwner(MatchmakerClient::self->IsLobbyOwner());
        break;
    case kMatchMakerLobbyKicked: Log::Warning("LOBBY KICKED"); [[fallthrough]];
    case kMatchMakerLobbyLeft: mIsUpdatingPlay = true; [[fallthrough]];
    case kMatchMakerLobbyGone: Data().SetIsInLobby(false); break;
    case kMatchMakerLobbyListChanged:
        Log::Info(Format("Number of lobbies: {0}", MessageClient::self->LobbyCount()));
        [[fallthrough]];
    case kMatchMakerLobbyUpdate: mIsUpdatingPlay = true; break;
    case kMatchMakerJoinedGuild: mIsForceIntoPlay = mShouldClearChat = mIsUpdatingGuild = true; break;
    case kMatchMakerUpdateGuild: mIsUpdatingGuild = true; break;
    case kMatchMakerOnlineChanged: mIsUpdatingPlay = mIsUpdatingGuild = true; break;
    case kAuctionUpdate: mIsUpdatingAuctions = true; break;
    case kMatchMakerJoinedLobby:
        Data().SetIsInLobby(true);
        mIsUpdatingPlay = true;
        break;
    default: break;
    }
}

void SocialPanel::LobbyAddPlayerName(const std::string& name)
{
    Data().AddPlayerName(name);
    mIsMatchMakerChanged = true;
}

void SocialPanel::LobbyMemberCount(int delta)
{
    Data().MemberNumberChange(delta);
}
