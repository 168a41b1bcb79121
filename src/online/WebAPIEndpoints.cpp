/*
 * Builds the requests for the player's actions and hands them, with the caller's callback, to Get
 * or Post. Ids and counts mostly travel in the path of a Get, even where the request buys or
 * changes something, while lists, names and settings travel in the form of a Post. The methods
 * keep nothing in the object themselves, so what the server did is known only from the WebRequest
 * that the callback receives. GetForGuild is the one method here that may run the callback itself,
 * without any request.
 */
#include "online/WebAPI.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "content/design/SQL.h"
#include "engine/core/Reversed.h"
#include "online/ClientWebRequest.h"
#include "platform/services/Device.h"
#include "profile/Roster.h"
#include "profile/UserData.h"

using std::to_string;

namespace {

// SendTeams divides the account's VIP level by this to find the last team to send: levels 0 to 4
// give team 0 alone, and level 5 adds team 1.
constexpr int kVipLevelsPerTeam = 5;

// Repeats the one field name "users[]" for every recipient, so the ids 5 and 9 become two fields
// that the server can read as a list. The order and any duplicates are kept, and an empty list
// gives no field at all.
platform::HttpFields RecipientFields(const std::vector<std::uint64_t>& recipients)
{
    platform::HttpFields fields;
    for (const std::uint64_t id : recipients)
        fields.emplace_back("users[]", to_string(id));
    return fields;
}

// Makes a text fit for a single part of a URL path. The form is given one field with an empty
// name, so its result starts with "=", which substr(1) drops. A form writes a blank as "+", which
// in a path would be a plain plus sign, hence "%20". A plus sign in the text itself is already
// "%2B" by then and is not touched.
std::string EncodePathSegment(const std::string& text)
{
    // A form encodes a value in the same way, except for its blanks.
    return ReplaceAll(platform::EncodeForm({{"", text}}).substr(1), "+", "%20");
}

} // namespace

int WebAPI::DeviceLanguageId()
{
    // In the order of their ids, from 1. Any other language counts as English.
    constexpr std::array kLanguages{"en", "fr", "it", "es", "pt", "ja", "ko", "ru"};
    // The place in the list is the id less one, so "es" at index 3 gives 4. A language that is not
    // found yields the end of the list, which would turn into the id 9, so it is tested first.
    // Reordering the list would change the ids that are sent.
    const auto found = std::ranges::find(kLanguages, platform::Device::Get().SystemLanguage());
    return found == kLanguages.end() ? 1 : static_cast<int>(found - kLanguages.begin()) + 1;
}

// Sends the selected team's index and the saved form of the teams within the VIP limit. It needs a
// running game with a player, a roster and user data, as none of these pointers is tested.
void WebAPI::SendTeams(WebRequestCallback callback)
{
    LOG_CALL(Web);
    const Player& player = *Game::self->GetPlayer();
    const Roster& roster = *player.GetRoster();
    // The division rounds down, so VIP 12 gives 2 and the loop covers teams 0 to 2. The minimum
    // keeps a high VIP level from reaching past the roster's last team.
    const int lastTeam = std::min(player.GetUserData()->AccountVIP() / kVipLevelsPerTeam, Roster::kTeamCount - 1);

    Form form{{"current", to_string(roster.TeamSelectedIndex())}};
    // A team with an empty save is left out, but the others keep their own index: if team 1 is
    // empty, the form holds "teams[0]" and "teams[2]".
    for (int i = 0; i <= lastTeam; ++i) {
        if (std::string save = roster.GetTeam(i)->GetSave(); !save.empty())
            form.emplace_back(Format("teams[{0}]", i), std::move(save));
    }
    Post(std::move(callback), "store-teams", std::move(form));
}

void WebAPI::PurchaseHero(WebRequestCallback callback, int heroId)
{
    Get(std::move(callback), Format("purchase-hero/{0}", heroId));
}

void WebAPI::PurchaseHeroStar(WebRequestCallback callback, int heroId)
{
    Get(std::move(callback), Format("purchase-hero-star/{0}", heroId));
}

void WebAPI::BuyGearset(WebRequestCallback callback, int heroId)
{
    Get(std::move(callback), Format("fill-gearset/{0}", heroId));
}

void WebAPI::BuyGearsetItem(WebRequestCallback callback, int heroId, int slot)
{
    Get(std::move(callback), Format("fill-gearset-slot/{0}/{1}", heroId, slot));
}

void WebAPI::ActivatePowerups(WebRequestCallback callback, const std::vector<int>& powerupIds)
{
    // The size of the form before each append serves as the running index, so the ids 7 and 3 are
    // sent as powerups[0]=7 and powerups[1]=3. A field put into the form before this loop would
    // shift the numbering.
    Form form;
    for (const int id : powerupIds)
        form.emplace_back(Format("powerups[{0}]", form.size()), to_string(id));
    Post(std::move(callback), "activate-powerups", std::move(form));
}

void WebAPI::UpdateAccountIcon(WebRequestCallback callback, std::uint64_t iconId)
{
    Get(std::move(callback), Format("update-icon/{0}", iconId));
}

void WebAPI::BuyChest(WebRequestCallback callback, const SQL::Chests& chest, int count, int rulesetId)
{
    // The ruleset is an optional query after the path: 10 of chest 3 under ruleset 7 give
    // "chest/3/10?r=7", and with kNoRuleset the path ends after the count.
    const std::string query = rulesetId == kNoRuleset ? "" : Format("?r={0}", rulesetId);
    Get(std::move(callback), Format("chest/{0}/{1}{2}", chest.Id, count, query));
}

void WebAPI::PurchaseTicket(WebRequestCallback callback)
{
    Get(std::move(callback), "purchase-ticket");
}

// Sends a store purchase to the server for validation, with the recipients if it is a gift and the
// ruleset if there is one. The product id is added only for the store "fake", whose name is then
// sent as "Fake"; any other store name is passed on unchanged.
void WebAPI::ValidateTransaction(WebRequestCallback callback, const std::string& transactionId,
                                 const std::string& store, const std::string& payload,
                                 const std::vector<std::uint64_t>& giftRecipients, int rulesetId,
                                 const std::string& productId)
{
    Form form{{"transaction_id", transactionId}, {"payload", payload}};
    std::ranges::copy(RecipientFields(giftRecipients), std::back_inserter(form));
    if (rulesetId != kNoRuleset)
        form.emplace_back("r", to_string(rulesetId));
    const bool isFake = store == "fake";
    if (isFake)
        form.emplace_back("product_id", productId);
    form.emplace_back("store", isFake ? "Fake" : store);
    // The tag stays on this side and is not part of the form. It lets the callback tell from the
    // WebRequest which transaction was answered.
    Post(std::move(callback), "validate-transaction", std::move(form)).Tag = transactionId;
}

void WebAPI::GemBundlePurchase(WebRequestCallback callback, int bundleId,
                               const std::vector<std::uint64_t>& giftRecipients)
{
    Form form = RecipientFields(giftRecipients);
    // Without recipients the form still carries one "users[]" field, with no id in it.
    if (form.empty())
        form.emplace_back("users[]", "");
    Post(std::move(callback), Format("bundle/{0}", bundleId), std::move(form));
}

void WebAPI::ActivateRuleset(WebRequestCallback callback, int rulesetId)
{
    Get(std::move(callback), Format("activate-ruleset/{0}", rulesetId));
}

void WebAPI::GetAdNetwork(WebRequestCallback callback, int dailyAds)
{
    Get(std::move(callback), Format("get-ad-network/{0}", dailyAds));
}

void WebAPI::CompletePremiumAd(WebRequestCallback callback)
{
    Get(std::move(callback), "complete-premium-ad");
}

void WebAPI::RedeemAchievement(WebRequestCallback callback, int achievementId, int degreeId)
{
    Get(std::move(callback), Format("redeem-achievement/{0}/{1}", achievementId, degreeId));
}

void WebAPI::CompleteQuest(WebRequestCallback callback, int questId)
{
    Get(std::move(callback), Format("complete-quest/{0}", questId));
}

void WebAPI::DiscardQuest(WebRequestCallback callback, int questId)
{
    Get(std::move(callback), Format("discard-quest/{0}", questId));
}

void WebAPI::CompleteMoment(WebRequestCallback callback, int momentId)
{
    Get(std::move(callback), Format("complete-moment/{0}", momentId));
}

void WebAPI::CollectLoginReward(WebRequestCallback callback)
{
    Get(std::move(callback), "collect-login-reward");
}

void WebAPI::UpdateTutorialStatus(WebRequestCallback callback, int triggerId)
{
    LogManager::InfoFormat(LogTypes::Web, "Completed tutorial triggers: {0}, ", triggerId);
    Post(std::move(callback), "update-tutorial-status", {{"completed[]", to_string(triggerId)}});
}

// The same request as UpdateTutorialStatus, with the arguments the other way round.
void WebAPI::CompletedTutorialTrigger(int triggerId, WebRequestCallback callback)
{
    UpdateTutorialStatus(std::move(callback), triggerId);
}

// Sends one request per trigger, starting with the last id in the list: 1, 2, 3 go out as 3, 2, 1.
// No callback is passed, so the caller does not learn whether any of them failed.
void WebAPI::CompletedTutorialTriggers(const std::vector<int>& triggerIds)
{
    for (int id : Reversed(triggerIds))
        CompletedTutorialTrigger(id, nullptr);
}

void WebAPI::SetName(const std::string& name, WebRequestCallback callback)
{
    Post(std::move(callback), "set-name", {{"username", name}});
}

void WebAPI::SetNameCOPPA(int prefixId, int suffixId, WebRequestCallback callback)
{
    Post(std::move(callback), "set-name-coppa",
         {{"prefix_id", to_string(prefixId)}, {"suffix_id", to_string(suffixId)}});
}

void WebAPI::SetDate(DateTime birthDate, WebRequestCallback callback)
{
    // Only the day is sent, as year, month and day; the time of day in the DateTime is dropped.
    Post(std::move(callback), "set-date", {{"birthdate", birthDate.ToString("yyyy-MM-dd")}});
}

void WebAPI::StoreFacebook(const std::string& userId, WebRequestCallback callback)
{
    Post(std::move(callback), "store-facebook", {{"user_id", userId}});
}

void WebAPI::CreateGuild(WebRequestCallback callback, const std::string& name, int playtime, int joinMode,
                         int languageId)
{
    Post(std::move(callback), "guild-create",
         {{"name", name},
          {"language_id", to_string(languageId)},
          {"playtime", to_string(playtime)},
          {"join_mode", to_string(joinMode)}});
}

void WebAPI::GuildUpdate(WebRequestCallback callback, int playtime, int joinMode, int languageId)
{
    Post(std::move(callback), "guild-update",
         {{"playtime", to_string(playtime)},
          {"join_mode", to_string(joinMode)},
          {"language_id", to_string(languageId)}});
}

// Uses the same endpoint as GuildUpdate but sends the message alone, so the two methods never send
// each other's fields.
void WebAPI::GuildUpdateMotd(WebRequestCallback callback, const std::string& message)
{
    Post(std::move(callback), "guild-update", {{"motd", message}});
}

void WebAPI::SearchForGuild(WebRequestCallback callback, const std::string& name, int joinMode, int playtime,
                            int languageId, int page)
{
    Form form{{"page", to_string(page)}};
    if (!name.empty())
        form.emplace_back("name", name);
    // A filter of 0 or less means that the caller does not mind, and its field is left out. With
    // join mode 2, language 0 and playtime 0, only "join_mode" goes along with the page.
    for (const auto& [filter, value] :
         {std::pair{"join_mode", joinMode}, {"language_id", languageId}, {"playtime", playtime}}) {
        if (value > 0)
            form.emplace_back(filter, to_string(value));
    }
    Post(std::move(callback), "guild-search", std::move(form));
}

// Searches without a name or a playtime. Unlike SearchForGuild it always sends the join mode, even
// 0, and takes the language from the device instead of from the caller.
void WebAPI::WideGuildSearch(WebRequestCallback callback, int joinMode, int page)
{
    Post(std::move(callback), "guild-search",
         {{"page", to_string(page)},
          {"join_mode", to_string(joinMode)},
          {"language_id", to_string(DeviceLanguageId())}});
}

void WebAPI::GuildList(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-list");
}

void WebAPI::GuildGetMessages(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-messages");
}

void WebAPI::GuildLadder(WebRequestCallback callback)
{
    Get(std::move(callback), "ladder-guild-list");
}

void WebAPI::SeasonLadderReward(WebRequestCallback callback)
{
    Get(std::move(callback), "ladder-redeem-reward");
}

void WebAPI::GuildQuit(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-quit");
}

// Appends the id to the path as one encoded part, so a slash in it becomes "%2F" and does not
// start a new part. Encoding leaves dots as they are, and "." and ".." have a meaning of their own
// in a path, so these two are refused by name. An empty id is refused as well.
void WebAPI::GetForGuild(WebRequestCallback callback, std::string_view path, const std::string& guildId)
{
    // The id is a text from outside, and must not be able to lead the player's token to another endpoint.
    if (!guildId.empty() && guildId != "." && guildId != "..")
        return Get(std::move(callback), Format("{0}/{1}", path, EncodePathSegment(guildId)));
    LOG_WARNING(Web, "Refusing the club id '{0}'", guildId);
    // The caller still gets its answer, but from a request that was never sent, and before this
    // method returns. A callback must therefore be ready to run while its caller is still busy.
    if (callback)
        callback(ClientWebRequest({}, nullptr));
}

void WebAPI::GuildApply(WebRequestCallback callback, const std::string& guildId)
{
    GetForGuild(std::move(callback), "guild-apply", guildId);
}

void WebAPI::GuildGetApplications(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-applications");
}

// Both answers take the same applicant id, and the flag only picks the endpoint.
void WebAPI::GuildApplicationAccept(WebRequestCallback callback, std::int64_t applicantId, bool accepted)
{
    Get(std::move(callback),
        Format("{0}/{1}", accepted ? "guild-application-accept" : "guild-application-decline", applicantId));
}

void WebAPI::GuildInvite(WebRequestCallback callback, const std::string& username)
{
    Post(std::move(callback), "guild-invite", {{"username", username}});
}

void WebAPI::GuildGetInvites(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-invites");
}

void WebAPI::GuildInviteAccept(WebRequestCallback callback, const std::string& guildId, bool accepted)
{
    GetForGuild(std::move(callback), accepted ? "guild-invite-accept" : "guild-invite-decline", guildId);
}

void WebAPI::GuildRankChange(WebRequestCallback callback, std::uint64_t memberId, bool promotion)
{
    Get(std::move(callback), Format("{0}/{1}", promotion ? "guild-promote" : "guild-demote", memberId));
}

void WebAPI::GuildKick(WebRequestCallback callback, std::uint64_t memberId)
{
    Get(std::move(callback), Format("guild-kick/{0}", memberId));
}

void WebAPI::GuildChest(WebRequestCallback callback)
{
    Get(std::move(callback), "guild-chest-purchase");
}

void WebAPI::AuctionList(WebRequestCallback callback)
{
    Get(std::move(callback), "auctions");
}

void WebAPI::CreateAuction(WebRequestCallback callback, int heroId, int quantity)
{
    Get(std::move(callback), Format("create-auction/{0}/{1}", heroId, quantity));
}

// The hero id is the key inside the brackets and the count is the value, so 30 for hero 12 is sent
// as soulstones[12]=30. Counts are not filtered, so an entry of 0 is sent too.
void WebAPI::BidAuction(WebRequestCallback callback, const OrderedMap<int, int>& offer, const std::string& auctionId)
{
    Form form;
    for (const auto& [heroId, count] : offer)
        form.emplace_back(Format("soulstones[{0}]", heroId), to_string(count));
    form.emplace_back("auction_id", auctionId);
    Post(std::move(callback), "bid-auction", std::move(form));
}

void WebAPI::BuyAuctionChest(WebRequestCallback callback)
{
    Get(std::move(callback), "auction-chest");
}
