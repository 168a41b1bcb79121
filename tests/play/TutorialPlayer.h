#pragma once

#include "engine/input/Input.h"
#include "guided/tutorial/TutorialManager.h"
#include "tools/script/Driver.h"

#include <string>

/// Plays the tutorial by real touches from wherever it stands, as a new player who reads every line and does what the
/// hand points at: the touch that the screen asks for, else a few taps on the enemy.
class TutorialPlayer {
public:
    static constexpr Vec2 kOnEnemy{360, 500};
    /// Reward popups close on a touch anywhere.
    static constexpr Vec2 kAnywhere{360, 1130};
    static constexpr int kLongestEntry = 20;

    explicit TutorialPlayer(tools::Driver& game, std::string age = "25") : mGame(game), mAge(std::move(age)) {}

    /// Once the tutorial has begun, until its overlay is gone.
    bool IsDone()
    {
        mHasBegun = mHasBegun || TutorialManager::self->IsActive();
        return mHasBegun && !TutorialManager::self->IsActive() && !mGame.IsShown("TutorialPanel");
    }

    /// The error popups closed so far.
    int ErrorsSeen() const { return mErrorsSeen; }

    void TakeTurn()
    {
        try {
            if (!TryTheAskedTouch())
                mGame.Taps(3, kOnEnemy);
        } catch (const tools::StepFailed&) {
            // Something lies over what was asked, a reward popup mostly: it goes at a touch.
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
        if (Shown("Error")) {
            ++mErrorsSeen;
            return mGame.Tap("Error/OK"), true;
        }
        if (Shown("ChestImage"))
            return mGame.Tap("ChestImage"), true;
        if (Shown("Dialog/imgBackground/Caret"))
            return mGame.Tap("Dialog/BtnOK"), true;
        if (Shown("AgeCheck/imgBackground/InputField"))
            return Enter("AgeCheck/imgBackground", mAge), true;
        if (Shown("EnterUsername/imgBackground/InputField"))
            return Enter("EnterUsername/imgBackground", "Pim"), true;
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

    void Enter(const std::string& box, const std::string& text)
    {
        mGame.Tap(box + "/InputField");
        // What a refused try left in the field goes first.
        for (int stroke = 0; stroke < kLongestEntry; ++stroke)
            Input::PressKey(Key::Backspace);
        mGame.Type(text);
        mGame.Tap(box + "/btnOK");
    }

    tools::Driver& mGame;
    std::string mAge;
    bool mHasBegun = false;
    int mErrorsSeen = 0;
};
