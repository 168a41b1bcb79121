#pragma once

#include "app/Prelude.h"

namespace engine {
class Text;
}

/// The popup of the harvest event, which only informs: its texts are fixed, its time is that of the active occasion.
class HalvardEventPopup : public Component {
public:
    static constexpr int kEvent = 7;
    static constexpr int kOccasion = 13;

    Ref<engine::Text> m_TitleText;
    Ref<engine::Text> m_CompleteChallengeText;
    Ref<engine::Text> m_TimeLeftText;
    Ref<engine::Text> m_EventAction1;
    Ref<engine::Text> m_EventAction2;

    void Localize();
    void UpdateTimeLeft();

    void Bind(Fields& f) override;

protected:
    void OnStart() override { Localize(); }
    void OnUpdate() override { UpdateTimeLeft(); }
};

/// Fills the two lines of the new year's popup from its event's texts.
class NewYearEventPopUpLocale : public Component {
public:
    int m_EventId = 0;
    Ref<engine::Text> m_Action1;
    Ref<engine::Text> m_Action2;

    void Localize();

    void Bind(Fields& f) override;

protected:
    void OnStart() override { Localize(); }
};
