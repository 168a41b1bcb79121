#pragma once

#include "online/CheckinData.h"
#include "online/WebRequest.h"
#include "platform/Http.h"

#include <deque>
#include <list>

class ClientWebRequest;
class RosterHero;

namespace SQL {
struct Chests;
}

/// The client of the backend's web API, with one method per endpoint. Requests run one at a time in the order they
/// were made, and their callbacks, which may be empty, run on the main thread. A check-in starts beside them as soon as
/// the status that it carries is on disk.
class WebAPI : public Tracked {
public:
    static constexpr float kCheckinSendTime = 120.0f;
    static constexpr int kNoRuleset = -1;

    static inline Ref<WebAPI> self;

    WebAPI();
    ~WebAPI();

    void Init();
    void SetAuthToken(const std::optional<std::string>& token);
    void Update();

    /// The requests in flight, check-ins that wait for their save among them; queued ones do not count.
    int RequestCount() const { return static_cast<int>(mRequests.size() + mAwaitingSave.size()); }
    /// Nothing is in flight or queued.
    bool IsIdle() const { return RequestCount() == 0 && mRequestsQueue.empty(); }

    static std::string _GetEndpoint(std::string_view path);

    // The check-in. Reports are only recorded; the next check-in sends them.
    void UpdateGold(double gold);
    void UpdateHeroLevel(const RosterHero& hero);
    void NewAchievementQuantity(int achievementId, int quantity);
    void NewQuestQuantity(int questId, double quantity);
    void SetRound(int round);
    void SendCheckin(CheckinCallback callback = {});
    /// Everything reported that the server has not confirmed.
    CheckinData UnconfirmedProgress() const;
    /// Checks in first; when that fails, the callback gets the failed check-in and no prestige is asked for.
    void SendPrestige(WebRequestCallback callback);

    // Heroes and gear.
    void SendTeams(WebRequestCallback callback);
    void PurchaseHero(WebRequestCallback callback, int heroId);
    void PurchaseHeroStar(WebRequestCallback callback, int heroId);
    void BuyGearset(WebRequestCallback callback, int heroId);
    void BuyGearsetItem(WebRequestCallback callback, int heroId, int slot);
    void ActivatePowerups(WebRequestCallback callback, const std::vector<int>& powerupIds);
    void UpdateAccountIcon(WebRequestCallback callback, std::uint64_t iconId);

    // Chests, purchases and ads.
    void BuyChest(WebRequestCallback callback, const SQL::Chests& chest, int count, int rulesetId);
    void PurchaseTicket(WebRequestCallback callback);
    /// The request's Tag is the transaction id, as a std::string.
    void ValidateTransaction(WebRequestCallback callback, const std::string& transactionId, const std::string& store,
                             const std::string& payload, const std::vector<std::uint64_t>& giftRecipients,
                             int rulesetId, const std::string& productId);
    void GemBundlePurchase(WebRequestCallback callback, int bundleId, const std::vector<std::uint64_t>& giftRecipients);
    void ActivateRuleset(WebRequestCallback callback, int rulesetId);
    void GetAdNetwork(WebRequestCallback callback, int dailyAds);
    void CompletePremiumAd(WebRequestCallback callback = {});

    // Quests, achievements, the tutorial and setting up the account.
    void RedeemAchievement(WebRequestCallback callback, int achievementId, int degreeId);
    void CompleteQuest(WebRequestCallback callback, int questId);
    void DiscardQuest(WebRequestCallback callback, int questId);
    void CompleteMoment(WebRequestCallback callback, int momentId);
    /// Hands over the calendar's card that the day's login made due.
    void CollectLoginReward(WebRequestCallback callback);
    void UpdateTutorialStatus(WebRequestCallback callback, int triggerId);
    void CompletedTutorialTrigger(int triggerId, WebRequestCallback callback);
    /// One request per id, from the last to the first.
    void CompletedTutorialTriggers(const std::vector<int>& triggerIds);
    void SetName(const std::string& name, WebRequestCallback callback);
    void SetNameCOPPA(int prefixId, int suffixId, WebRequestCallback callback);
    void SetDate(DateTime birthDate, WebRequestCallback callback);
    void StoreFacebook(const std::string& userId, WebRequestCallback callback);

    // Clubs. A club id that cannot be a path segment is refused without a request, as a failure with code 0.
    void CreateGuild(WebRequestCallback callback, const std::string& name, int playtime, int joinMode, int languageId);
    void GuildUpdate(WebRequestCallback callback, int playtime, int joinMode, int languageId);
    void GuildUpdateMotd(WebRequestCallback callback, const std::string& message);
    void SearchForGuild(WebRequestCallback callback, const std::string& name, int joinMode, int playtime,
                        int languageId, int page);
    void WideGuildSearch(WebRequestCallback callback, int joinMode, int page);
    /// The club language of the device's system language: French 2, Italian 3, … any other 1.
    static int DeviceLanguageId();
    void GuildList(WebRequestCallback callback);
    void GuildGetMessages(WebRequestCallback callback);
    void GuildLadder(WebRequestCallback callback);
    void SeasonLadderReward(WebRequestCallback callback);
    void GuildQuit(WebRequestCallback callback);
    void GuildApply(WebRequestCallback callback, const std::string& guildId);
    void GuildGetApplications(WebRequestCallback callback);
    void GuildApplicationAccept(WebRequestCallback callback, std::int64_t applicantId, bool accepted);
    void GuildInvite(WebRequestCallback callback, const std::string& username);
    void GuildGetInvites(WebRequestCallback callback);
    void GuildInviteAccept(WebRequestCallback callback, const std::string& guildId, bool accepted);
    void GuildRankChange(WebRequestCallback callback, std::uint64_t memberId, bool promotion);
    void GuildKick(WebRequestCallback callback, std::uint64_t memberId);
    void GuildChest(WebRequestCallback callback);

    // Auctions.
    void AuctionList(WebRequestCallback callback);
    void CreateAuction(WebRequestCallback callback, int heroId, int quantity);
    /// The offer maps hero ids to soulstone counts.
    void BidAuction(WebRequestCallback callback, const OrderedMap<int, int>& offer, const std::string& auctionId);
    void BuyAuctionChest(WebRequestCallback callback);

private:
    using Form = platform::HttpFields;

    std::unique_ptr<ClientWebRequest> MakeRequest(std::string_view path, std::optional<Form> form,
                                                  WebRequestCallback callback) const;
    void Get(WebRequestCallback callback, std::string_view path);
    WebRequest& Post(WebRequestCallback callback, std::string_view path, Form form);
    void GetForGuild(WebRequestCallback callback, std::string_view path, const std::string& guildId);
    void Start(std::unique_ptr<ClientWebRequest> request);

    template <class Value>
    void Report(OrderedMap<int, Value> CheckinData::*values, int id, Value value);
    std::uint64_t _SaveGoldToSend();
    void _SendCheckin(CheckinCallback callback, std::uint64_t save);
    void _StartSavedCheckins();
    static void _DefaultCheckinCallback(const WebRequest* request);

    std::deque<std::unique_ptr<ClientWebRequest>> mRequestsQueue;
    std::vector<std::unique_ptr<ClientWebRequest>> mRequests;
    struct AwaitingSave {
        std::uint64_t save;
        std::unique_ptr<ClientWebRequest> checkin;
    };
    /// Check-ins in the order they were made, each until the save of the status that it carries is written.
    std::deque<AwaitingSave> mAwaitingSave;
    platform::HttpFields mAuthHeaders;

    float mCheckinSendTime = 0;
    CheckinData mUnsent;
    /// What each check-in in flight carries that has not been reported anew; it goes back into mUnsent on a failure.
    std::list<CheckinData> mUnconfirmed;
};
