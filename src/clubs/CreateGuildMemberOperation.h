#pragma once

#include "app/Operation.h"
#include "profile/UserData.h"

/// Adds one row of a club's member list. The queue starts one operation a frame, so filtering a long list's names
/// never stalls the game.
class CreateGuildMemberOperation : public Operation {
public:
    /// `listToAdd` belongs to `account`. The member's name is still unfiltered.
    CreateGuildMemberOperation(UserData& account, UserData::MemberMap& listToAdd, std::uint64_t id,
                               UserData::GuildMember member)
        : mAccount(&account), mListToAdd(listToAdd), mId(id), mMember(std::move(member))
    {
    }

    void Execute() override;

private:
    Ref<UserData> mAccount;
    UserData::MemberMap& mListToAdd;
    std::uint64_t mId;
    UserData::GuildMember mMember;
};

/// Comes after the operations of a member list, to redraw the club screen once their members are all in: lines of
/// the chat wait for their senders, and so do the member rows.
class GuildMembersAddedOperation : public Operation {
public:
    void Execute() override;
};
