#pragma once

#include "battle/flow/Player.h"
#include "clubs/AuctionsManager.h"
#include "engine/core/Json.h"
#include "guided/tutorial/TutorialManager.h"
#include "platform/Preferences.h"
#include "profile/Inventory.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "tests/support/Support.h"
#include "tools/script/Driver.h"

#include <gmock/gmock.h>

/// The running game, whose local profile a test may feed with data of its own. The player's account id is 1.
class LiveProfile : public testing::Test {
protected:
    void SetUp() override { game.WaitForBattle(); }

    static Player& Me() { return *Profile::LocalPlayer(); }
    static UserData& Account() { return *Me().GetUserData(); }
    static Roster& Heroes() { return *Me().GetRoster(); }
    static Inventory& Items() { return *Me().GetInventory(); }
    static int Stones(int heroId) { return Heroes().GetHero(heroId)->SoulStones(); }

    /// The least that a login must hold, with these members added or replaced.
    static Json LoginWith(std::string_view members = "{}")
    {
        Json data = Json::parse(R"({
            "gems": 40, "gold": 12.5, "round": 5, "highest_round": 12, "tickets": 1, "auction_points": 100,
            "prestige_count": 2, "vip_points": 160, "icon_id": 1,
            "heroes": {"data": [{"id": 1, "star_level": 1, "current_level": 3, "highest_level": 9, "tier_id": 1}]},
            "teams": {"data": {"current": 0, "teams": [[1]]}}})");
        data.update(Json::parse(members));
        return data;
    }

    /// Forgets all that is not on disk, as a new run would, and logs in.
    static void Restart(const Json& login)
    {
        platform::Preferences::Reload();
        // Past its lessons, the player has been asked for a rating, which would otherwise come at the first kill.
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        Quorvane::Auctions::AuctionsManager::self.Reset();
        TutorialManager::self->SetOldUserData(nullptr);
        Me().ClearUserData();
        ASSERT_TRUE(Account().SetFullData(login, false));
    }

    tools::Driver game;
};
