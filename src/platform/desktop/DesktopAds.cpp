/*
 * Plays a rewarded video as a sheet with a countdown. Requests and shows are posted, so their
 * events come after the call has returned. From then on Poll drives the ad: it adds up the time
 * watched, updates the sheet and finds the end. mShowing holds the ad from Begin to End, and both
 * closing early and watching it all lead through End. A full view is also sent as a signed form,
 * if the settings give an address for it.
 */
#include "engine/core/Format.h"
#include "engine/widgets/Image.h"
#include "platform/Settings.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/TestAds.h"
#include "platform/services/AdNetwork.h"

#include <list>

namespace platform {
namespace {

using namespace engine;
using namespace desktop;

/// Shows a placeholder in place of a video. When it has been watched to the end, it tells the game's server, as a
/// real network would from its own servers.
class DesktopAds final : public AdNetwork, public Tracked {
public:
    void Start(const std::string& appId, const std::string& userId, const std::string& securityToken) override
    {
        mAccount = {appId, securityToken};
        mUserId = userId;
    }

    void EnableLogging(bool enabled) override { mLogging = enabled; }

    void RequestRewardedVideo(AdRequest request) override
    {
        Post(Guard(this, [this, request = std::move(request)] {
            if (mAccount.appId.empty())
                RequestFail.Raise("The ad network has not been started with an application id");
            else if (mShowing)
                AdNotAvailable.Raise(AdFormat::RewardedVideo);
            else
                AdAvailable.Raise({AdFormat::RewardedVideo, request});
        }));
    }

    void Show(const Ad& ad) override
    {
        Post(Guard(this, [this, ad] { Begin(ad); }));
    }

    void Poll() override
    {
        std::erase_if(mReports, [](const HttpTransfer& report) { return report.IsDone(); });
        if (!mShowing)
            return;
        // The close button merely closes the sheet. The ad is still in mShowing, which is how this
        // tells an abort.
        if (!mSheet.IsOpen())
            return End("CLOSE_ABORTED");

        mWatched += Time::UnscaledDelta();
        // Rounded up, so 1.2 seconds watched leave 3.8 and show 4. The lower limit keeps a late
        // frame from showing less than 0.
        mSheet.SetText("Countdown", Format("{0}", CeilToInt(std::max(0.0f, kLength - mWatched))));
        mSheet.Root().Find<Image>("Track/Bar")->SetFillAmount(mWatched / kLength);
        if (mWatched >= kLength) {
            // Must come before End, which clears the mShowing that the report reads.
            ReportView();
            End("CLOSE_FINISHED");
        }
    }

private:
    static constexpr float kLength = 5;

    void Begin(const Ad& ad)
    {
        // While an ad is showing, the test stops before Open and leaves its sheet alone.
        if (mShowing || !mSheet.Open("Platform/AdPlaceholder"))
            return NativeError.Raise("The video cannot be shown");
        mShowing = ad;
        mWatched = 0;
        mSheet.OnClick("CloseBut", [this] { mSheet.Close(); });
        AdStarted.Raise(ad);
    }

    void End(const std::string& message)
    {
        mSheet.Close();
        mShowing.reset();
        if (mLogging)
            Log::Info("The placeholder ad ended with " + message);
        AdFinished.Raise({message});
    }

    void ReportView()
    {
        const std::string& url = Settings::Current().adCallbackUrl;
        if (url.empty())
            return;
        HttpFields form = {{"appid", mAccount.appId}, {"uid", mUserId}, {"view", NewId()}};
        form.insert(form.end(), mShowing->request.parameters.begin(), mShowing->request.parameters.end());
        // Signs all the fields before it, the request's own included, so it has to be added last.
        form.emplace_back(test_ads::kSignatureField, test_ads::Signature(mAccount.securityToken, form));
        mReports.emplace_back(HttpRequest{.url = url, .form = std::move(form)});
    }

    Settings::AdAccount mAccount;
    std::string mUserId;
    bool mLogging = false;
    std::optional<Ad> mShowing;
    float mWatched = 0;
    Sheet mSheet;
    std::list<HttpTransfer> mReports;
};

} // namespace

std::unique_ptr<AdNetwork> AdNetwork::MakeDesktop()
{
    return std::make_unique<DesktopAds>();
}

} // namespace platform
