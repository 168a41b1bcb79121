#pragma once

#include "app/Operation.h"
#include "app/Prelude.h"
#include "battle/flow/Player.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIPopup;

/// Offers powerups in a popup: owned ones are ticked, and one that is not owned can be won with an ad.
class ChoosePowerupOperation : public Operation {
public:
    /// The callback, if any, hears the name of every button pressed before the operation acts on it.
    ChoosePowerupOperation(std::vector<int> powerups, std::function<void(const std::string&)> callback,
                           Player::kPowerupSource source);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    void ShowDialog();
    bool SetupPowerupPop();
    void AddRow(Node& rowTemplate, const SQL::Powerups& powerup, int owned);
    static bool CheckAccountVIPForPowerupAd(int id);
    void TogglePowerup(int id);
    void RefreshPowerupPop();
    void DisableAdButtons();
    void OnPowerupClick(int id);
    void OnAd(int id, bool verified);
    void PowerupPopupButs(const std::string& name);
    void CleanupDialog();

    std::vector<int> mPowerups;
    std::function<void(const std::string&)> mCallback;
    Player::kPowerupSource mPowerupSource;
    std::vector<int> mChosenPowerups;
    int mAdPowerupID = -1;
    Ref<UIPopup> mPopup;
    bool mIsShown = false;
};

/// Drops a chest beside the heroes, as soon as they have a place to stand.
class AddChestOperation : public Operation {
public:
    void Execute() override;
    void Update(float deltaTime) override;

private:
    void AddChest();
};

/// Carries out a prestige that the server has granted, as soon as no match runs and all gold is on the field.
class PrestigeOperation : public Operation {
public:
    explicit PrestigeOperation(const Json& data);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    void Prestige();

    std::shared_ptr<const Json> mData;
};
