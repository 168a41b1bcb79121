#pragma once

#include "engine/input/Input.h"
#include "guided/tutorial/TutorialManager.h"
#include "tools/script/Driver.h"

#include <string>
#include <vector>

/// What the player types into the age box and the name box, one try after the other; the last is tried again.
struct TutorialEntries {
    std::vector<std::string> ages{"25"};
    std::vector<std::string> names{"Pim"};
};

/// Plays the tutorial by real touches from wherever it stands, as a new player who reads every line and does what the
/// hand points at: the touch that the screen asks for, else a few taps on the enemy.
class TutorialPlayer {
public:
    static constexpr Vec2 kOnEnemy{360, 500};
    /// Reward popups close on a touch anywhere.
    static constexpr Vec2 kAnywhere{360, 1130};
    static constexpr int kLongestEntry = 20;
    static constexpr int kTapsATurn = 3;

    explicit TutorialPlayer(tools::Driver& game, TutorialEntries entries = {})
        : mGame(game), mEntries(std::move(entries))
    {
    }

    /// Once the tutorial has begun, until its overlay is gone.
    bool IsDone()
    {
        mHasBegun = mHasBegun || TutorialManager::self->IsActive();
        return mHasBegun && !TutorialManager::self->IsActive() && !mGame.IsShown("TutorialPanel");
    }

    /// The texts of the error popups closed so far.
    const std::vector<std::string>& ErrorsSeen() const { return mErrorsSeen; }

    void TakeTurn()
    {
        try {
            if (TryTheAskedTouch())
                return;
            // One by one, so that a popup that comes up in between is read, not tapped away.
            for (int tap = 0; tap < kTapsATurn && !Shown("Error"); ++tap)
                mGame.Tap(kOnEnemy);
        } catch (const tools::StepFailed&) {
            // Something came over what was asked, a popup mostly: it goes at a touch.
            if (Shown("Error"))
                return CloseTheError();
            mGame.Tap(kAnywhere);
        }
    }

    /// Plays until the tutorial is over; fails the test when it takes longer.
    void PlayToTheEnd(double seconds = 1200)
    {
        const double start = Time::Now();
        while (!IsDone() && Time::Now() - start < seconds)
            TakeTurn();
        if (!IsDone())
            throw tools::StepFailed("the tutorial has not ended");
    }

private:
    bool TryTheAskedTouch()
    {
        if (Shown("Error"))
            return CloseTheError(), true;
        if (Shown("ChestImage"))
            return mGame.Tap("ChestImage"), true;
        if (Shown("Dialog/imgBackground/Caret"))
            return mGame.Tap("Dialog/BtnOK"), true;
        if (Shown("AgeCheck/imgBackground/InputField"))
            return Enter("AgeCheck/imgBackground", mEntries.ages, mAgesTried), true;
        if (Shown("EnterUsername/imgBackground/InputField"))
            return Enter("EnterUsername/imgBackground", mEntries.names, mNamesTried), true;
        if (Shown("AchievementPanel"))
            return mGame.Tap(Shown("Content/10/But") ? "Content/10/But" : "AchievementPanel/CloseBut/But"), true;
        if (Shown("Achievement"))
            return mGame.Tap("Achievement"), true;
        if (Shown("Blimp(Clone)/Body"))
            return mGame.Tap("Blimp(Clone)/Body"), true;
        if (Shown("HeroBGs/0/ButBGHandPointer"))
            return mGame.Tap("HeroBGs/0/ButBG/But"), true;
        if (Shown("HeroBGs/0/AbilityButHandPointer"))
            return mGame.Tap("HeroBGs/0/Portrait/Image"), true;
        if (Shown("Drill/cvsShurikenUI/HandPointer"))
            return mGame.Tap("Drill/Drill/Sprite"), true;
        if (Shown("HoldProgressBar(Clone)/cvsShurikenUI/HandPointer"))
            return mGame.Hold("HoldShot/Sprite", 4), true;
        if (Shown("HeroUnlock") || Shown("Victory"))
            return mGame.Run(0.5), true;
        return false;
    }

    bool Shown(std::string_view path) const { return mGame.IsShown(path); }

    void CloseTheError()
    {
        mErrorsSeen.push_back(mGame.TextOf("Error/Text"));
        mGame.Tap("Error/OK");
    }

    /// A try counts once its OK has been pressed.
    void Enter(const std::string& box, const std::vector<std::string>& tries, std::size_t& tried)
    {
        mGame.Tap(box + "/InputField");
        // What a refused try left in the field goes first.
        for (int stroke = 0; stroke < kLongestEntry; ++stroke)
            Input::PressKey(Key::Backspace);
        mGame.Type(tries.at(std::min(tried, tries.size() - 1)));
        mGame.Tap(box + "/btnOK");
        ++tried;
    }

    tools::Driver& mGame;
    TutorialEntries mEntries;
    std::size_t mAgesTried = 0;
    std::size_t mNamesTried = 0;
    bool mHasBegun = false;
    std::vector<std::string> mErrorsSeen;
};
