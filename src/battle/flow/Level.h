#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"
#include "content/design/SQL.h"
#include "content/design/ZoneValues.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Enemy;
class RosterHero;
class UIPopup;

/// The battle's referee: numbers the rounds, picks each opponent and, on the host, runs the battle's state machine.
class Level : public Tracked {
public:
    enum class kState { Init, Battle, EnemyDead, PlayersDead, ChooseRewardMP, StartMP, EndMP, Wait, BundleUpdate };
    enum class kStartMPStep {
        InitRound,
        PauseFSM,
        SpawnTeam1,
        SpawnTeam2,
        SpawnTeam3,
        Countdown3,
        Countdown2,
        Countdown1,
        CountdownGo,
        Final,
    };

    static constexpr int kPickRewardTime = 16;
    /// Seconds after which a fight of a match counts as lost, well into the boss's rage.
    static constexpr float kLongestMatchFight = 300;
    static constexpr float kPlayerDeadTime = 3.0f;
    static constexpr int kRoundsPerStage = 1000;
    static constexpr int kStagesPerZone = 10;
    static constexpr float kRoundAdvanceDelay = 1.0f;
    static constexpr int kChestBaseRound = 500;
    static constexpr int kChestEveryRounds = 100;
    static constexpr int kFairyMinTime = 120;
    static constexpr int kFairyMaxTime = 180;
    static constexpr int kFairyGoldMpy = 4;
    static constexpr int kExpGruntId = 3;

    /// Who stands in a round. The default value says that nobody could be found.
    struct EnemyInfo {
        std::string name;
        bool isBoss = false;
        int id = -1;
    };

    static inline Ref<Level> self;

    /// The local team, the boss, the round, victory, multiplayer and the match id.
    static inline Event<const std::vector<RosterHero*>&, const SQL::Bosses&, int, bool, bool, const std::string&>
        sOnBossBattleComplete;
    static inline Event<Level*> sOnStartRound;
    /// The flag tells a victory.
    static inline Event<Level*, bool> sOnEndRound;

    Event<Enemy*> EnemyDied;
    /// Carries the number that players see for the round just won.
    Event<std::int64_t> NextRoundEvent;
    Event<> StartAIEvent;
    Event<Enemy*> EnemySpawned;
    Event<> StartMP;
    Event<> EndMP;
    Event<> ReturnToSinglePlayerEvt;

    /// The step of the match countdown; the tutorial rewinds it.
    kStartMPStep mStartMPStep = kStartMPStep::InitRound;

    Level();

    void Init();
    void Load();
    void Loaded();
    void Destruct();
    void FrameUpdate();

    // Rounds, stages and zones.

    /// Counted from 0; players see one more.
    int Round() const;
    /// Changes the three indices only: neither the stage's enemies nor the scene follow.
    void SetRound(int round);
    int RoundIndex() const { return mRoundIndex; }
    int StageIndex() const { return mStageIndex; }
    int ZoneIndex() const { return mZoneIndex; }
    const std::optional<SQL::Stages>& Stage() const { return mStage; }
    const std::vector<int>& Zones() const { return mZones; }
    static std::vector<int> GetZones();
    static std::vector<SQL::Stages> GetStages(int zoneNum);
    void ZoneInit(int zoneIndex, int stageIndex, int roundIndex);
    void UpdateScene();
    /// Shows the battle in that scene, unless it stands there already.
    void LoadScene(const std::string& name);
    /// The client's side of the host's round message.
    void GotoRound(int round, bool isChestReward);
    /// The player asks to fight the boss of the next round.
    void GotoNextRound();
    void Prestige();
    void _ChangeRound(int roundIndex, bool allowDisableReady);

    // The state machine.

    kState GetState() const { return mState; }
    void SetState(kState state);
    bool GameplaySuspended() const;
    float RoundAdvanceDelay() const;
    /// The unscaled time at which the boss timer started, or -1.
    float BossTimer() const { return mBossTimer; }
    /// Also true when no timer runs.
    bool IsBossTimerExpired() const;
    /// How many rounds one kill carries the player forward.
    int Splash() const { return mSplash; }
    void SetSplash(int rounds) { mSplash = rounds; }

    // The opponent.

    Enemy* EnemyUnit() const { return mEnemyUnit.get(); }
    void SetEnemyUnit(std::shared_ptr<Enemy> enemy);
    /// The opponent's networked twin has been destroyed.
    void ForgetEnemy(const Enemy& enemy);
    bool IsEnemyBoss() const { return mIsEnemyBoss; }
    /// A match against the AI, played on this device alone.
    bool IsAIMatch() const { return mIsAI; }
    /// Called by the opponent as it dies: counts the kill and drops its gold.
    void EnemyDeath();
    void _InitRound();
    void _DestroyEnemy();
    EnemyInfo _GetEnemyInfo(int roundIndex);

    // Formulas.

    /// A round of -1 stands for the current round and its own boss flag.
    double CalcHealth(int rnd, bool boss) const;
    static double CalcEnemyReward(double maxHealth);
    void UpdateGruntGoldReward();
    double GruntGoldReward() const { return mGruntGoldReward; }
    static int CalcChests(int round);
    int MPDifficulty() const { return Round() / 10; }
    /// Plays out the seconds that the player was away.
    void RunPassiveProgression(float elapsedTime);

    // Matches.

    void PrepareForMultiplayer();
    void StartAIGame(int bossId, bool bossTimer);
    void SetMultiplayerRound(int round, bool reconnect);
    void PickMPReward(int diff);
    void EndMPBossBattle(int round, bool victory);
    void ReturnToSinglePlayer();
    /// How many match levels a boss beaten in time is worth.
    int MultiplayerBossSplash() const;

    // Lessons.

    void RunTeachingMoments();
    static std::shared_ptr<UIPopup> ShowRatingsPopup();
    static void RatingsPopup_Destructed(UIPopup& popup);

private:
    void LoadStage(int zoneIndex, int stageIndex);
    std::string ChooseSceneName() const;

    void EnterState(kState state);
    /// `caller` is the "Class::Method" that its log lines name.
    void UpdatePassiveProgression(LogCaller caller);
    void UpdateState(float dt);
    void UpdateInit();
    void UpdateBattle();
    void UpdateEnemyDead();
    void UpdatePlayersDead();
    void UpdateFairy(float dt);
    void OnTeamsDefeated();
    void EndRound(bool victory);
    void RaiseBossBattleComplete(int round, bool victory, bool multiplayer, const std::string& matchID);
    void _GotoNextRound();
    void AdvanceRound();
    void EnterNextStage();
    /// Both return the number of coins that the kill drops.
    int CountBossKill(int bossId);
    int CountGruntKill();

    EnemyInfo ChooseMatchBoss() const;
    EnemyInfo ChooseBoss(int bossId, const std::vector<int>& earlierBosses, int roundIndex) const;
    EnemyInfo ChooseGrunt(int roundIndex) const;
    void ApplyGruntOverrides(EnemyInfo& enemy);
    bool CanReuseOpponent(const EnemyInfo& enemy) const;
    void SpawnOpponent(const EnemyInfo& enemy);
    std::vector<int> GetPotentialBossIds(int& index, int roundIndex) const;
    const ZoneValues::RoundEnemyIds* GetStageEnemy(int index) const;
    int GetNormalGruntId() const;
    static int GetNonTapToHoldGruntId();

    void PayOfflineGold(double gold, float elapsedTime);

    void SaveSinglePlayerProgress();
    void RestoreSinglePlayerRound();
    void CalcMultiplayerRound();
    void UpdateStartMP();
    void BeginMatchBattle();
    void UpdateMatchEnemyDead();
    void UpdateMatchPlayersDead();
    bool HasMatchFightRunOut() const;
    void AskOwnerForReward(bool evenIfAI);
    void UpdateChooseReward(float dt);
    void UpdateEndMP();
    void EndAIGame();
    void _EndMatch();
    void _StartSinglePlayer();

    int mDefaultBossId = 19;
    int mZoneIndex = 1; ///< Zone 0 is the tutorial's.
    int mStageIndex = 0;
    int mRoundIndex = 0;
    int mRoundMax = kRoundsPerStage - 1;
    std::string sceneName;
    std::optional<SQL::Stages> mStage;
    std::vector<int> mZones;
    std::vector<ZoneValues::RoundEnemyIds> mStageEnemies;

    kState mState = kState::Init;
    float mStateTime = 0;
    std::shared_ptr<Enemy> mEnemyUnit;
    Ref<Node> mEnemyObj; ///< On the host; it exists a frame before the unit does.
    bool mIsEnemyBoss = false;
    bool mIsExpGrunt = false;
    float mFairyTimer = 0;
    int mSplash = 1;
    int mSplashToApply = 1;
    double mGruntGoldReward = 0;
    float mBossTimer = -1;
    bool mBossPassiveProgression = false; ///< Offline progression has already stepped back from the next boss.

    int mProgressionLevel = -1;
    int mRoundSP = 0;
    bool mReadyForBossSP = false;
    bool mAllowVibration = true;
    bool mIsFirstMPRound = true;
    float mPickRewardTimer = 0;
    bool mPickedReward = false;
    bool mPlayersWon = false;
    bool mMultiplayerActive = false;
    bool mIsWaitSP = false;
    bool mIsAI = false;
};
