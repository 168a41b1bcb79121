/*
 * Stores club chat lines in the club_messages table and passes new ones on to the club's online
 * members. Post runs its checks, writes the line, trims the club's backlog and only then
 * broadcasts; History reads the newest lines back. TakesPart decides both who may post and who
 * receives. Both paths reach the table through Lines, which creates it if needed.
 */
#include "backend/clubs/Chat.h"

#include "backend/Realm.h"
#include "backend/clubs/ClubText.h"
#include "engine/core/Time.h"
#include "online/wire/Protocols.h"

namespace backend::ClubChat {
namespace {

struct LineRow {
    static constexpr std::string_view kTable = "club_messages";

    std::int64_t Id = 0;
    int ClubId = 0;
    std::int64_t SenderId = 0;
    std::string Text;
    std::int64_t At = 0;

    platform::sqlite::Columns Map()
    {
        return {{"id", Id}, {"club_id", ClubId}, {"sender_id", SenderId}, {"text", Text}, {"at", At}};
    }
};

platform::sqlite::Connection& Lines(Realm& realm)
{
    platform::sqlite::Connection& db = realm.accounts.Database();
    db.CreateTable<LineRow>();
    return db;
}

} // namespace

bool TakesPart(Realm& realm, std::uint32_t id)
{
    const std::optional<Account> account = realm.accounts.Find(id);
    return !account || !account->ageRestricted;
}

// The checks run in a fixed order, so an age-restricted player without a club gets NoClub, not
// AgeRestricted.
std::variant<std::uint64_t, Refused> Post(Realm& realm, std::uint32_t sender, const std::string& text)
{
    const std::optional<Membership> membership = realm.clubs.MembershipOf(sender);
    if (!membership)
        return Refused::NoClub;
    if (!TakesPart(realm, sender))
        return Refused::AgeRestricted;
    const std::optional<std::string> line = ClubText::ValidMessage(text);
    if (!line)
        return Refused::Empty;

    const std::int64_t now = engine::Time::UtcNow().UnixSeconds();
    platform::sqlite::Connection& db = Lines(realm);
    const auto id = db.Insert(LineRow{0, membership->clubId, sender, *line, now});
    // With kKept at 200, the subquery finds the 201st newest id of this club, and that line and
    // older ones go. With 200 lines or fewer it yields NULL, which matches nothing.
    db.Execute("DELETE FROM club_messages WHERE club_id = ? AND id <= "
               "(SELECT id FROM club_messages WHERE club_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?);",
               {membership->clubId, membership->clubId, kKept});
    Message published(Protocols::MessageServer::SV_GUILD_MSG);
    published.WriteVarUlong(sender).WriteTimestamp(now).WriteString(*line);
    // The sender is a member too, so an online sender gets their own line back.
    realm.clubs.PushToClub(membership->clubId, published, [&realm](std::uint32_t id) { return TakesPart(realm, id); });
    return static_cast<std::uint64_t>(id);
}

engine::Json History(Realm& realm, int clubId)
{
    engine::Json lines = engine::Json::array();
    for (const LineRow& row : Lines(realm).Query<LineRow>(
             "SELECT * FROM club_messages WHERE club_id = ? ORDER BY id DESC LIMIT ?;", {clubId, kHistory}))
        lines.push_back({{"user_id", row.SenderId}, {"message", row.Text}, {"timestamp", row.At}});
    return lines;
}

} // namespace backend::ClubChat
