/*
 * Follows a new player through the tutorial as the login reply shows it, from the first module to
 * the hero given at the end. The tests send progress, a birth date or a name, then log in again to
 * see which modules remain and what the account shows. The helpers hold no progress of their own:
 * each asks the backend afresh, so a result reflects the requests sent before it.
 */
#include "tests/backend/BackendRules.h"

namespace backend {
namespace {

class TutorialRules : public BackendRules {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag already stands when the
    // setup runs.
    TutorialRules() { newPlayer = true; }

    std::vector<int> Listed()
    {
        std::vector<int> modules;
        const Json login = Login();
        for (const Json& item : login.at("tutorial").at("data"))
            modules.push_back(item.at("module_id").get<int>());
        return modules;
    }

    // Gives -1 when the module is no longer listed, so look a trigger up before reporting it.
    int TriggerOf(int moduleId)
    {
        const Json login = Login();
        for (const Json& item : login.at("tutorial").at("data")) {
            if (item.at("module_id") == moduleId)
                return item.at("trigger_id").get<int>();
        }
        return -1;
    }

    void Report(int trigger) { Accepts("update-tutorial-status", {{"completed[]", std::to_string(trigger)}}); }
};

TEST_F(TutorialRules, ANewPlayerPlaysEveryModuleOnceInOrderAndTheLastReportEndsIt)
{
    EXPECT_THAT(Listed(), testing::ElementsAre(17, 16, 18, 1, 19, 3, 4, 5, 6, 7, 8, 9, 22, 24, 23));
    const Json first = Login();
    EXPECT_EQ(first.at("username"), "");
    EXPECT_EQ(first.at("coppa"), 1);
    EXPECT_EQ(TriggerOf(16), 523);
    EXPECT_EQ(TriggerOf(1), 526);

    // The team goes back to the first one until the tutorial is over, whatever the modules stored; the sixth id is
    // the hero that joins at the end, still locked.
    Edit([](Account& account) { account.teams[0] = {1, 9, 19, 14, 11}; });
    // The stored team ends in 14, 11 and the first team in 11, 14. That order tells which of the
    // two login sent.
    EXPECT_EQ(json::Dump(Login().at("teams")), R"({"data":{"current":0,"teams":[[1,9,19,11,14,16]]}})");
    EXPECT_FALSE(Stored().heroes.contains(16));

    const int door = TriggerOf(17);
    Report(door);
    // Reporting a finished module again is accepted and changes nothing: the list has moved on by
    // one module, not two.
    Report(door);
    EXPECT_EQ(Listed().front(), 16);
    Refuses(ApiError::Invalid, "update-tutorial-status", {{"completed[]", "9999"}});

    // Trigger 0 closes the whole tutorial, even with most modules still unplayed.
    Report(0);
    EXPECT_TRUE(Login().at("tutorial").at("data").empty());
    EXPECT_EQ(json::Dump(Login().at("teams")), R"({"data":{"current":0,"teams":[[1,9,19,14,11]]}})");
    // The hero joins once, at the base star level, and is not the gold chest's of the lessons.
    ASSERT_TRUE(Stored().heroes.contains(16));
    EXPECT_EQ(Stored().heroes.at(16).stars, 2);
    // Four stars serve as a marker: a second grant would put the hero back to two.
    Edit([](Account& account) { account.heroes.at(16).stars = 4; });
    Report(0);
    EXPECT_EQ(Stored().heroes.at(16).stars, 4);
}

TEST_F(TutorialRules, TheEndsReportGivesNoHeroToAPlayerPastTheTutorial)
{
    Edit(PastTheTutorial);
    Report(0);
    EXPECT_FALSE(Stored().heroes.contains(16));
}

TEST_F(TutorialRules, AnAgeIsGivenOnceAndOnlyAPlayerOfAgeNamesHimselfFreely)
{
    Refuses(ApiError::NotAvailable, "set-name", {{"username", "Pim"}});
    Refuses(ApiError::Invalid, "set-date", {{"birthdate", "2000-13-40"}});
    Accepts("set-date", {{"birthdate", "2000-03-05"}});
    // The first date stands, and login now gives coppa as 0 instead of 1. Module 16 has also left
    // the list, so 18 moves up to second place.
    Refuses(static_cast<ApiError>(114), "set-date", {{"birthdate", "2001-03-05"}});
    EXPECT_EQ(Login().at("coppa"), 0);
    EXPECT_EQ(Listed().at(1), 18);

    Refuses(static_cast<ApiError>(87), "set-name", {{"username", ""}});
    Refuses(static_cast<ApiError>(87), "set-name", {{"username", "AVeryVeryLongHeroName"}});
    Refuses(static_cast<ApiError>(86), "set-name", {{"username", "Shithead"}});
    Accepts("set-name", {{"username", "Pim"}});
    // A name can be set once; setting it also removes module 1.
    Refuses(ApiError::LimitReached, "set-name", {{"username", "Pam"}});
    EXPECT_EQ(Login().at("username"), "Pim");
    EXPECT_THAT(Listed(), testing::Not(testing::Contains(1)));
}

TEST_F(TutorialRules, AYoungPlayersNameIsMadeOfTheTwoWordsPicked)
{
    // The pairs lie just outside the word lists: prefix 0, prefix 107 and suffix 102 are refused,
    // while 106 with 101 is accepted below. No birth date was given, so coppa stays 1.
    for (const auto& [prefix, suffix] : {std::pair{"0", "1"}, {"107", "1"}, {"1", "102"}})
        Refuses(ApiError::Invalid, "set-name-coppa", {{"prefix_id", prefix}, {"suffix_id", suffix}});
    const Json reply = Accepts("set-name-coppa", {{"prefix_id", "106"}, {"suffix_id", "101"}});
    EXPECT_EQ(reply.at("i"), Stored().id);
    EXPECT_EQ(Login().at("username"), "YouthfulWrestler");
    EXPECT_EQ(Login().at("coppa"), 1);
}

} // namespace
} // namespace backend
