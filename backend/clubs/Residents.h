#pragma once

#include "engine/core/DateTime.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace backend {

struct Realm;

/// Players who live on the backend, so that one alone on it still finds a living club: a few clubs exist from the
/// start, and their members come online and go, check in, chat now and then, earn points and let applicants in.
/// They never hold up a real player: their clubs answer applications within a step.
class Residents {
public:
    /// Seeds the clubs when the backend has none of theirs yet.
    explicit Residents(Realm& realm);

    /// One step of their lives, at `now`. Callers hold the realm's lock.
    void Step(engine::DateTime now);

private:
    void Seed();
    void LetApplicantsIn(int clubId);
    void Speak(int clubId, std::uint32_t id);

    Realm& mRealm;
};

/// Runs the residents' lives, a step every two seconds, until destroyed.
class ResidentLife {
public:
    enum class Pace {
        /// On a thread of its own, by the wall clock, as a real backend does.
        WallClock,
        /// Only when asked, by the realm's clock, so that a test decides when they may act.
        OnRequest,
    };

    ResidentLife(Realm& realm, Pace pace);
    ~ResidentLife();
    ResidentLife(const ResidentLife&) = delete;
    ResidentLife& operator=(const ResidentLife&) = delete;

    /// Takes a step if two seconds have passed on the realm's clock since the last one. Takes the realm's lock.
    void StepWhenDue();

private:
    Realm& mRealm;
    std::optional<Residents> mResidents;
    engine::DateTime mLastStep;
    std::mutex mWaitLock;
    std::condition_variable mWake;
    bool mStopping = false;
    std::thread mThread;
};

} // namespace backend
