#pragma once

#include <array>

namespace backend {

class Api;

// Each topic is one file of this folder, and adds its endpoints and hooks with one function.
void AddProfile(Api& api);
void AddCheckin(Api& api);
void AddPrestige(Api& api);
void AddHeroes(Api& api);
void AddGear(Api& api);
void AddPowerups(Api& api);
void AddQuests(Api& api);
void AddAchievements(Api& api);
void AddLoginRewards(Api& api);
void AddTickets(Api& api);
void AddStore(Api& api);
void AddAds(Api& api);
void AddClubs(Api& api);
void AddLadder(Api& api);
void AddAuctions(Api& api);
void AddMoments(Api& api);
void AddTutorial(Api& api);

/// Hooks of one kind run in this order.
inline constexpr std::array kTopics{
    AddProfile, AddCheckin,      AddPrestige,     AddHeroes,   AddGear,    AddPowerups,
    AddQuests,  AddAchievements, AddLoginRewards, AddTickets,  AddStore,   AddAds,
    AddClubs,   AddLadder,       AddAuctions,     AddTutorial, AddMoments,
};

} // namespace backend
