#pragma once

#include "backend/Account.h"
#include "backend/Backend.h"
#include "backend/clubs/Clubs.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "engine/core/Files.h"
#include "platform/Preferences.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "tests/support/Occasions.h"
#include "tests/support/Support.h"
#include "tools/script/Driver.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

/// Plays the real game from the moment its battle stands, with an account that the test has shaped.
class BattleTest : public testing::Test {
protected:
    static constexpr Vec2 kOnEnemy{360, 640};

    struct Setup {
        int round = 0;
        int heroLevel = 1;
        std::function<void(backend::Account&)> edit = {};
        std::uint32_t seed = 1;
        /// Puts the player into a club, or more.
        std::function<void(backend::Account&, backend::Clubs&)> join = {};
        /// The lessons that follow the tutorial stay pending; otherwise the player has been through them.
        bool lessons = false;
        /// A new account, with the tutorial ahead of it.
        bool newPlayer = false;
        /// The moment at which the game starts; noon of today without one.
        std::optional<DateTime> now = {};
        /// The language that the player has chosen; the system's without one.
        std::string locale = {};
        /// The client's folder, which a later game may start from again; a fresh one without it.
        std::optional<std::filesystem::path> home = {};
    };

    void Start() { Start(Setup{}); }

    void Start(const Setup& setup)
    {
        const auto shape = [setup](backend::Account& account) {
            account.round = setup.round + 1;
            account.lastLoginReward = Time::UtcNow().UnixSeconds();
            for (auto& entry : account.heroes)
                entry.second.level = setup.heroLevel;
            if (setup.edit)
                setup.edit(account);
        };
        tools::Driver::Options options;
        options.now = setup.now.value_or(Time::UtcNow().Date().AddHours(12));
        options.seed = setup.seed;
        options.home = setup.home;
        options.lessons = setup.lessons;
        options.newPlayer = setup.newPlayer;
        options.arrange = [shape, join = setup.join](backend::Backend& backend) {
            backend.OnNewAccount(shape);
            if (join)
                backend.OnNewAccount(join);
        };
        game.emplace(options);
        if (!setup.locale.empty())
            platform::Preferences::SetString("Locale", setup.locale);
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
        // The tutorial opens on a dialog before any enemy stands.
        if (setup.newPlayer)
            game->WaitForState(Game::kState::Game, 90);
        else
            game->WaitForBattle();
    }

    /// Closes whatever greets the player after the login.
    void ClearPopups()
    {
        game->Run(1);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }

    /// Noon of the second day of an occasion, as the design bundle dates it.
    static DateTime DuringOccasion(int occasionId) { return occasions::During(occasionId); }

    static Enemy* Opponent() { return Level::self->EnemyUnit(); }
    static int Round() { return Level::self->Round(); }

    void WaitForOpponent(double seconds = 15)
    {
        const auto stands = [] {
            return Level::self->GetState() == Level::kState::Battle && Opponent() && Opponent()->IsLoaded() &&
                   Opponent()->Health() > 0;
        };
        game->WaitUntil(stands, seconds, "an opponent");
    }

    /// Fells the opponent with one blow and waits for what follows.
    void Slay()
    {
        WaitForOpponent();
        Opponent()->SetHealth(0);
        game->WaitUntil([] { return Level::self->GetState() == Level::kState::EnemyDead; }, 1, "the kill");
        game->WaitUntil([] { return Level::self->GetState() != Level::kState::EnemyDead; }, 5, "the next round");
        game->Run(0.1);
    }

    static void FellTeam(const Player& player)
    {
        for (const auto& hero : player.SpawnedHeroes())
            hero->SetHealth(0);
    }

    /// No blow fells a hero of the team.
    static void ShieldTeam(const Player& player)
    {
        for (const auto& hero : player.SpawnedHeroes())
            hero->SetInvulnerable(1);
    }

    /// Sends a check-in and returns what the server then holds.
    backend::Account SavedAccount()
    {
        TheAccount().Save();
        game->Run(0.5);
        return game->Backend().GetAccount(1);
    }

    std::optional<tools::Driver> game;
};
