/*
 * Sends session and purchase events through MetricsManager and checks what each of the four
 * desktop services wrote. The services append JSON lines to files in the outbox folder;
 * Outbox::Read loads these into memory and its helpers pick out names, keys and sizes. The fixture
 * empties the folder before each test, and a test has to send before it reads, because an Outbox
 * does not follow later writes. The same session looks different in each service: one takes it
 * whole, one as text, and two take it in numbered parts.
 */
#include "app/OS.h"
#include "content/design/GameValues.h"
#include "engine/core/Files.h"
#include "metrics/MetricsCollectors.h"
#include "metrics/MetricsManager.h"
#include "platform/Folders.h"
#include "platform/net/Crypto.h"
#include "store/sales/SalesEvent.h"
#include "tests/profile/LiveProfile.h"

#include <fstream>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

/// The events that the desktop services have written to the outbox, by service, in the order sent.
struct Outbox {
    // A service gets an entry only when its file has a line, so events.at throws for a service
    // that wrote nothing.
    std::map<std::string, std::vector<Json>> events;

    // A file that does not exist gives a stream that yields no lines, which is not an error here.
    // Each line has to be a complete JSON document, since parse throws on anything else.
    static Outbox Read()
    {
        Outbox outbox;
        for (const char* service : {"attribution", "engagement", "social", "engine"}) {
            std::ifstream in(platform::Folders::InHome("outbox") / (std::string(service) + ".jsonl"));
            for (std::string line; std::getline(in, line);)
                outbox.events[service].push_back(Json::parse(line));
        }
        return outbox;
    }

    std::vector<std::string> Names(const std::string& service) const
    {
        std::vector<std::string> names;
        for (const Json& event : events.at(service))
            names.push_back(event["event"]);
        return names;
    }

    // Returns the parameters of the first event with this name and throws if there is none. The
    // reference points into this Outbox, so the Outbox has to be kept in a variable for as long as
    // the result is used.
    const Json& Parameters(const std::string& service, const std::string& name) const
    {
        for (const Json& event : events.at(service)) {
            if (event["event"] == name)
                return event["parameters"];
        }
        throw std::runtime_error("no " + name + " in " + service);
    }

    // Keeps the order in which the object yields its keys. The tests compare that order too, and
    // "UserID" before "DeviceID" is not alphabetical, so they rely on Json keeping the order of
    // insertion.
    static std::vector<std::string> Keys(const Json& parameters)
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : parameters.items())
            keys.push_back(key);
        return keys;
    }

    // Counts the parameters of each event whose name starts with the prefix, in the order sent.
    // The prefix "kvro_session" therefore takes in the numbered parts and the roster, item, social
    // and monetization events as well.
    std::vector<std::size_t> Sizes(const std::string& service, const std::string& prefix) const
    {
        std::vector<std::size_t> sizes;
        for (const Json& event : events.at(service)) {
            if (event["event"].get<std::string>().starts_with(prefix))
                sizes.push_back(event["parameters"].size());
        }
        return sizes;
    }
};

class Analytics : public LiveProfile {
protected:
    // The outbox is emptied after the base fixture has run, so that events written while the
    // profile was set up are dropped as well. The folder is then made again, ready for the
    // services to write to.
    void SetUp() override
    {
        LiveProfile::SetUp();
        std::filesystem::remove_all(platform::Folders::InHome("outbox"));
        std::filesystem::create_directories(platform::Folders::InHome("outbox"));
    }
};

// The parameters that open an engagement event, in this order. Where a service cuts an event into
// parts, the header counts towards the size of the part that carries it.
const std::vector<std::string> kHeader = {"UserID", "DeviceID", "SessionStart", "SessionEnd"};

// The 46 session parameters in the order the engagement service gets them. Names are compared
// letter by letter, odd spellings included, so a name or a position can change here only together
// with the event that is sent.
const std::vector<std::string> kSessionRows = {"Supercharges",
                                               "LoginsBeforeFirstSuperchage",
                                               "LoginAfterFirstSupercharge",
                                               "InClub",
                                               "AccountAgeInMilliseconds",
                                               "JoinedClub",
                                               "LeftClub",
                                               "TicketsUsed",
                                               "SuperchageAvailable",
                                               "StartRound",
                                               "EndRound",
                                               "PassiveProgressionTime",
                                               "EarnedXP",
                                               "SpentXP",
                                               "Crashes",
                                               "HighestSuperchargedRound",
                                               "ClubID",
                                               "HeroesUnlocked",
                                               "TotalStartClubVIP",
                                               "TotalEndClubVIP",
                                               "TournamentTier",
                                               "ClubMembersOnline",
                                               "LocalNotificationFreeCaseEnabled",
                                               "LocalNotificationSeasonEndEnabled",
                                               "LocalNotificaitonClubPlaytimeEnabled",
                                               "LocalNotificationSuperchargeEnabled",
                                               "LocalNotificationAuctionCooldownEnabled",
                                               "MusicEnabled",
                                               "SfxEnabled",
                                               "TeamTextEnabled",
                                               "EnemyTextEnabled",
                                               "TapTextEnabled",
                                               "ClubMessagesSent",
                                               "UsedHeroAbility",
                                               "PlayersAge",
                                               "ExceptionCount",
                                               "FirstExceptionTime",
                                               "FirstExceptionString",
                                               "LastExceptionTime",
                                               "LastExceptionString",
                                               "StartCoins",
                                               "EndCoins",
                                               "FreeCoinsRecieved",
                                               "CoinsPurchased",
                                               "CoinsSpent",
                                               "HasSubscription"};

// Takes the first list by value, so appending to it leaves constants such as kHeader as they were.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The SHA-256 of the text in hexadecimal. Each byte takes two digits, so 10 becomes "0a" and the
// result has 64 characters.
std::string Hex(const std::string& text)
{
    std::string hex;
    for (const std::uint8_t byte : platform::Sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        hex += Format("{0:x2}", byte);
    return hex;
}

} // namespace

TEST_F(Analytics, ASessionIsRecordedWholeAndInPartsWithoutCredentials)
{
    // These values are set before SendEvents because they are read back from the events below. The
    // negative amount has to arrive with its sign.
    SessionMetrics().mCoinsSpent = -30;
    SessionMetrics().mPassiveProgressionTime = 0.1f;
    // Tap Storm is powerup 7 of type 1: the fairy's ads count by type.
    SessionMetrics().IncrementWhaleAdsOffered(1);
    MetricsManager::self->SendEvents();
    const Outbox outbox = Outbox::Read();

    const Json& session = outbox.Parameters("engagement", "kvro_session");
    EXPECT_THAT(Outbox::Keys(session), ElementsAreArray(Joined(kHeader, kSessionRows)));
    // The parameters named for coins report the account's gems.
    EXPECT_EQ(session["EndCoins"], Account().Gems());
    EXPECT_EQ(session["CoinsSpent"], -30);
    // Compares the written text, not the number: 0.1f widened to a double would be written as
    // 0.10000000149011612.
    EXPECT_EQ(session["PassiveProgressionTime"].dump(), "0.1");
    EXPECT_EQ(session["UserID"], GameValues::self->m_UserID);
    // The device is named by the id that the login sent, never in the clear.
    ASSERT_FALSE(OS::self->GetDeviceId().empty());
    EXPECT_EQ(session["DeviceID"], Hex(OS::self->GetDeviceId()));
    EXPECT_EQ(outbox.Parameters("engagement", "kvro_session_monetization")["Tap StormWhaleAdsOffered"], 1);

    // The attribution service takes text, names one parameter otherwise and hears nothing of gems.
    std::vector<std::string> attributed = {"af_customer_user_id", "DeviceID", "SessionStart", "SessionEnd"};
    // Builds the expected attribution keys from the session rows. StartCoins and EndCoins fall out
    // by their ending, and four more are dropped by name, because FreeCoinsRecieved,
    // CoinsPurchased and CoinsSpent do not end in "Coins". That leaves 40 of the 46 rows, or 44
    // keys with the header.
    for (const std::string& name : kSessionRows) {
        if (name == "LoginAfterFirstSupercharge")
            attributed.push_back("LoginsAfterFirstSupercharge");
        else if (!name.ends_with("Coins") && name != "FreeCoinsRecieved" && name != "CoinsPurchased" &&
                 name != "CoinsSpent" && name != "HasSubscription")
            attributed.push_back(name);
    }
    const Json& text = outbox.Parameters("attribution", "kvro_session");
    EXPECT_THAT(Outbox::Keys(text), ElementsAreArray(attributed));
    for (const auto& [key, value] : text.items())
        EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(text["TotalEndClubVIP"], "-1");
    // Compares with the clock as it stands now, so nothing that moves the time may come between
    // SendEvents and this line.
    EXPECT_EQ(text["SessionEnd"], Time::UtcNow().ToGeneralString());
    EXPECT_EQ(text["PassiveProgressionTime"], "0.1");

    EXPECT_THAT(outbox.Names("attribution"),
                ElementsAre("kvro_session", "kvro_session_hero_roster", "kvro_session_items_equipped",
                            "kvro_session_social", "kvro_session_monetization"));
    EXPECT_THAT(outbox.Names("social"),
                ElementsAre("kvro_session1", "kvro_session2", "kvro_session3", "kvro_session_hero_roster1",
                            "kvro_session_items_equipped", "kvro_session_social1", "kvro_session_social2",
                            "kvro_session_monetization1", "kvro_session_monetization2", "kvro_session_monetization"));
    // The sizes stand in the same order as the names above. The three session parts hold 25 + 23 +
    // 6 = 54 parameters, which is the 46 rows and two headers of four; the third part goes without
    // one, as the next check shows.
    EXPECT_THAT(outbox.Sizes("social", "kvro_session"), ElementsAre(25, 23, 6, 9, 13, 25, 17, 22, 25, 14));
    EXPECT_FALSE(outbox.Parameters("social", "kvro_session3").contains("UserID"));
    EXPECT_EQ(outbox.Parameters("social", "kvro_session1")["TotalEndClubVIP"], -1);
    EXPECT_EQ(outbox.Parameters("social", "kvro_session1")["LoginAfterFirstSupercharge"], 0);

    EXPECT_THAT(outbox.Names("engine"), ElementsAre("kvro_session1", "kvro_session2", "kvro_session3", "kvro_session4",
                                                    "kvro_session5", "kvro_session_hero_roster"));
    // The session's 44 parameters go out as four parts of ten and one of four. The roster has 9
    // and fits in one event, so its name has no number.
    EXPECT_THAT(outbox.Sizes("engine", "kvro_session"), ElementsAre(10, 10, 10, 10, 4, 9));
    // This service uses the name with "Logins" and gets -1, while the social service above uses
    // "Login" and gets 0. The two are separate values, not one value under two names.
    EXPECT_EQ(outbox.Parameters("engine", "kvro_session1")["LoginsAfterFirstSupercharge"], -1);

    // Searches the raw files, not the parsed parameters, so that a credential in an event's name
    // or in another field would be found too.
    std::string everything;
    for (const char* service : {"attribution", "engagement", "social", "engine"})
        everything += ReadFile(platform::Folders::InHome("outbox") / (std::string(service) + ".jsonl")).value();
    for (const std::string& secret :
         {OS::self->GetDeviceId(), GameValues::self->Username(), GameValues::self->m_APIToken}) {
        // Without a value to look for, the search below would say nothing about a leak.
        ASSERT_FALSE(secret.empty());
        EXPECT_FALSE(Contains(everything, secret)) << secret;
    }
}

TEST_F(Analytics, HeroesAndItemsAreCountedAndCut)
{
    Json heroes = Json::array();
    // Twelve heroes, of which the five on the team are listed first.
    for (const int id : {1, 9, 19, 11, 14, 15, 16, 17, 12, 13, 34, 35})
        heroes.push_back({{"id", id}, {"star_level", 1}, {"current_level", 1}, {"highest_level", 1}, {"tier_id", 1}});
    // The doubled braces are literal braces for Format; only {0} is replaced, by the list of
    // heroes.
    Restart(LoginWith(
        Format(R"({{"heroes": {{"data": {0}}}, "teams": {{"data": {{"current": 0, "teams": [[1, 9, 19, 11, 14]]}}}},
                                 "fragments": {{"1": 10, "2": 1, "3": 1}}}})",
               heroes.dump())));
    for (int i = 0; i < 4; ++i)
        SessionMetrics().IncrementItemTierConstructionCount(1);
    MetricsManager::self->SendEvents();
    const Outbox outbox = Outbox::Read();

    const Json& roster = outbox.Parameters("engagement", "kvro_session_hero_roster");
    // Twelve heroes less the five active ones leave seven unlocked keys. The missing numbers 0, 1,
    // 2, 5 and 8 are the places of the team, so the unlocked list is not in the order of the login
    // above, where the team has places 0 to 4.
    EXPECT_THAT(
        Outbox::Keys(roster),
        ElementsAreArray(Joined(kHeader, {"ActiveHero0", "ActiveHero1", "ActiveHero2", "ActiveHero3", "ActiveHero4",
                                          "UnlockedHero3", "UnlockedHero4", "UnlockedHero6", "UnlockedHero7",
                                          "UnlockedHero9", "UnlockedHero10", "UnlockedHero11"})))
        << "numbered by the place in the unlocked list, where the team's heroes leave gaps";
    // The number in the key is the place in the team counted from 0, and the value is the hero's
    // id: the third of 1, 9, 19, 11, 14.
    EXPECT_EQ(roster["ActiveHero2"], 19);
    // The engine's service takes ten at most, and only the first part has the header.
    EXPECT_THAT(outbox.Names("engine"), testing::Contains("kvro_session_hero_roster1"));
    // The roster has 16 parameters. The first part takes the header's four, the five active heroes
    // and UnlockedHero3, which makes ten, and the other six go into this last part, whose name has
    // no number.
    EXPECT_THAT(Outbox::Keys(outbox.Parameters("engine", "kvro_session_hero_roster")),
                ElementsAre("UnlockedHero4", "UnlockedHero6", "UnlockedHero7", "UnlockedHero9", "UnlockedHero10",
                            "UnlockedHero11"));

    const Json& items = outbox.Parameters("engagement", "kvro_session_items_equipped");
    // The four constructions counted above. The 12 fragments held play no part in this number or
    // in the next.
    EXPECT_EQ(items["Used Tier1 Fragments"], 4);
    // Three items of rarity 1, each made of 3 fragments, less the 4 built.
    EXPECT_EQ(items["Unused Tier 1 Fragments"], 5);
    // An empty gearset is reported with 0, not left out.
    EXPECT_EQ(items["HeroesInGearset8"], 0);
    EXPECT_TRUE(items.contains("GearsetsCompleted"));
}

TEST_F(Analytics, APurchaseKeepsThePriceAsWrittenAndNamesSaleAndRecipients)
{
    SQL::StoreSales sale;
    sale.Id = 42;
    // The designators have to follow the order in which the struct declares its fields. The price
    // is parsed from text so that its last zero is kept.
    GameSave::PendingTransaction purchase{.mStore = "fake",
                                          .mReceipt = "payload",
                                          .mProductID = "gems.1",
                                          .mCurrencyCode = "EUR",
                                          .mLocalPrice = *Decimal::Parse("1.50"),
                                          .mGiftIDs = {7, 8},
                                          .mSalesEvent = std::make_shared<Quorvane::Sales::SalesEvent>(sale),
                                          .mRulesetId = 3,
                                          .mItemTypeId = 2,
                                          .mItemId = 9};
    MetricsManager::self->SendPurchaseEvent(purchase);
    // The second purchase has neither sale nor gifts but keeps its ruleset id of 3. Its parameters
    // are expected without salesEventRuleset, so the ruleset is sent only along with a sale.
    purchase.mSalesEvent = nullptr;
    purchase.mGiftIDs.clear();
    MetricsManager::self->SendPurchaseEvent(purchase);
    const Outbox outbox = Outbox::Read();

    // The first purchase, with sale and gifts. Numbers are expected as text here, and each
    // recipient gets a key of its own, numbered from 1.
    const Json& attribution = outbox.events.at("attribution").at(0);
    EXPECT_EQ(attribution["event"], "af_revenue");
    EXPECT_EQ(attribution["parameters"],
              Json::parse(R"({"af_revenue": "1.50", "af_currency": "EUR", "af_customer_user_id": "1",
                              "af_param_1": "2", "af_param_2": "9", "af_param_3": "fake", "af_param_4": "gems.1",
                              "af_receipt_id": "payload", "salesEvent": "42", "salesEventRuleset": "3",
                              "giftId1": "7", "giftId2": "8"})"));
    // What the other three services get for the purchase without a sale.
    const Json attributes = Json::parse(R"({"storeId": "fake", "storeProductId": "gems.1", "itemTypeId": "2",
        "itemId": "9", "currency": "EUR", "amount": "1.50", "receipt": "payload"})");
    for (const char* service : {"engagement", "social", "engine"}) {
        // An ASSERT, because the lines below index the second event and would read past the end if
        // it were absent.
        ASSERT_EQ(outbox.events.at(service).size(), 2U) << service;
        EXPECT_EQ(outbox.events.at(service)[1]["parameters"], attributes) << service;
        EXPECT_EQ(outbox.events.at(service)[0]["parameters"]["giftId2"], "8") << service;
        // The price is a number beside the parameters, so it loses the zero that "amount" keeps as
        // text: 1.5 against "1.50".
        EXPECT_EQ(outbox.events.at(service)[0]["price"].dump(), "1.5") << service;
    }
    // The engine's event is named after the product and repeats the item and the receipt outside
    // the parameters.
    const Json& engine = outbox.events.at("engine")[1];
    EXPECT_EQ(engine["event"], "gems.1");
    EXPECT_EQ(engine["itemId"], "9");
    EXPECT_EQ(engine["itemType"], "2");
    EXPECT_EQ(engine["transactionId"], "payload");
    EXPECT_FALSE(engine.contains("level"));
}
