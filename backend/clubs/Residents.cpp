/*
 * Simulates the club life of the backend's residents by rolling dice for each of them at every
 * step. Seed fills the clubs from a fixed table when no resident exists; from then on Step moves
 * residents on- and offline, lets them talk and earn points, and has owners answer applications.
 * Residents works on the realm without locking, so its caller holds the realm's lock. ResidentLife
 * is that caller: it takes the lock and steps either from its own thread or through StepWhenDue.
 */
#include "backend/clubs/Residents.h"

#include "backend/Realm.h"
#include "backend/clubs/Chat.h"
#include "engine/core/Format.h"
#include "engine/core/Time.h"

#include <array>
#include <chrono>

namespace backend {
namespace {

// Both the thread and StepWhenDue pace themselves by this, and the chances below count in steps,
// so a longer step slows all of the residents' habits.
constexpr auto kStep = std::chrono::seconds(2);

// A row of the seed table. Only Seed reads it, so a change here does not reach a backend that
// already has residents.
struct Home {
    const char* name;
    const char* motd;
    JoinMode joinMode;
    int languageId;
    int playtime;
    std::int64_t vipPoints;
    std::vector<const char*> members; ///< The owner first, then an officer.
};

const std::array kHomes{
    Home{"Lantern Keepers",
         "Boss at eight, bring tickets!",
         JoinMode::Open,
         1,
         18,
         20000,
         {"Brindlewick", "Tamsin", "Oakley", "Juniper", "Corvo", "Pip", "Marlowe"}},
    Home{"Les Chardons",
         "Bienvenue ! Boss tous les soirs.",
         JoinMode::Open,
         2,
         19,
         5000,
         {"Aurèle", "Capucine", "Gaspard", "Mireille", "Ysé"}},
    Home{"Mossy Stones",
         "Check in every day for the ladder.",
         JoinMode::ByApplication,
         1,
         10,
         40000,
         {"Hollis", "Wren", "Fennick", "Sorrel", "Quill", "Bramble"}},
    Home{"Iron Quills", "Full for now, sorry!", JoinMode::Closed, 1, 21, 64000, {"Vesper", "Thorne", "Ashby", "Lark"}},
};

constexpr std::array kLines{
    "Who is up for the boss tonight?",
    "Just pulled a new hero!",
    "Good morning, club!",
    "That boss hits hard today.",
    "Anyone need tickets?",
    "Prestiged again, round 300 here I come.",
    "Nice work everyone, we climbed the ladder.",
    "Back in a bit.",
    "Remember to check in for the club points.",
    "Who has the best team for the Hollow King?",
};
constexpr std::array kFrenchLines{
    "Qui vient pour le boss ce soir ?",      "Bonjour le club !",
    "Je viens de gagner un nouveau héros !", "Ce boss frappe fort aujourd'hui.",
    "Bravo à tous, on monte au classement.",
};

// Chances per step of two seconds: a resident stays online for some minutes at a time, and speaks every few.
constexpr int kComeOnlineIn = 200;
// With 150 steps of two seconds, a stay online lasts five minutes on average, and an absence of
// 200 steps nearly seven. So about 150 / 350, or 43 percent, of the residents are online at a
// time.
constexpr int kGoOfflineIn = 150;
// Rolled per online resident: one speaks about every 800 seconds, so a club with four online hears
// a line roughly every 200 seconds.
constexpr int kSpeakIn = 400;
constexpr int kEarnIn = 90;

} // namespace

Residents::Residents(Realm& realm) : mRealm(realm)
{
    // A single resident is enough to skip the seeding, so seeded clubs that have since closed do
    // not come back at the next start.
    if (mRealm.clubs.Residents().empty())
        Seed();
    // Some are about whenever the backend starts, so that a club never looks deserted.
    for (const std::uint32_t id : mRealm.clubs.Residents()) {
        // Simulated presence is kept in memory only, so it is rolled anew each time.
        if (mRealm.Roll(1, 2) == 1)
            mRealm.clubs.SetSimulatedOnline(id, true);
    }
}

void Residents::Seed()
{
    const std::int64_t now = engine::Time::UtcNow().UnixSeconds();
    for (const Home& home : kHomes) {
        Club club;
        club.name = home.name;
        club.joinMode = static_cast<int>(home.joinMode);
        club.languageId = home.languageId;
        club.playtime = home.playtime;
        club.vipPoints = home.vipPoints;
        club.motd = home.motd;
        // Zero means that the club is not created yet: the first name creates it and becomes its
        // owner, and the later ones join it.
        int clubId = 0;
        for (const char* name : home.members) {
            // The id stays unset here because AddResident hands it out. The last check-in falls
            // between a minute and three days ago.
            const std::uint32_t id = mRealm.clubs.AddResident({.username = name,
                                                               .iconId = mRealm.Roll(1, 8),
                                                               .vipPoints = mRealm.Roll(0, 4000),
                                                               .lastCheckin = now - mRealm.Roll(60, 3 * 24 * 3600)});
            // The member count picks the rank. In the first home, Tamsin joins while Brindlewick
            // is the only member and becomes an officer; Oakley finds two members and joins as a
            // plain one.
            if (clubId == 0)
                clubId = mRealm.clubs.CreateForResident(club, id);
            else
                mRealm.clubs.JoinResident(
                    clubId, id, mRealm.clubs.Members(clubId).size() == 1 ? ClubRank::Officer : ClubRank::Member);
        }
    }
}

void Residents::LetApplicantsIn(int clubId)
{
    const std::optional<Club> club = mRealm.clubs.Find(clubId);
    for (const std::uint32_t id : mRealm.clubs.Applicants(clubId)) {
        // Dropped before the checks, so an applicant who cannot be let in does not stay in the
        // queue for the next step.
        mRealm.clubs.DropApplication(clubId, id);
        std::optional<Account> applicant = mRealm.accounts.Find(id);
        // Members are counted again for each applicant, since every join takes a place: with one
        // place left and two applicants, the second finds the club full. An applicant may also
        // have joined another club since applying.
        if (!club || !applicant || mRealm.clubs.MembershipOf(id) ||
            static_cast<int>(mRealm.clubs.Members(clubId).size()) >= club->Capacity())
            continue;
        mRealm.clubs.Join(clubId, *applicant, ClubRank::Member);
        mRealm.accounts.Save(*applicant);
    }
}

void Residents::Speak(int clubId, std::uint32_t id)
{
    // The club must exist, as the result is used unchecked; Step passes the id from the speaker's
    // current membership.
    const bool french = mRealm.clubs.Find(clubId)->languageId == 2;
    ClubChat::Post(mRealm, id,
                   french ? mRealm.Pick(std::vector<std::string>(kFrenchLines.begin(), kFrenchLines.end()))
                          : mRealm.Pick(std::vector<std::string>(kLines.begin(), kLines.end())));
}

void Residents::Step(engine::DateTime now)
{
    for (const std::uint32_t id : mRealm.clubs.Residents()) {
        // Residents outside any club do nothing at all, not even come online.
        const std::optional<Membership> membership = mRealm.clubs.MembershipOf(id);
        if (!membership)
            continue;
        // Comes before the online check, so applications are answered while the owner is offline
        // too.
        if (membership->rank == ClubRank::Owner)
            LetApplicantsIn(membership->clubId);

        // Holds the state before the roll below. A resident who leaves in this step may still
        // speak or earn in it, while one who arrives starts with the next step.
        const bool online = mRealm.clubs.IsOnline(id);
        if (mRealm.Roll(1, online ? kGoOfflineIn : kComeOnlineIn) == 1) {
            mRealm.clubs.SetSimulatedOnline(id, !online);
            mRealm.clubs.CheckIn(id, now.UnixSeconds());
        }
        if (!online)
            continue;
        if (mRealm.Roll(1, kSpeakIn) == 1)
            Speak(membership->clubId, id);
        if (mRealm.Roll(1, kEarnIn) == 1)
            mRealm.clubs.AddPoints(membership->clubId, {{id, mRealm.Roll(1, 5)}}, mRealm.Roll(10, 50));
    }
}

ResidentLife::ResidentLife(Realm& realm, Pace pace) : mRealm(realm), mLastStep(engine::Time::UtcNow())
{
    {
        // The residents are built here rather than in the initializer list because their
        // constructor reads and seeds the clubs, which needs the lock.
        const std::scoped_lock lock(mRealm.mutex);
        mResidents.emplace(mRealm);
    }
    if (pace == Pace::OnRequest)
        return;
    mThread = std::thread([this] {
        std::unique_lock wait(mWaitLock);
        // The wait yields false when the time runs out, which means a step is due, and true once
        // stopping. The predicate also absorbs spurious wake-ups.
        while (!mWake.wait_for(wait, kStep, [this] { return mStopping; })) {
            // Taken while mWaitLock is held, so the destructor waits for a running step. Whoever
            // destroys this object must not hold the realm's lock, or the join would never return.
            const std::scoped_lock lock(mRealm.mutex);
            mResidents->Step(engine::Time::UtcNow());
        }
    });
}

void ResidentLife::StepWhenDue()
{
    const std::scoped_lock lock(mRealm.mutex);
    const engine::DateTime now = engine::Time::UtcNow();
    if (now - mLastStep < engine::TimeSpan::FromSeconds(static_cast<double>(kStep.count())))
        return;
    // Set to now rather than moved on by one step, so missed steps are not made up: after a pause
    // of ten seconds one step runs, and the next is due two seconds later.
    mLastStep = now;
    mResidents->Step(now);
}

ResidentLife::~ResidentLife()
{
    // With Pace::OnRequest no thread was started, so there is nothing to stop.
    if (!mThread.joinable())
        return;
    {
        // Under the lock the flag cannot change between the thread's check of it and its going to
        // sleep, which would lose the wake-up.
        const std::scoped_lock lock(mWaitLock);
        mStopping = true;
    }
    mWake.notify_all();
    mThread.join();
}

} // namespace backend
