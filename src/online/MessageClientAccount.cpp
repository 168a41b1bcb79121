// Receiving, and what the server pushes about the account.

#include "online/MessageClient.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "online/LoginResponse.h"
#include "online/RelogOperation.h"
#include "online/ServerOperations.h"
#include "online/Shortcuts.h"
#include "online/wire/Protocols.h"
#include "online/wire/Session.h"
#include "profile/Inventory.h"
#include "profile/ProfileOperations.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "store/Store.h"

using namespace Protocols::MessageServer;
using LocaleIds::kStrings;
using Online::Account;

namespace {

/// Clients that are told to check their bundles spread their relogs over this many seconds.
constexpr float kBundleCheckSpread = 300.0f;

// Null while there is no PlayerMan. ReadHeroAdd and ReadHeroRemove test for that before they
// enqueue anything.
Ref<Player> LocalPlayer()
{
    return PlayerMan::self ? PlayerMan::self->LocalPlayer() : nullptr;
}

/// Amounts come from the wire, so a sum may leave the range of a count.
int Plus(int count, double amount)
{
    // The addition is done in double, because an int sum could overflow, which is undefined. With
    // a count of 2147483647 and an amount of 1 the double holds 2147483648 exactly, and only then
    // does ToInt turn it into an int again.
    return ToInt(static_cast<double>(count) + ToInt(amount));
}

/// One SV_ADJUST_RESOURCE.
struct Adjustment {
    std::uint8_t type = RESOURCE_UNKNOWN;
    /// The item, hero, powerup or boss, for the types that have one.
    int id = 0;
    // Negative for a removal. It is a double because gold, fragments and soulstones arrive as one;
    // the types with whole amounts are converted to it.
    double amount = 0;
};

// Decodes only and touches no game state, so that it can run on the socket thread; Apply does the
// rest later. The type byte decides which fields follow. After an unknown type the layout is not
// known either, so the rest of the payload stays unread and the caller gets none.
std::optional<Adjustment> ReadAdjustment(Message& message)
{
    const std::uint8_t type = message.ReadByte();
    const auto id = [&] { return static_cast<int>(message.ReadVarUint()); };
    const auto whole = [&] { return static_cast<double>(message.ReadVarInt()); };
    switch (type) {
    case RESOURCE_GEMS:
    case RESOURCE_TICKETS:
    case RESOURCE_VIP_POINTS:
    case RESOURCE_AUCTION_POINTS: return Adjustment{type, 0, whole()};
    case RESOURCE_GOLD: return Adjustment{type, 0, message.ReadDouble()};
    case RESOURCE_FRAGMENTS:
    // Elements in braces are evaluated from left to right, so the id is read before the amount, as
    // they follow each other on the wire. Ordinary function arguments would give no such order.
    case RESOURCE_SOULSTONES: return Adjustment{type, id(), message.ReadDouble()};
    case RESOURCE_POWERUPS: return Adjustment{type, id(), whole()};
    case RESOURCE_BOSS_PROGRESSION: return Adjustment{type, id(), static_cast<double>(message.ReadVarUint())};
    default: Log::Error(Format("Received unknown type code {0} from SV_ADJUST_RESOURCE", type)); return std::nullopt;
    }
}

/// Applies the adjustment, and gives the name of its resource for the toast; none when there is nothing to show.
std::optional<std::string> Apply(const Adjustment& change)
{
    const auto text = [](kStrings id) { return Locale::self->GetString(id); };
    const auto name = [&](const char* table) {
        // The tag joins the table and the id directly: table "Heroes" with id 12 looks up
        // "DisplayName_Heroes12".
        return Locale::self->GetStringByTag(Format("DisplayName_{0}{1}", table, change.id));
    };
    // Gems and gold go through the operation queue, marked as an admin grant. The other types that
    // change a count do so directly in the branches below.
    const auto grant = [&](ResourceOperation::kResource resource) {
        OperationsManager::self->Enqueue<ResourceOperation>(change.amount, resource, RewardSource::Admin);
    };

    switch (change.type) {
    case RESOURCE_GEMS: grant(ResourceOperation::kResource::Gems); return text(kStrings::MessageServer_Resource0);
    case RESOURCE_GOLD:
        if (!std::isfinite(change.amount))
            return std::nullopt; // It would spoil the saved gold for good.
        grant(ResourceOperation::kResource::Gold);
        return text(kStrings::MessageServer_Resource1);
    case RESOURCE_TICKETS:
        Account()->SetTickets(Plus(Account()->Tickets(), change.amount));
        return text(kStrings::MessageServer_Resource2);
    case RESOURCE_FRAGMENTS:
        LocalPlayer()->GetInventory()->AddGearFragments(change.id, ToInt(change.amount));
        return name("Items") + " " + text(kStrings::MessageServer_Resource3);
    case RESOURCE_SOULSTONES:
        // A hero that the roster lacks receives nothing, and the empty result keeps the toast away
        // too.
        if (RosterHero* hero = LocalPlayer()->GetRoster()->GetHero(change.id)) {
            hero->SetSoulStones(Plus(hero->SoulStones(), change.amount));
            return name("Heroes") + " " + text(kStrings::MessageServer_Resource4);
        }
        return std::nullopt;
    case RESOURCE_VIP_POINTS:
        Account()->SetPoints(Plus(Account()->Points(), change.amount));
        return text(kStrings::MessageServer_Resource5);
    case RESOURCE_POWERUPS:
        Account()->ModifyPowerupQty(change.id, ToInt(change.amount));
        return name("Powerups") + " " + text(kStrings::MessageServer_Resource6);
    // Only the text for the toast is made here; no count of the account changes.
    case RESOURCE_BOSS_PROGRESSION: return Locale::self->GetString(kStrings::MessageServer_Progress, name("Bosses"));
    // Only RESOURCE_AUCTION_POINTS gets here: ReadAdjustment lets nine types through, and the
    // other eight have their own case above. A type added there needs a case here, or it would be
    // booked as auction points.
    default:
        Account()->ModifyAuctionPoints(ToInt(change.amount));
        Log::Info(Format("Received {0} auction points from admin adjustment", change.amount));
        return text(kStrings::MessageServer_Resource8);
    }
}

std::function<void()> ReadQuest(Message& message)
{
    // The capture's initialiser runs now and takes the id from the message; the body runs later on
    // the main thread and must not refer to the message any more. The readers below divide their
    // work in the same way.
    return [id = static_cast<int>(message.ReadVarUint())] {
        QuestManager::self->CurrentQuests().AddQuest(id, 0);
        Online::ShowToast(kStrings::Quests_New, -1, "UI/QuestIcons/4");
    };
}

/// What a gift grants, in the form of a reward; none for a kind that the account keeps no count of.
Json GiftReward(int type, int resource, double quantity)
{
    // Keys of a JSON object are strings, so the numeric id has to be converted. Hero fragments
    // with resource 12 and quantity 3 give {"soulstones": {"12": 3}}.
    const std::string id = std::to_string(resource);
    switch (type) {
    case Store::REWARD_TYPE_GEMS: return {{"gems", ToInt(quantity)}};
    case Store::REWARD_TYPE_TICKETS: return {{"tickets", ToInt(quantity)}};
    case Store::REWARD_TYPE_GOLD: return {{"gold", quantity}};
    case Store::REWARD_TYPE_HERO_FRAGMENTS: return {{"soulstones", {{id, ToInt(quantity)}}}};
    case Store::REWARD_TYPE_ITEM_FRAGMENTS: return {{"fragments", {{id, ToInt(quantity)}}}};
    case Store::REWARD_TYPE_POWERUPS: return {{"powerups", {{id, ToInt(quantity)}}}};
    default: return Json::object();
    }
}

std::function<void()> ReadGift(Message& message)
{
    const std::uint32_t sender = message.ReadVarUint();
    const auto type = static_cast<int>(message.ReadVarUint());
    const auto resource = static_cast<int>(message.ReadVarUint());
    const double quantity = message.ReadDouble();
    // The gift's id is the last field on the wire, so it may be read in the capture, after the
    // four statements above have taken theirs. The order of these reads must stay as it is.
    return [=, id = message.ReadString()] {
        OperationsManager::self->Enqueue<GiftOperation>(id, type, resource, quantity, sender);
        // The server has granted it already, and tells of each gift once: the popup only shows it.
        Account()->SetRewardData(GiftReward(type, resource, quantity), UserData::kRewardSource::Purchase, "", false);
        Account()->AddGiftsReceived(id);
    };
}

std::function<void()> ReadHeroAdd(Message& message)
{
    // Without a local player the unlock is dropped, not kept for later.
    return [id = static_cast<int>(message.ReadVarUint())] {
        if (LocalPlayer())
            OperationsManager::self->Enqueue<UnlockHeroOperation>(id, nullptr, true);
    };
}

std::function<void()> ReadHeroRemove(Message& message)
{
    return [id = static_cast<int>(message.ReadVarUint())] {
        Log::Info(Format("Removing hero {0}", id));
        if (LocalPlayer())
            OperationsManager::self->Enqueue<LockHeroOperation>(id, true, true);
    };
}

} // namespace

// The first byte selects one of three routes: the answer to the login, the reply to an earlier
// request, or a push. Only a push yields an effect that is handed to the main thread from here.
void MessageClient::OnReceive(Message& message)
{
    const std::uint8_t code = message.ReadByte();
    if (code == SV_AUTH)
        return OnAuth(message);
    // A reply that DispatchReply does not accept is logged, and the rest of its payload is not
    // looked at.
    if (code == SV_OK || code == SV_ERROR)
        return DispatchReply(code, message) ? message.FinishReading()
                                            : _Log("Ignoring unexpected message server response");

    // The whole payload is decoded before the effect is queued. If a read throws, nothing of the
    // message reaches the game.
    Action effect = ReadPush(code, message);
    message.FinishReading();
    // A ban closes the session right here, while its effect on the game still takes the usual way
    // through the queue below.
    if (code == SV_BANNED) {
        mActive = false;
        mSession->Disconnect();
    }
    // This tests whether the list exists, not whether it has entries: an empty list also means
    // that the login's data is still to be applied and the news has to wait.
    if (effect && mNewsAfterLogin)
        mNewsAfterLogin->push_back(std::move(effect));
    else if (effect)
        Defer(std::move(effect));
}

// Codes about the account are handled here and the others are passed on to ReadClubPush. An empty
// result means that OnReceive has nothing to queue.
MessageClient::Action MessageClient::ReadPush(std::uint8_t code, Message& message)
{
    switch (code) {
    case SV_TICKETS: return ReadTickets(message);
    case SV_ADJUST_RESOURCE: return ReadAdjustResource(message);
    case SV_QUEST: return ReadQuest(message);
    case SV_MULTIPLAYER_BOSS: return ReadMultiplayerBoss(message);
    case SV_GIFT: return ReadGift(message);
    case SV_HERO_ADD: return ReadHeroAdd(message);
    case SV_HERO_REMOVE: return ReadHeroRemove(message);
    case SV_RENAME_USER: return [name = message.ReadString()] { GameValues::self->SetUsername(name); };
    case SV_BANNED: return ReadBanned(message);
    case SV_VERIFY_AD: return ReadVerifyAd(message);
    case SV_DOWNTIME: return ReadDowntime(message);
    case SV_CHECK_BUNDLES: return ReadCheckBundles();
    case SV_GEOLOCATE: return [country = message.ReadString()] { GameValues::self->m_Country = country; };
    default: return ReadClubPush(code, message);
    }
}

void MessageClient::OnAuth(Message& message)
{
    const int status = message.ReadVarInt();
    LoginResponse response = LoginResponse::FromWeb(status, message.ReadString());
    const bool accepted = response.Success;
    std::optional<std::array<std::uint32_t, 2>> boss;
    // What follows the login text depends on the outcome: the boss's id and level after an
    // accepted login, the time to retry after a refused one. Both are optional, so the unread
    // bytes are checked first.
    if (message.UnreadBytes() != 0 && accepted)
        boss = {message.ReadVarUint(), message.ReadVarUint()};
    else if (message.UnreadBytes() != 0)
        response.mRetryAfter = message.ReadVarLong();
    message.FinishReading();

    // Done for both outcomes, so a later login that is not banned also clears the flag that
    // ReadBanned set.
    Defer([banned = response.Banned] { GameValues::self->m_IsBanned = banned; });
    // From here on OnReceive holds news back until LoginDataApplied. The list has to be opened
    // before FinishLogin passes the answer on. Without a waiting callback no list is opened, and
    // news is deferred directly.
    if (accepted && mAuthCallback)
        mNewsAfterLogin.emplace();
    FinishLogin(std::move(response));
    // A refused login ends here, so the boss and the connected state below keep their values.
    if (!accepted) {
        mActive = false;
        return mSession->Disconnect();
    }
    if (boss) {
        mMpBossId = (*boss)[0];
        // The wire counts levels from 0 and the member from 1: a 4 received is stored as 5.
        mMpBossLvl = (*boss)[1] + 1;
    }
    // Set even when the login brought no boss, so the club screen redraws after every accepted
    // login.
    mHasNewMsg = true;
    mConnected = true;
    mReady = true;
}

void MessageClient::LoginDataApplied()
{
    const auto lock = Lock();
    // The exchange closes the list before its entries are deferred in the order of their arrival,
    // so later news goes to Defer directly. Without a list, as on a second call, the loop runs
    // over an empty vector.
    for (Action& effect : std::exchange(mNewsAfterLogin, std::nullopt).value_or(std::vector<Action>()))
        Defer(std::move(effect));
}

MessageClient::Action MessageClient::ReadMultiplayerBoss(Message& message)
{
    const std::uint32_t id = message.ReadVarUint();
    // Uses the same counting as OnAuth, so level 0 on the wire becomes 1. The flag makes the club
    // screen redraw its boss header.
    return [this, id, level = message.ReadVarUint()] {
        mMpBossId = id;
        mMpBossLvl = level + 1;
        mHasNewMsg = true;
        Log::Warning(Format("Multiplayer boss updated to {0} (level {1})", mMpBossId, mMpBossLvl));
    };
}

MessageClient::Action MessageClient::ReadTickets(Message& message)
{
    return [this, total = ToInt(message.ReadVarUint())] {
        // The message brings the new total, so the gain must be computed before SetTickets
        // overwrites the old one. With 12 tickets held, a total of 15 queues a popup for 3; a
        // total of 9 is stored without a popup.
        const int gained = ToInt(static_cast<double>(total) - Account()->Tickets());
        Account()->SetTickets(total);
        if (gained >= 1)
            mTicketsQueue.push_back(gained);
    };
}

MessageClient::Action MessageClient::ReadAdjustResource(Message& message)
{
    // An unknown type ends in an empty action, so nothing is queued for it.
    const std::optional<Adjustment> change = ReadAdjustment(message);
    if (!change)
        return nullptr;
    return [this, change] {
        // The toast is queued only when Apply names a resource, and it shows the amount as
        // received, with its sign.
        if (std::optional<std::string> resource = Apply(*change))
            mAdjustmentQueue.push_back({std::move(*resource), change->amount});
    };
}

MessageClient::Action MessageClient::ReadVerifyAd(Message& message)
{
    std::string token = message.ReadString();
    return [this, token = std::move(token), errors = message.ReadVarUintsToEnd()] {
        VerifyAd.Raise(token, errors);
        // The entry leaves the map before its callback runs. So the callback runs at most once per
        // registration and may itself register another ad.
        if (const auto waiting = mAdVerifyDict.extract(token))
            return waiting.mapped()(errors);
        // Nobody waited for this token: a verified ad passes silently, and only errors are worth a
        // warning.
        if (errors.empty())
            return;
        std::string warning = "User received an ad verification message with errors when none was expected: ";
        for (const std::uint32_t error : errors)
            warning += Format(" {0}", error);
        LogManager::Warning(LogTypes::Message, warning);
    };
}

MessageClient::Action MessageClient::ReadBanned(Message& message)
{
    // The end of the ban is optional. Without it the login wait becomes the largest float, which
    // amounts to no end.
    return [until = message.UnreadBytes() != 0 ? std::optional(message.ReadTimestamp()) : std::nullopt] {
        if (until)
            Log::Warning(Format("User has been banned until {0}", *until));
        GameValues::self->m_LoginWait = until ? Online::LoginWaitUntil(*until) : std::numeric_limits<float>::max();
        GameValues::self->m_IsBanned = true;
        OperationsManager::self->Enqueue<RelogOperation>(false, 0.0f, false);
    };
}

MessageClient::Action MessageClient::ReadDowntime(Message& message)
{
    const std::int64_t start = message.ReadTimestamp();
    return [this, start, end = message.ReadTimestamp()] {
        GameValues::self->m_LoginWait = Online::LoginWaitUntil(end);

        // Leaves at a random moment shortly before the start, so that the players do not all check in at once.
        const std::int64_t now = Time::UtcNow().UnixSeconds();
        // The margin before the start is a tenth of the lead, at most 90 seconds, and the draw
        // reaches back at most 600 seconds from there. With 3600 seconds to go, latest is 3600 -
        // 90 = 3510, and a draw of 0.5 gives 3510 - 300 = 3210. With 600 seconds to go, latest is
        // 540 and the same draw gives 270.
        const auto lead = static_cast<float>(start - now);
        const float latest = lead - std::min(90.0f, lead * 0.1f);
        const float delay = latest - NextRandom() * std::min(latest, 600.0f);
        LogManager::WarningFormat(LogTypes::Message, "DOWNTIME: {0} - {1}, {2}", now, start, delay);
        OperationsManager::self->Enqueue<RelogOperation>(true, delay, false);
    };
}

MessageClient::Action MessageClient::ReadCheckBundles()
{
    return [this] {
        // A draw of 0.5 means a relog after 150 seconds.
        const float delay = NextRandom() * kBundleCheckSpread;
        Log::Warning(Format("Relogging to check bundles in {0} seconds", delay));
        OperationsManager::self->Enqueue<RelogOperation>(true, delay, false);
    };
}
