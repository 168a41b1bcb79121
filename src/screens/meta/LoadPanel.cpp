/*
 * Sets up the loading screen in place of any earlier one, asks for the first bundles and starts
 * the clock for diagnostics. Each update then runs the reporting updater and files a report when
 * the delay has passed.
 */
#include "screens/meta/LoadPanel.h"

#include "app/GameVersion.h"
#include "content/FileMan.h"
#include "engine/widgets/Text.h"
#include "online/LoginOperation.h"
#include "platform/services/Analytics.h"
#include "screens/meta/LoadPanelMB.h"

using platform::UserReporting;

REGISTER_PANEL(LoadPanel);

void LoadPanel::Init(Ref<Node> root)
{
    // The old panel has to go while `self` still leads to it; its own Destroy clears `self` before
    // the new panel registers.
    if (self) {
        self->SetDoNotDestroy(false);
        self->Destroy();
    }
    self = this;
    Panel::Init(root);

    root->Find<Text>("VersionTxt")->SetText(GameVersion::GetVersion() + " " + GameVersion::BuildType());
    if (LoadPanelMB::self)
        LoadPanelMB::self->LoadingIlverasDoor();
    DownloadBundles();

    mReportUpdater = std::make_unique<platform::UserReportingUpdater>();
    if (!UserReporting::Get().IsConfigured())
        UserReporting::Get().Configure();
    SetAlwaysUpdate(true);
    mBugReportTimer = static_cast<float>(Time::Real());
}

void LoadPanel::Update()
{
    // The updater's routine runs on LoadPanelMB, so it is started only while that component
    // exists.
    if (mReportUpdater && LoadPanelMB::self) {
        mReportUpdater->Reset();
        std::ignore = LoadPanelMB::self->StartRoutine(mReportUpdater->Run());
    }
    if (!mBugReportTimer || Time::Real() - *mBugReportTimer <= mBugReportDelay)
        return;
    // Restarting the timer spaces the reports: opened at 10 s, the first is due just after 310 s,
    // the next some 300 s later.
    mBugReportTimer = static_cast<float>(Time::Real());
    // The report does not name the device: its id is all that it takes to log in as this player.
    UserReporting::Get().CreateReport([](platform::UserReport report) {
        report.summary = "*** DANGER ZONE ***";
        UserReporting::Get().SendReport(report);
    });
}

void LoadPanel::Destroy()
{
    Panel::Destroy();
    // A panel that has already been replaced must not clear its successor's registration.
    if (self.Get() == this)
        self = nullptr;
}

void LoadPanel::SetFlavorText(const std::string& text)
{
    if (const Ref<Text> log = mObj ? mObj->TryFind<Text>("FlavorText") : nullptr)
        log->SetText(text);
}

void LoadPanel::DownloadBundles()
{
    if (LoginOperation::ReloadBundles())
        FileMan::self->LoadBundlesFromInfo(1);
}
