#include "screens/battle/GamePanel.h"

#include "engine/widgets/TextField.h"
#include "guided/tutorial/TutorialManager.h"
#include "platform/Preferences.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/EventPopup.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

using namespace Screens;

namespace {

constexpr const char* kSalesSuppressedKey = "DoNotShowSalesPopupDate";

void OpenSalesPopup()
{
    if (const Ref<Node> obj = Gfx::Load("UI/Sales/SalesPopup"))
        SalesManager::self->SetSalesPopup(UIPopup::Create(obj, UIPopup::kPopupType::Menu)->shared_from_this());
}

void OpenOccasionPopup(int occasionId)
{
    const OccasionMetaData* record = OccasionsManager::self->GetMetaDataByOccasionId(occasionId);
    if (!record || !record->m_GamePanelPopup)
        return;

    const auto popup =
        UIPopup::Create(record->m_GamePanelPopup->Clone(UIMan::self->CanvasT()), UIPopup::kPopupType::Menu);
    const UIElement close = UIElement(popup->PopupObj()).Optional("Dialog/Background/Header/HLG/HLG/CloseButton");
    close.OnClick(Guard(popup.Get(), &UIPopup::Destruct));
}

/// The running occasion whose record names a popup, the first of them in the design's order, which lists the later
/// occasions first; the active occasion when none does.
int RunningEventOccasion()
{
    for (const SQL::Occasions& occasion : OccasionsManager::self->GetActiveOccasions()) {
        const OccasionMetaData* record = OccasionsManager::self->GetMetaDataByOccasionId(occasion.Id);
        if (record && record->m_GamePanelPopup)
            return occasion.Id;
    }
    return OccasionsManager::ACTIVE_OCCASION;
}

} // namespace

void GamePanel::_UpdateSales()
{
    const std::size_t offers = SalesManager::self->OfferedSaleCount();
    mSaleNotif.Show(offers > 0);
    if (offers == 0)
        return;

    if (!mHasShownSalePopup)
        _OfferSalesPopup();
    mSaleNotif.OnClick(OpenSalesPopup);
    mSaleNotif["Image/Text"].SetText(std::to_string(offers));
}

void GamePanel::_OfferSalesPopup()
{
    // The offer waits, and is tried again each frame, while the player fills in a form such as the club's founding.
    if (engine::TextField::AnyBeingFilled())
        return;
    const std::string suppressedOn = platform::Preferences::GetString(kSalesSuppressedKey);
    if (!suppressedOn.empty()) {
        // A date that cannot be read suppresses nothing.
        if (DateTime::ParseDate(suppressedOn).value_or(DateTime()) >= Time::LocalNow().Date())
            return;
        platform::Preferences::SetString(kSalesSuppressedKey, "");
    }

    mHasShownSalePopup = true;
    if (!SalesManager::self->GetSalesPopup())
        OpenSalesPopup();
}

void GamePanel::_UpdateEventButton()
{
    OccasionsManager& occasions = *OccasionsManager::self;
    if (!mFightingBoss)
        occasions.RefreshActiveOccasions();

    const int occasion = RunningEventOccasion();
    // A boss fight hides the button, so its dates need no reading then.
    const auto timeLeft = mFightingBoss || !mShowEvents ? std::nullopt : occasions.GetTimeLeftById(occasion);
    if (!timeLeft) {
        mEventBut.Hide();
        mIsEventRunning = false;
        return;
    }
    // One occasion follows another at once, and the button then opens the new one's popup.
    if (std::exchange(mEventButtonOccasion, occasion) == occasion && std::exchange(mIsEventRunning, true))
        return;
    mIsEventRunning = true;

    mEventBut.Show(!TutorialManager::self->IsActive());
    if (const OccasionMetaData* record = occasions.GetMetaDataByOccasionId(occasion); record && record->m_GamePanelIcon)
        mEventBut.SetSprite(record->m_GamePanelIcon);
    mEventBut.OnClick([occasion] { OpenOccasionPopup(occasion); });
    mEventBut["Image/Text"].SetText(_TimeSpanToString(*timeLeft));
}

void GamePanel::_SetupEventButton(const UIElement& button, int occasionId)
{
    mEventID = occasionId;
    button.OnClick(Guard(this, &GamePanel::_EventPopup));
}

void GamePanel::_EventPopup()
{
    ShowEventPopup(mEventID);
}
