/*
 * Shows toasts and error popups as queued operations. Execute and Update share one show method in
 * each class, and mIsDone keeps it from showing twice. A toast goes up on the first call, whatever
 * else is queued, and only its duration depends on the queue. An error popup instead tries again
 * on each Update until the queue of its type is empty.
 */
#include "ui/PopupOperations.h"

#include "content/Locale.h"
#include "engine/widgets/Graphic.h"
#include "ui/UIMan.h"

namespace {

constexpr float kToastIgnoreSeconds = 0.3f;
constexpr float kToastSeconds = 4;
constexpr float kBurstToastSeconds = 1.5f;

std::string ApiErrorText(const std::vector<std::int64_t>& ids)
{
    // The ids 3 and 7 look up API_ERROR_3 and API_ERROR_7, each text followed by a line break. No
    // ids give an empty text.
    std::string text;
    for (const std::int64_t id : ids)
        text += Locale::self->GetStringByTag(Format("API_ERROR_{0}", id)) + '\n';
    return text;
}

} // namespace

void LetTouchesThrough(UIPopup& toast)
{
    for (const Ref<Graphic>& graphic : toast.PopupObj()->GetAllInChildren<Graphic>(true))
        graphic->SetRaycastTarget(false);
}

float ToastSeconds(float asked)
{
    // Whether others are still to be seen is read off the queue itself: a toast tapped away early, or one that asked to
    // stay long, must not make a burst of those that come after it.
    const bool othersAhead = UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Notification);
    // With others queued, 4 seconds become 1.5, but a request for 1 second stays 1.
    return othersAhead ? std::min(asked, kBurstToastSeconds) : asked;
}

void ToastOperation::Execute()
{
    ShowToast();
}

void ToastOperation::Update(float /*deltaTime*/)
{
    ShowToast();
}

std::string ToastOperation::Text() const
{
    return Locale::self->GetStringFromList(mLocaleID, mArgs);
}

void ToastOperation::ShowToast()
{
    // exchange sets the flag and returns its old value, so the first call goes on and later ones
    // stop here.
    if (std::exchange(mIsDone, true))
        return;

    // Must come before Load: once queued, this toast would count as one of the others and cut its
    // own time short.
    const float seconds = ToastSeconds(kToastSeconds);
    const Ref<UIPopup> toast =
        UIPopup::Load("Achievement", UIPopup::kPopupType::Notification, UIPopup::kScreenSide::Top);
    // With two or more arguments the second alone decides the image, and mSprite is not consulted
    // even if nothing loads.
    if (const SpritePtr image = mArgs.size() > 1 ? Resources::TryLoad<Sprite>(mArgs[1].ToString()) : mSprite)
        toast->SetSprite(image, "Image");
    // A text given outright wins; otherwise the virtual Text supplies it, so a subclass can
    // override it.
    toast->SetText(mText ? *mText : Text(), "Text");
    toast->SetIgnoreTime(kToastIgnoreSeconds);
    LetTouchesThrough(*toast);
    toast->SetAutoCloseTime(seconds);
}

ErrorPopupOperation::ErrorPopupOperation(std::string templateName, LocaleIds::kStrings id, Type type, Side screenSide)
    : ErrorPopupOperation(std::move(templateName), Locale::self->GetString(id), type, screenSide)
{
}

ErrorPopupOperation::ErrorPopupOperation(const std::vector<std::int64_t>& apiErrorIds, Type type, Side screenSide)
    : ErrorPopupOperation("Error", ApiErrorText(apiErrorIds), type, screenSide)
{
}

ErrorPopupOperation::ErrorPopupOperation(std::string templateName, std::string text, Type type, Side screenSide)
    : mTemplateName(std::move(templateName)), mText(std::move(text)), mType(type), mScreenSide(screenSide)
{
}

void ErrorPopupOperation::Execute()
{
    TryShow();
}

void ErrorPopupOperation::Update(float /*deltaTime*/)
{
    TryShow();
}

void ErrorPopupOperation::TryShow()
{
    if (mIsDone || UIMan::self->PopupTypeShowing(mType))
        return;
    // Set before loading, so a template that fails to load is not tried again every frame.
    mIsDone = true;
    if (const Ref<UIPopup> popup = UIPopup::Load(mTemplateName, mType, mScreenSide))
        popup->SetText(mText, "Text");
}
