/*
 * Applies grants and rank changes from the server to the local player.
 */
#include "online/ServerOperations.h"

#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "online/Shortcuts.h"

void ResourceOperation::Grant()
{
    Player* player = Game::self->GetPlayer();
    if (mIsDone || !player)
        return;
    // Set before granting, so Execute and a later Update cannot both grant. Without a player it
    // stays unset and Update tries again.
    mIsDone = true;
    if (mResource == kResource::Gold)
        player->AddClientGold(mQuantity);
    else if (mResource == kResource::Gems)
        player->AddClientGems(ToInt(mQuantity), mRewardSource);
}

void GuildRankOp::Execute()
{
    // Read before the new rank is set, because Text compares the two: 2 to 3 is a promotion.
    mOldRank = Online::Account()->GuildRank();
    if (mOldRank == mRank) {
        mIsDone = true;
        return;
    }
    Online::Account()->SetGuildRank(mRank);
    ToastOperation::Execute();
}

std::string GuildRankOp::Text() const
{
    using LocaleIds::kStrings;
    return Locale::self->GetString(mOldRank < mRank ? kStrings::Message_GuildPromote : kStrings::Message_GuildDemote,
                                   Locale::self->GetStringByTag(Format("GuildRank_{0}", mRank)));
}
