#pragma once

#include "app/Prelude.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class BannerMan;
class Level;
class OS;
class Player;
class PlayerMan;
class UIMan;
class UserData;
class WebAPI;
class World;

/// The application root. The copy in the first scene runs the start-up chain and then steps every other part of the
/// game, frame by frame. A copy that arrives with a later scene only reports that arrival and removes itself.
class Game : public Component {
public:
    enum class kState { Boot, LoadingBundles, Login, ReloadGame, LoadGame, LoadLevel, GameInit, Game, Tutorial };
    enum class kLevels { MainMenu = 0, Game = 3, Length = 4 };
    /// Where the request for a rewarded ad comes from.
    enum class kAdSource { Debug, Powerup, Passive, Fairy, Auction, Occasion };

    /// Seconds between two frames above which the gap is logged, and from which the session is dropped.
    static constexpr float kAppSuspendTime = 10.0f;
    static constexpr float kAppPauseCheckTime = 60.0f;
    static constexpr float kFloatEpsilon = 0.00001f;
    static constexpr double kDoubleEpsilon = 0.00001;

    static inline Ref<Game> self;

    Game();
    ~Game() override;

    /// The local player and its account; null until the design database is open.
    Player* GetPlayer() const;
    UserData* GetUserData() const;

    kState State() const { return mState; }
    /// Stores the state and runs its entry action.
    void SetState(kState state);

    bool Frozen() const { return mIsFrozen; }
    void SetFrozen(bool isFrozen);
    /// Raised with the new value, while Frozen still gives the old one.
    Event<bool> FreezeStateChangeEvent;

    /// True while the application is paused or a level is loading.
    bool IsPaused() const;
    /// Real seconds since start-up, sampled once a frame. Any thread may read it.
    static float AppTime() { return sAppTime; }

    bool IsWorldLoaded() const { return mIsWorldLoaded; }
    void SetIsWorldLoaded(bool loaded) { mIsWorldLoaded = loaded; }
    bool NeedLoginPassive() const { return mNeedLoginPassive; }
    void SetNeedLoginPassive(bool needed) { mNeedLoginPassive = needed; }
    Vec3 RewardAnchor() const { return mRewardAnchor; }
    void SetRewardAnchor(Vec3 position) { mRewardAnchor = position; }
    const std::optional<std::string>& OverrideDeviceID() const { return mOverrideDeviceID; }
    void SetOverrideDeviceID(std::optional<std::string> id) { mOverrideDeviceID = std::move(id); }

    /// The level number of the active scene.
    static kLevels GetLevel();
    void Load(kLevels level);
    /// Prepares the battle level for the current state, or tears it down.
    void InitLevel();
    /// Runs the start-up chain again, from the bundle list on.
    void UpdateAssetBundles();

    void EnableConsole();
    void DisableConsole();
    /// The child that holds the in-game bug reporter.
    Ref<Node> BugReporter() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnDestroy() override;

private:
    void BecomeRoot();
    void OnSceneArrived();
    void Init();
    void RequestBundleInfo();
    void OnBundleInfoAvailable();
    void OnLocaleLoaded();
    void OnDesignLoaded();
    void InitCatalogues();
    static void OnBundlePackDownloaded(int pack);

    void _ForceLoad(kLevels level);
    void EnterBattleScene();
    void EnterWorldScene();
    void TearDownLevel();

    void UpdateServices(float deltaTime);
    void UpdateBattle(float deltaTime);
    void CheckAppPauseTime();
    void OnGUI();
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationPause(bool isPaused);
    void OnApplicationQuit();

    static inline std::atomic<float> sAppTime = 0.0f;

    std::shared_ptr<OS> mOS;
    std::shared_ptr<UIMan> mUI;
    std::shared_ptr<WebAPI> mWeb;
    std::shared_ptr<Level> mLevel;
    std::shared_ptr<World> mWorld;
    std::shared_ptr<PlayerMan> mPlayerMan;
    std::shared_ptr<BannerMan> mBannerMan;
    Ref<Player> mLocalPlayer;
    bool mIsPaused = false;
    bool mIsFrozen = false;
    std::string mPendingLocale;
    float mLastRealtime = 0.0f;
    std::optional<std::string> mOverrideDeviceID;
    bool mIsWorldLoaded = false;
    bool mNeedLoginPassive = false;
    Vec3 mRewardAnchor{};
    kState mState = kState::Boot;
};
