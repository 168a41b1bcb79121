#pragma once

#include "app/State.h"

#include <string>

namespace engine {
class Button;
class Canvas;
} // namespace engine

/// Hands the animation events of the object it sits on to the tutorial state it points at.
class TutorialStateForwarder : public Component {
public:
    void SetState(Quorvane::States::IState* state) { mCurrentState = state; }
    Quorvane::States::IState* CurrentState() const { return mCurrentState.Get(); }
    void OnAnimationEventString(const std::string& strEvent);

    void Bind(Fields& f) override;

private:
    Ref<Quorvane::States::IState> mCurrentState;
};

/// On the overlay's speech dialog: its continue button, its caret and the canvas that lifts it above highlights.
class TutorialPanelDialogMB : public TutorialStateForwarder {
public:
    static inline Ref<TutorialPanelDialogMB> self;

    const Ref<Button>& BtnOK() const { return m_BtnOK; }
    const Ref<Node>& Caret() const { return m_ObjCaret; }
    void SetSortOrder(int sortOrder);

    Ref<Button> m_BtnOK;
    Ref<Node> m_ObjCaret;
    Ref<Canvas> m_Canvas;

    void Bind(Fields& f) override;

protected:
    void OnEnable() override { self = this; }
};

/// On the overlay's cinematic bars.
class TutorialCinematicBarsMB : public TutorialStateForwarder {
public:
    static inline Ref<TutorialCinematicBarsMB> self;

protected:
    void OnEnable() override { self = this; }
};

/// Raises the animation events of the object it sits on to everyone who listens.
class TutorialEventRelay : public Component {
public:
    void Bind(Fields& f) override;

protected:
    virtual Event<const std::string&>& Relayed() = 0;
};

class TutorialPanelBlackFadeMB : public TutorialEventRelay {
public:
    static inline Ref<TutorialPanelBlackFadeMB> self;
    Event<const std::string&> BlackFadeEvent;

protected:
    void OnEnable() override { self = this; }
    Event<const std::string&>& Relayed() override { return BlackFadeEvent; }
};

class TutorialPanelWhiteFadeMB : public TutorialEventRelay {
public:
    static inline Ref<TutorialPanelWhiteFadeMB> self;
    Event<const std::string&> WhiteFadeEvent;

protected:
    void OnEnable() override { self = this; }
    Event<const std::string&>& Relayed() override { return WhiteFadeEvent; }
};

class TutorialPanelUIBlockerMB : public TutorialEventRelay {
public:
    static inline Ref<TutorialPanelUIBlockerMB> self;
    Event<const std::string&> UIBlockerEvent;

protected:
    void OnEnable() override { self = this; }
    Event<const std::string&>& Relayed() override { return UIBlockerEvent; }
};

/// On the age box: its fade-out closes it.
class AgeCheckMB : public Component {
public:
    void OnAgeDialogFadeOut_Completed();

    void Bind(Fields& f) override;
};
