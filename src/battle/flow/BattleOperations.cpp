/*
 * Runs battle steps that may have to wait for the right moment. Each operation tries its work in
 * Execute and, if another menu, a missing hero or unthrown coins stand in the way, tries again
 * from Update until it sets mIsDone. The powerup choice also stays open between frames: its rows
 * change the chosen list and the ad-won id, and only YesBut hands these to the player. The chest
 * and the prestige finish in the frame in which their condition first holds.
 */
#include "battle/flow/BattleOperations.h"

#include "app/OperationsManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/World.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/SpawnGoldOperation.h"
#include "content/Locale.h"
#include "content/SpriteManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "engine/widgets/Button.h"
#include "profile/UserData.h"
#include "store/ads/AdOperation.h"
#include "ui/UIMan.h"

namespace {

using enum LocaleIds::kStrings;

constexpr Color kAdWonTint = Color::FromBytes(142, 132, 201, 133);

// Relies on AddRow naming each clone after its powerup id: RowPath(7, "AdBut") gives
// "BG/Pups/7/AdBut".
std::string RowPath(int id, std::string_view child)
{
    return Format("BG/Pups/{0}/{1}", id, child);
}

SpritePtr PowerupIcon(int typeId)
{
    const SpritePtr icon = SpriteManager::self->GetSprite(Format("UI/Powerups/{0}", typeId));
    return icon ? icon : SpriteManager::self->GetSprite("UI/ItemIcons/icon_QQ");
}

/// Coins may still be waiting for their turn in the queue, or for a scene to land in.
bool AreCoinsUnthrown()
{
    const auto isThrow = [](const auto& operation) { return dynamic_cast<SpawnGoldOperation*>(operation.get()); };
    // A missing or still loading world counts as unthrown coins, which keeps Prestige waiting
    // through a scene change.
    return !World::self || !World::self->IsSceneLoaded() ||
           std::ranges::any_of(OperationsManager::self->PendingOperationsQueue(), isThrow);
}

} // namespace

ChoosePowerupOperation::ChoosePowerupOperation(std::vector<int> powerups,
                                               std::function<void(const std::string&)> callback,
                                               Player::kPowerupSource source)
    : mPowerups(std::move(powerups)), mCallback(std::move(callback)), mPowerupSource(source)
{
}

void ChoosePowerupOperation::Execute()
{
    ShowDialog();
}

// Until the popup has been shown, each frame retries, because ShowDialog gives way to any other
// Menu popup. After that, this only watches for the popup vanishing without a button press, which
// would otherwise leave the operation unfinished.
void ChoosePowerupOperation::Update(float /*deltaTime*/)
{
    if (!mIsShown)
        ShowDialog();
    else if (!mPopup || mPopup->IsDestructed())
        mIsDone = true; // Someone else has closed it.
}

void ChoosePowerupOperation::ShowDialog()
{
    if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
        return;
    mIsShown = true;
    mPopup = UIPopup::Load("BuffSelector", UIPopup::kPopupType::Menu);
    // The rows come later, so that their ad buttons are not routed to the handler as well.
    mPopup->SetButtonFunc(Guard(this, &ChoosePowerupOperation::PowerupPopupButs), false);
    // With no row to offer there is nothing to choose, so the popup closes again and the operation
    // ends at once.
    if (!SetupPowerupPop())
        CleanupDialog();
}

// Adds a row for each known powerup that is owned or that the account may win with an ad, and
// returns whether there was any. Ids without a design entry are skipped.
bool ChoosePowerupOperation::SetupPowerupPop()
{
    bool anyRow = false;
    for (const int id : mPowerups) {
        const auto powerup = GameValues::self->GetPowerup(id);
        const int owned = TheAccount().QtyPowerup(id);
        if (powerup && (owned > 0 || CheckAccountVIPForPowerupAd(id))) {
            AddRow(*mPopup->Find("BG/Pups/0"), *powerup, owned);
            anyRow = true;
        }
    }
    return anyRow;
}

void ChoosePowerupOperation::AddRow(Node& rowTemplate, const SQL::Powerups& powerup, int owned)
{
    const int id = powerup.Id;
    // The clone becomes a sibling of the template row, and its new name is what RowPath finds it
    // by later.
    const Ref<Node> row = rowTemplate.Clone(rowTemplate.Parent());
    row->SetName(std::to_string(id));

    const Ref<Toggle> toggle = row->Find<Toggle>("Toggle");
    if (owned > 0) {
        // Only owned rows listen to their toggle. When OnAd switches on the toggle of a row that
        // is not owned, TogglePowerup does not run, and so the ad-won powerup stays out of
        // mChosenPowerups.
        toggle->onValueChanged.Add(this, [this, id](bool) { TogglePowerup(id); });
    } else {
        toggle->SetInteractable(false);
        const Ref<Button> adButton = row->Find<Button>("AdBut");
        adButton->GetNode().SetActive(true);
        adButton->onClick.Add(this, [this, id] { OnPowerupClick(id); });
    }
    mPopup->SetText(Locale::self->GetStringByTag(Format("DisplayName_Powerups{0}", id)), row->Find("Name"));
    mPopup->SetText(std::to_string(owned), row->Find("Amount"));
    mPopup->SetSprite(PowerupIcon(powerup.PowerupTypeId), "Mask/Image", row);
    row->SetActive(true);
}

// Only the ids in the table need a VIP level: id 9 needs at least 3, while an id that is not
// listed passes for every account.
bool ChoosePowerupOperation::CheckAccountVIPForPowerupAd(int id)
{
    static const std::map<int, int> kLeastVip{{7, 1}, {17, 2}, {9, 3}, {13, 4}};
    const int* leastVip = FindValue(kLeastVip, id);
    return !leastVip || TheAccount().AccountVIP() >= *leastVip;
}

void ChoosePowerupOperation::TogglePowerup(int id)
{
    if (mIsDone)
        return;
    // The erase count tells the old state, so the toggle's own value is not needed. With {3, 5}
    // chosen, toggling 5 erases one entry and leaves {3}; toggling 8 erases none, so 8 is
    // appended.
    const bool chosen = std::erase(mChosenPowerups, id) == 0;
    if (chosen)
        mChosenPowerups.push_back(id);
    mPopup->SetText(Locale::self->GetString(chosen ? ChoosePowerup_Selected : ChoosePowerup_Select),
                    RowPath(id, "Toggle/Text"));
    RefreshPowerupPop();
}

// Brings the buttons in line with the choice after a toggle or an ad result. NoBut shows only
// while nothing is chosen or won, and YesBut becomes usable again after OnPowerupClick has locked
// it.
void ChoosePowerupOperation::RefreshPowerupPop()
{
    const bool adWon = mAdPowerupID > 0;
    if (adWon)
        DisableAdButtons();
    mPopup->SetActive(!adWon && mChosenPowerups.empty(), "BG/ButHLG/NoBut");
    mPopup->Find("BG/ButHLG/YesBut")->Get<Button>()->SetInteractable(true);
}

void ChoosePowerupOperation::DisableAdButtons()
{
    // The template row is a child here too, and is disabled along with its clones.
    for (const Node* row : mPopup->Find("BG/Pups")->Children())
        row->Find<Button>("AdBut")->SetInteractable(false);
}

// Queues an ad for the row and locks every ad button, so that a second ad cannot be started from
// this dialog. YesBut is locked as well, since confirming now would close the popup before the
// reward arrives. An empty error list counts as verified.
void ChoosePowerupOperation::OnPowerupClick(int id)
{
    if (mIsDone)
        return;
    const auto onVerified = [this, id](const std::vector<std::uint32_t>& errors) { OnAd(id, errors.empty()); };
    OperationsManager::self->Enqueue<AdOperation>(Game::kAdSource::Powerup, false, false, Guard(this, onVerified));
    mPopup->SetText(Locale::self->GetString(ChoosePowerup_Waiting), RowPath(id, "AdBut/Text"));
    DisableAdButtons();
    mPopup->Find("BG/ButHLG/YesBut")->Get<Button>()->SetInteractable(false);
}

void ChoosePowerupOperation::OnAd(int id, bool verified)
{
    // The ad's answer can come after the dialog has closed, when there are no rows left to update.
    if (mIsDone || !mPopup)
        return;
    if (verified) {
        const Ref<Toggle> toggle = mPopup->Find(RowPath(id, "Toggle"))->Get<Toggle>();
        toggle->SetIsOn(true);
        toggle->GetGraphic()->SetColor(kAdWonTint);
        mPopup->SetActive(false, RowPath(id, "AdBut"));
        mAdPowerupID = id;
    }
    RefreshPowerupPop();
}

// Owned powerups go to the player as one request, while the ad-won one is activated separately
// with the source given at construction. Names other than the three closing buttons reach the
// callback but leave the popup open.
void ChoosePowerupOperation::PowerupPopupButs(const std::string& name)
{
    if (mCallback)
        mCallback(name);
    if (name == "YesBut") {
        ThePlayer().RequestActivatePowerups(mChosenPowerups);
        if (mAdPowerupID > 0)
            ThePlayer().ActivatePowerup(mAdPowerupID, mPowerupSource);
    }
    if (name == "YesBut" || name == "NoBut" || name == "ExitBut")
        CleanupDialog();
}

void ChoosePowerupOperation::CleanupDialog()
{
    if (mPopup)
        mPopup->Destruct();
    mIsDone = true;
}

void AddChestOperation::Execute()
{
    AddChest();
}

void AddChestOperation::Update(float /*deltaTime*/)
{
    if (!mIsDone)
        AddChest();
}

// Does nothing until the spawn point exists, so that Update can call it each frame; mIsDone then
// stops a second chest.
void AddChestOperation::AddChest()
{
    const Ref<Node> middleHero = World::self ? World::self->GetTeamSpawnTOrNull(0, 2) : nullptr;
    if (!middleHero)
        return;
    const Vec3 base = middleHero->Position() + Vec3(0, 2.5f, 0);
    // Measured from the hero, the first point passed to Spawn is 2.5 + 40 = 42.5 up, and the
    // second is 11.5 to 12.5 up, with a random shift in x and z.
    const Vec3 scatter{Random::Range(-1.0f, 1.0f), Random::Range(9.0f, 10.0f), Random::Range(2.0f, 3.0f)};
    GoldUnit::Spawn(base + Vec3(0, 40, 0), base + scatter, GoldUnit::kCoinType::Chest, 1);
    mIsDone = true;
}

// Keeps its own copy of the data, because the prestige may run many frames after the caller's
// object has gone.
PrestigeOperation::PrestigeOperation(const Json& data) : mData(std::make_shared<const Json>(data)) {}

void PrestigeOperation::Execute()
{
    Prestige();
}

void PrestigeOperation::Update(float /*deltaTime*/)
{
    if (!mIsDone)
        Prestige();
}

void PrestigeOperation::Prestige()
{
    // Coins thrown after the reset would carry the old run's gold into the new one.
    if (IsInMatch() || AreCoinsUnthrown())
        return;
    mIsDone = true; // First, so that a failure halfway cannot grant the rewards again next frame.
    ThePlayer().PerformPrestige(*mData);
}
