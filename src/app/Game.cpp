// The root's start-up chain, its states and its scenes. The frame, pause and quit are in GameLoop.cpp.

#include "app/Game.h"

#include "app/Application.h"
#include "app/ConsolePanel.h"
#include "app/GameVersion.h"
#include "app/LocalDataManager.h"
#include "app/LocalNotificationManager.h"
#include "app/LogManager.h"
#include "app/OS.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/BannerMan.h"
#include "battle/units/BossManager.h"
#include "battle/units/GruntManager.h"
#include "content/FileMan.h"
#include "content/Locale.h"
#include "content/SpriteManager.h"
#include "content/design/SQLiteService.h"
#include "content/design/Values.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Scenes.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "online/wire/Session.h"
#include "platform/HugePages.h"
#include "platform/Preferences.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "profile/ItemsManager.h"
#include "profile/RelicsManager.h"
#include "profile/Roster.h"
#include "screens/clubs/SocialPanel.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"
#include "ui/text/TextFilters.h"

#include <ctime>

namespace Preferences = platform::Preferences;

REGISTER_COMPONENT(Game);

namespace {

// Compares the first two letters of each locale with the whole system language: "pt" gives
// "pt-BR", while "de" is not listed and gives "en-US".
std::string LocaleOfSystemLanguage()
{
    const std::string language = platform::Device::Get().SystemLanguage();
    for (const std::string_view locale : {"it-IT", "ja-JA", "ko-KO", "pt-BR", "ru-RU", "es-LA", "fr-FR"}) {
        if (locale.substr(0, 2) == language)
            return std::string(locale);
    }
    return "en-US";
}

/// The machine's time zone as it is called outside summer time, such as "CET".
std::string StandardTimeZoneName()
{
    // Fills tzname, whose first entry is the standard name and whose second is the summer one.
    tzset();
    return tzname[0];
}

/// The value components outlive a content reload, and with them the session's values.
void InitValues()
{
    // A holder already in the scene is used again, and one is loaded only when none is found. Init
    // runs in both cases, so a reload applies the new design data to the old components.
    for (const std::string kind : {"Game", "Hero", "Item", "Const", "Boss", "Zone", "World"}) {
        const std::string name = kind + "Values";
        Ref<Node> holder = Node::FindInScene("/" + name);
        if (!holder) {
            holder = Gfx::Load("Game/" + name);
            holder->SetName(name);
        }
        holder->MakePersistent();
        holder->Get<Values>()->Init();
    }
}

/// The root's, from its start to its end.
struct {
    // Tells OnDestroy whether the dying Game is the one that set this up; the short-lived copies
    // in later scenes must leave it alone.
    const Game* root = nullptr;
    std::unique_ptr<platform::huge_pages::Adviser> adviser;
} gHugePages;

/// Most of the game's memory is in place a moment after its fight screen has opened: advised then, on a thread of its
/// own, it costs neither a frame nor the start. What is mapped later is added each time the fight screen opens again,
/// and once a minute.
void AdviseHugePagesWithTheFightScreen(Game& root)
{
    using namespace std::chrono_literals;
    gHugePages.root = &root;
    gHugePages.adviser = std::make_unique<platform::huge_pages::Adviser>(2s, 1min);
    UIMan::sOnPanelChange.Add(&root, [](UIMan&, UIMan::kState screen, float) {
        if (screen == UIMan::kState::Game)
            gHugePages.adviser->Request();
    });
}

/// A game server has no screens, and so no loading screen to start a login.
void ShowScreen(UIMan& ui, UIMan::kState screen)
{
    if (!ManagerClient::self)
        ui.SetState(screen);
}

} // namespace

Game::Game() = default;
Game::~Game() = default;

Player* Game::GetPlayer() const
{
    return mLocalPlayer.Get();
}

// Null until OnDesignLoaded has added the local player.
UserData* Game::GetUserData() const
{
    return mLocalPlayer ? mLocalPlayer->GetUserData() : nullptr;
}

// Listeners run before the field changes, so during the event mIsFrozen still holds the old value.
// Setting the same value again raises nothing.
void Game::SetFrozen(bool isFrozen)
{
    LogManager::Info(LogTypes::Game, "frozen change");
    if (isFrozen != mIsFrozen)
        FreezeStateChangeEvent.Raise(isFrozen);
    mIsFrozen = isFrozen;
}

// The first Game becomes the persistent root. Each later one only tells the root that its scene
// has arrived, and then destroys its own node.
void Game::OnCreate()
{
    LogManager::self->DisableLogType(LogTypes::Audio);
    LogManager::self->DisableLogType(LogTypes::Operations);
    if (!self)
        return BecomeRoot();

    LOG_INFO(Game, "Level: {0}\n", GetLevel());
    Contained([] { self->OnSceneArrived(); });
    GetNode().Destroy();
}

void Game::OnStart()
{
    AudioManager::self->LoadSettings(false);
    AudioManager::self->PlayRandomMusic("LoadingMusic");
}

void Game::OnDestroy()
{
    if (gHugePages.root == this)
        gHugePages = {};
    if (FileMan::self)
        FileMan::self->BundlePackDownloadComplete.Remove(&Game::OnBundlePackDownloaded);
}

void Game::BecomeRoot()
{
    using Analytics = platform::EngagementAnalytics;
    Analytics::Get().Initialize(GameVersion::EngagementAppKey(), Analytics::LogLevel::Minimal);
    const GameVersion::Number& version = GameVersion::Version;
    Log::Info(Format("Version {0}.{1}.{2}.{3} [{4}]", version.Major, version.Minor, version.Build, version.Revision,
                     GameVersion::BuildType()));
    platform::Device::Get().SetKeepAwake(true);

    // Set before Init, so that a Game created from here on reports to this one and does not become
    // a second root.
    self = this;
    GetNode().MakePersistent();
    Frame::sOnDraw.Add(this, &Game::OnGUI);
    Application::sOnFocus.Add(this, &Game::OnApplicationFocus);
    Application::sOnPause.Add(this, &Game::OnApplicationPause);
    Application::sOnQuit.Add(this, &Game::OnApplicationQuit);
    AdviseHugePagesWithTheFightScreen(*this);
    Init();

    // Built now, so that it is ready before the first name is shown.
    Quorvane::Text::TextFilters::self->GetFilter<Quorvane::Text::BadWordFilter>("ChatFilter");
}

// Sets up what needs no downloaded content, then asks for the bundle info. The rest follows in
// callbacks: bundle info, locale bundle, design bundle. Code that needs the local player or the
// design data has to come after OnDesignLoaded.
void Game::Init()
{
    if (const Ref<Node> reporter = BugReporter(); reporter && Preferences::GetInt("BugReporting") == 1)
        reporter->SetActive(true);
    Log::Info(Format("{0}\n{1} {2}\n", HERE, Time::LocalNow(), StandardTimeZoneName()));

    mOS = std::make_shared<OS>();
    mOS->Init();
    LocalDataManager::self->Init();
    mBannerMan = std::make_shared<BannerMan>();
    mBannerMan->Init();
    mUI = std::make_shared<UIMan>();
    mUI->Init();
    LocalNotificationManager::self->Init();
    Locale::Init();
    TlsSession::LoadCertificates(GameVersion::CertificateFolder());
    MessageClient::Init();
    MatchmakerClient::Init();
    mWeb = std::make_shared<WebAPI>();
    mWeb->Init();
    AudioManager::self->Init();

    // Added before the first request, so that no finished pack is missed.
    FileMan::self->BundlePackDownloadComplete.Add(&Game::OnBundlePackDownloaded);
    RequestBundleInfo();
}

// Goes back to the main menu and runs the same chain as the start, so every step from
// OnBundleInfoAvailable onwards must bear being run again.
void Game::UpdateAssetBundles()
{
    SetState(kState::ReloadGame);
    RequestBundleInfo();
}

void Game::RequestBundleInfo()
{
    FileMan::self->LoadBundleInfo(Guard(this, &Game::OnBundleInfoAvailable));
}

void Game::OnBundleInfoAvailable()
{
    // A saved choice wins over the system's language.
    mPendingLocale = Preferences::GetString("Locale");
    if (mPendingLocale.empty())
        mPendingLocale = LocaleOfSystemLanguage();
    const std::string bundle = Locale::BundleName(mPendingLocale);
    // English is the fallback when there is no bundle for the chosen locale.
    FileMan::self->LoadBundle(FileMan::self->HasBundle(bundle) ? bundle : "locale_en_us",
                              Guard(this, [this](FileMan::Bundle&) { OnLocaleLoaded(); }), true);
}

void Game::OnLocaleLoaded()
{
    Locale::self->Load(std::exchange(mPendingLocale, {}));
    FileMan::self->LoadBundle("design", Guard(this, [this](FileMan::Bundle&) { OnDesignLoaded(); }), true);
}

// The database comes first, because the catalogues are given its connection. The local player
// comes before the states, because Login reads its roster.
void Game::OnDesignLoaded()
{
    SQLiteService::ConnectToDB();
    InitValues();
    InitCatalogues();
    NetMan::Init();

    mPlayerMan = std::make_shared<PlayerMan>();
    SpriteManager::self->LoadSprites();
    mLocalPlayer = mPlayerMan->AddPlayer(-1);
    mLocalPlayer->Init();

    // Boot is only recorded; LoadingBundles then allows downloads and shows the loading screen.
    SetState(kState::Boot);
    SetState(kState::LoadingBundles);
    // The splash is there only the first time, so a reload finds nothing to remove.
    if (const Ref<Node> splash = GetNode().TryFind("Canvas"))
        splash->Destroy();
}

// Needs an open database connection, and runs again after every content reload.
void Game::InitCatalogues()
{
    Store::self->Init(SQLiteService::Connection());
    OccasionsManager::self->Init(SQLiteService::Connection());
    PurchasingManager::self->Init();
    SalesManager::self->Init(SQLiteService::Connection());
    ItemsManager::self->Init();
    GruntManager::self->Init();
    BossManager::self->Init();
    RelicsManager::self->Init();
    SocialPanel::InitData();
}

void Game::OnBundlePackDownloaded(int pack)
{
    // Only the first pack records the version; the others leave it as it was.
    if (pack == 1 && self)
        GameVersion::StoreInPreferences();
}

void Game::SetState(kState state)
{
    // Recorded before the actions below, because OnSceneArrived and InitLevel choose what to do by
    // the state.
    mState = state;
    switch (state) {
    case kState::LoadingBundles:
        FileMan::self->SetIsReadyForDownloadingBundles(true);
        mUI->ClearStates();
        ShowScreen(*mUI, UIMan::kState::Load);
        break;
    case kState::Login:
        mLocalPlayer->GetRoster()->LoadData();
        mUI->SetState(UIMan::kState::Login);
        break;
    // Loads nothing when the main menu is already active, so no scene arrives then and InitLevel
    // is not called.
    case kState::ReloadGame: Load(kLevels::MainMenu); break;
    case kState::LoadGame: mUI->ClearStates(); break;
    case kState::LoadLevel:
        mUI->ClearStates();
        // A level left from before is kept; TearDownLevel is what clears it.
        if (!mLevel) {
            mLevel = std::make_shared<Level>();
            mLevel->Init();
        }
        // Loads even when the Game level is already active, since only the arrival of its scene
        // moves the state on to GameInit.
        _ForceLoad(kLevels::Game);
        break;
    case kState::GameInit: ShowScreen(*mUI, UIMan::kState::Game); break;
    case kState::Boot:
    case kState::Game:
    case kState::Tutorial: break;
    }
}

// A position outside the known levels, such as a negative one, counts as Game.
Game::kLevels Game::GetLevel()
{
    const int position = Scenes::ActivePosition();
    return position >= 0 && position < ToUnderlying(kLevels::Length) ? static_cast<kLevels>(position) : kLevels::Game;
}

void Game::Load(kLevels level)
{
    if (GetLevel() != level)
        _ForceLoad(level);
}

void Game::_ForceLoad(kLevels level)
{
    LOG_INFO(Game, "Level: {0}\n", level);
    // Scene 0 is the one that Application loads at the start, so the level with value 0 loads
    // scene 1.
    Scenes::Load(ToUnderlying(level) + 1);
}

// Each arrival of the Game level moves the state on by one step at most. The first turns LoadLevel
// into GameInit and enters the battle scene; the next turns GameInit into Game and enters the
// world scene.
void Game::OnSceneArrived()
{
    if (GetLevel() == kLevels::Game) {
        if (mState == kState::LoadLevel)
            SetState(kState::GameInit);
        else if (mState == kState::GameInit)
            SetState(kState::Game);
    }
    // The interface does not exist before Init, and the tutorial state keeps its level as it is.
    if (mState != kState::Tutorial && mUI) {
        mUI->InitLevel();
        InitLevel();
    }
}

// States other than these two tear the level down, as when the main menu arrives during
// ReloadGame.
void Game::InitLevel()
{
    if (mState == kState::GameInit)
        EnterBattleScene();
    else if (mState == kState::Game)
        EnterWorldScene();
    else
        TearDownLevel();
}

// Relies on the LoadLevel state having made mLevel. The world is made once and kept for later
// battle scenes until TearDownLevel.
void Game::EnterBattleScene()
{
    if (!mWorld) {
        mWorld = std::make_shared<World>();
        mWorld->Init(0);
    }
    mWorld->SceneLoaded();
    if (GameCamera::self) {
        GameCamera::self->WorldLoaded();
        GameCamera::self->FadeOut();
    }
    mLevel->Load();
}

// Comes after EnterBattleScene, which made the world used here. Without an anchor in the scene,
// rewards use the origin.
void Game::EnterWorldScene()
{
    const Ref<Node> anchor = Node::FindInScene("RewardAnchor");
    mRewardAnchor = anchor ? anchor->Position() : Vec3(0);
    mWorld->SceneLoaded();
    mLevel->Loaded();
    mIsWorldLoaded = true;
    PlayerMan::self->WorldLoaded();
}

// Also runs when no level or world was ever made, so each is checked. Routines stop before the
// objects go, and the local player is told before the world is destroyed.
void Game::TearDownLevel()
{
    mIsWorldLoaded = false;
    StopAllRoutines();
    if (mLevel) {
        mLevel->Destruct();
        // Emptied, so that the next LoadLevel makes a new level.
        mLevel.reset();
    }
    if (mWorld) {
        if (mLocalPlayer)
            mLocalPlayer->WorldUnloaded();
        mWorld->Destruct();
        mWorld.reset();
    }
}

// Repeated calls keep the one panel. It sits on the root's persistent node and so outlives a
// change of scene.
void Game::EnableConsole()
{
    GetNode().GetOrAdd<ConsolePanel>();
}

void Game::DisableConsole()
{
    // The panel's OnDestroy ends its log subscription and removes its nodes.
    if (const Ref<ConsolePanel> console = GetNode().Get<ConsolePanel>())
        console->Destroy();
}

// May be null, so callers have to check it, as Init does.
Ref<Node> Game::BugReporter() const
{
    return GetNode().TryFind("BugReporter");
}
