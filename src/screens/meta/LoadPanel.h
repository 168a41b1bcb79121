#pragma once

#include "platform/services/Analytics.h"
#include "ui/Panel.h"

#include <memory>
#include <optional>

/// The loading screen: the first thing a player sees, and what covers the login and the loading of the battle.
/// Its bar, tips and door belong to LoadPanelMB. A screen that stays up for too long files a diagnostics report.
class LoadPanel : public Panel {
public:
    static inline Ref<LoadPanel> self;

    using Panel::Destroy;
    using Panel::Init;
    void Init(Ref<Node> root) override;
    /// The screen is shown from its creation on.
    void Open(const std::string& /*args*/) override {}
    void Update() override;
    void Destroy() override;

    /// Shows the download log.
    void SetFlavorText(const std::string& text);
    /// Asks for the first bundle pack, unless this run already has it.
    static void DownloadBundles();

private:
    static constexpr float mBugReportDelay = 300.0f;

    /// Keeps the reporting service at work while the screen is up.
    std::unique_ptr<platform::UserReportingUpdater> mReportUpdater;

    /// Real time of the opening or of the last report.
    std::optional<float> mBugReportTimer;
};
