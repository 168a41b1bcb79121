// Changing the account's icon, which the server keeps.

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "online/WebAPI.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/AccountPanel.h"
#include "ui/Gfx.h"

using namespace Screens;

namespace {

// Gives null when an id has no picture; callers then skip the entry or leave the shown picture
// alone.
SpritePtr IconSprite(std::uint64_t id)
{
    return Gfx::TryLoad<Sprite>(Format("UI/AccountIcons/{0}", id));
}

void MarkEntry(const UIElement& list, std::uint64_t id, bool marked)
{
    // Icons without a picture get no entry in the list, so the id to mark or unmark may have none.
    list.Optional(std::to_string(id)).Optional("BGselect").Show(marked);
}

} // namespace

void AccountPanel::_OnIconBut()
{
    if (MenuPopupShowing())
        return;
    if (const auto popup = UIPopup::Load("IconChange", UIPopup::kPopupType::Menu))
        _SetupIconPopup(*popup);
}

void AccountPanel::_SetupIconPopup(UIPopup& popup)
{
    // A choice left unconfirmed last time is forgotten, so that the mark and what Yes sends agree.
    mChosenIcon = Account().IconID();
    popup.SetButtonFunc(Guard(this, &AccountPanel::_OnIconChoiceBut), true);
    popup.SetText(Tr(Str::Account_ChangeIcon), "BG/Title");
    const UIElement entryTemplate = popup.Find("BG/Scroll/Viewport/Content/0");
    const UIElement list = entryTemplate.Parent();
    for (const SQL::Icons& icon : GameValues::self->GetAccountIcons()) {
        const auto id = static_cast<std::uint64_t>(icon.Id);
        const SpritePtr sprite = IconSprite(id);
        if (!sprite)
            continue;
        const UIElement entry = entryTemplate.Copy(std::to_string(id));
        entry.Optional("Icon").SetSprite(sprite);
        // The handler keeps the list itself, as it must reach the entry marked before as well as
        // its own.
        entry.OnClick(Guard(this, [this, list, id] { _OnIcon(list, id); }));
        entry.Optional("BGselect").Show(id == Account().IconID());
    }
    // The template is a child of the same list and would otherwise stand there as one more icon.
    entryTemplate.Hide();
}

void AccountPanel::_OnIcon(const UIElement& list, std::uint64_t id)
{
    // The old mark goes before the new one is set, so pressing the chosen icon again leaves it
    // marked.
    MarkEntry(list, mChosenIcon, false);
    MarkEntry(list, id, true);
    mChosenIcon = id;
}

void AccountPanel::_OnIconChoiceBut(const std::string& name)
{
    // Yes with the account's present icon sends nothing. The id is copied into the reply handler,
    // because mChosenIcon may have moved on by the time the answer arrives, and the panel may be
    // gone.
    if (name == "YesBut" && mChosenIcon != Account().IconID()) {
        WebAPI::self->UpdateAccountIcon([icon = mChosenIcon, panel = Ref(this)](
                                            const WebRequest& request) { _OnIconChoiceWeb(request, icon, panel); },
                                        mChosenIcon);
    } else if (name == "NoBut") {
        // No drops the choice, so it cannot be taken for a pending one later.
        mChosenIcon = Account().IconID();
    }
}

void AccountPanel::_OnIconChoiceWeb(const WebRequest& request, std::uint64_t iconId, Ref<AccountPanel> panel)
{
    // A refusal is reported and leaves both the account and the picture as they were.
    if (!request.IsOK()) {
        QueueError(request.GetErrorText(Str::Account_IconChangeFailed));
        LOG_ERROR(UI, "Icon Change failed: Code {0}", request.Code());
        return;
    }
    // The icon sent is the one kept, whatever has been picked since; a closed screen is not drawn.
    Account().SetIconID(iconId);
    if (panel)
        panel->_UpdateIcon();
}

void AccountPanel::_UpdateIcon()
{
    // An icon without a picture leaves the earlier one on show.
    if (const SpritePtr sprite = IconSprite(Account().IconID()))
        mInfoRect.Optional("IconContainer/IconArea/Icon").SetSprite(sprite);
}
