#include "bench/FullClub.h"

#include "backend/Backend.h"
#include "backend/Realm.h"
#include "backend/clubs/Chat.h"
#include "engine/core/Format.h"
#include "engine/core/Json.h"
#include "tests/support/ClubMembers.h"

#include <fstream>

namespace full_club {
namespace {

constexpr const char* kName = "Bench Court";
/// Beyond the highest club VIP level.
constexpr std::int64_t kVipPoints = 1'000'000'000;
constexpr int kApplicants = 12;

std::uint32_t AddResident(backend::Clubs& clubs, int number)
{
    return clubs.AddResident(
        {.username = engine::Format("Bencher{0}", number), .iconId = number % 8, .vipLevel = number % 16});
}

} // namespace

void NameDevice(const std::filesystem::path& home, const std::string& device)
{
    std::filesystem::create_directories(home);
    std::ofstream(home / "device.json") << engine::json::Dump(engine::Json{{"advertisingId", device}});
}

void Found(backend::Backend& backend, const std::string& device)
{
    backend.EditAccount(device, [](backend::Account&) {});
    backend.EditRealm([&](backend::Realm& realm) {
        backend::Account account = realm.accounts.FindByDevice(device).value();
        JoinClub(realm.clubs, account, kName);
        realm.accounts.Save(account);
        const int club = realm.clubs.MembershipOf(account.id).value().clubId;
        realm.clubs.AddPoints(club, {}, kVipPoints);
        const auto capacity = static_cast<std::size_t>(realm.clubs.Find(club).value().Capacity());
        std::vector<std::uint32_t> members;
        for (int number = 0; realm.clubs.Members(club).size() < capacity; ++number) {
            members.push_back(AddResident(realm.clubs, number));
            realm.clubs.JoinResident(club, members.back(), backend::ClubRank::Member);
        }
        for (int number = 0; number < kApplicants; ++number)
            realm.clubs.Apply(club, AddResident(realm.clubs, static_cast<int>(capacity) + number));
        for (int line = 0; line < backend::ClubChat::kKept; ++line) {
            const std::uint32_t sender = members[static_cast<std::size_t>(line) % members.size()];
            backend::ClubChat::Post(realm, sender, engine::Format("Line {0} of the evening's talk", line));
        }
    });
}

} // namespace full_club
