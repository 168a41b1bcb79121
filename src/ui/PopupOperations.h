#pragma once

#include "app/Operation.h"
#include "content/LocaleIds.h"
#include "ui/UIPopup.h"

/// Lets touches through a toast to what lies under it, so that a toast never keeps the player from a button.
void LetTouchesThrough(UIPopup& toast);
/// How long a toast stays: as long as asked, or a moment while others are still queued to be seen, so that a burst of
/// them passes quickly. Asked before the toast itself is queued.
float ToastSeconds(float asked);

/// Queues a toast: it slides in from the top, and goes after four seconds, or sooner in a burst. Touches pass through
/// it.
class ToastOperation : public Operation {
public:
    /// For subclasses that supply Text.
    ToastOperation() = default;
    /// The arguments fill the text; a second one is also the resource path of the toast's image.
    ToastOperation(LocaleIds::kStrings id, std::vector<FormatArg> args) : mLocaleID(id), mArgs(std::move(args)) {}
    ToastOperation(std::string str, SpritePtr spr) : mSprite(std::move(spr)), mText(std::move(str)) {}

    void Execute() override;
    void Update(float deltaTime) override;
    virtual std::string Text() const;

protected:
    LocaleIds::kStrings mLocaleID = LocaleIds::kStrings::None;
    std::vector<FormatArg> mArgs;
    SpritePtr mSprite;
    std::optional<std::string> mText;

private:
    void ShowToast();
};

/// Shows an error popup as soon as no other popup of its type is queued, so that errors never pile up.
class ErrorPopupOperation : public Operation {
public:
    using Type = UIPopup::kPopupType;
    using Side = UIPopup::kScreenSide;

    ErrorPopupOperation(std::string templateName, LocaleIds::kStrings id, Type type = Type::Error,
                        Side screenSide = Side::None);
    ErrorPopupOperation(std::string templateName, std::string text, Type type = Type::Error,
                        Side screenSide = Side::None);
    /// The template "Error", with one line for each of the web API's error ids.
    explicit ErrorPopupOperation(const std::vector<std::int64_t>& apiErrorIds, Type type = Type::Error,
                                 Side screenSide = Side::None);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    void TryShow();

    std::string mTemplateName;
    std::string mText;
    Type mType;
    Side mScreenSide;
};
