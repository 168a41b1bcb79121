// The desktop forms of the device itself, its expansion files, its movie player and its keyboard.

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/widgets/TextField.h"
#include "platform/Folders.h"
#include "platform/desktop/Desktop.h"
#include "platform/services/Device.h"
#include "platform/services/ExpansionFiles.h"
#include "platform/services/Keyboard.h"
#include "platform/services/MoviePlayer.h"

#include <SDL2/SDL.h>

namespace platform {
namespace {

using namespace engine;
using namespace desktop;
namespace fs = std::filesystem;

/// The window scales the picture to any size and shape, so resolution and orientation are only remembered.
class DesktopDevice final : public Device {
public:
    bool RequestAdvertisingId(AdvertisingIdCallback callback) override
    {
        const std::string id = KeptId("advertisingId");
        // An empty id means that it could not be kept, and the answer then carries the reason.
        Answer(std::move(callback), id, false, std::string(id.empty() ? "the home folder cannot be written" : ""));
        return true;
    }

    std::string SystemLanguage() const override
    {
        // In the order of precedence that POSIX gives them. The first one that is not empty
        // decides alone: "de_DE.UTF-8" gives "de", while "C.UTF-8" is cut to "C", which is not two
        // letters long and gives "en".
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char* value = std::getenv(variable); value && *value) {
                const std::string language(value, std::strcspn(value, "_.@"));
                return language.size() == 2 ? language : "en";
            }
        }
        return "en";
    }

    Resolution GetResolution() const override
    {
        // The remembered sides are sorted first, so their order in SetResolution does not matter:
        // 1920 by 1080 becomes 1080 by 1920 in portrait. std::minmax gives references, which is
        // fine for members but would dangle for temporaries.
        const auto [shorter, longer] = std::minmax(mResolution.width, mResolution.height);
        return mOrientation == Orientation::Portrait ? Resolution{shorter, longer} : Resolution{longer, shorter};
    }

    void SetResolution(Resolution resolution, bool /*fullScreen*/) override { mResolution = resolution; }
    void SetOrientation(Orientation orientation) override { mOrientation = orientation; }

    void SetKeepAwake(bool keepAwake) override
    {
        if (HasDesktop())
            keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }

    bool OpenUrl(const std::string& url) override
    {
        // The match is exact, so other schemes and capital letters are refused, with a warning and
        // no record.
        if (!url.starts_with("https://") && !url.starts_with("http://")) {
            Log::Warning("Not opening \"" + url + "\", which is no web address");
            return false;
        }
        Record("browser", {{"url", url}});
        // Where there is no desktop the record is all that happens, and it counts as opened.
        // SDL_OpenURL gives 0 on success.
        return !HasDesktop() || SDL_OpenURL(url.c_str()) == 0;
    }

private:
    static bool HasDesktop()
    {
        // SDL gives null before its video is initialised, and the two named drivers have no real
        // screen behind them.
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && driver != std::string_view("dummy") && driver != std::string_view("offscreen");
    }

    Resolution mResolution{Screen::kWidth, Screen::kHeight};
    Orientation mOrientation = Orientation::Portrait;
};

// Fetching means copying from the folder "inbox/expansion". Fetch starts it if the expansion
// folder exists, and Poll repeats it until the main file is there.
class DesktopExpansionFiles final : public ExpansionFiles {
public:
    std::string Folder() const override { return IfExists(Folders::Home() / "expansion"); }
    std::string MainFile(const std::string& folder) const override { return IfExists(fs::path(folder) / "main.obb"); }
    std::string PatchFile(const std::string& folder) const override { return IfExists(fs::path(folder) / "patch.obb"); }
    void Fetch() override { mFetching = !Folder().empty(); }

    void Poll() override
    {
        if (!mFetching)
            return;
        // An inbox that is missing is reported here instead of thrown, and the next Poll tries
        // again.
        std::error_code nothingYet;
        fs::copy(Folders::Home() / "inbox/expansion", Folder(),
                 fs::copy_options::recursive | fs::copy_options::skip_existing, nothingYet);
        // The main file ends the fetching, so a patch should reach the inbox before it or wait for
        // another Fetch.
        mFetching = MainFile(Folder()).empty();
    }

private:
    // Empty text stands for a missing file, also when looking for it fails.
    static std::string IfExists(const fs::path& path)
    {
        std::error_code ignored;
        return fs::exists(path, ignored) ? path.string() : std::string();
    }

    bool mFetching = false;
};

class DesktopMoviePlayer final : public MoviePlayer {
public:
    void Play(const std::string& path) override
    {
        if (!path.empty())
            mSheet.Open(path);
    }

    bool IsPlaying() const override { return mSheet.IsOpen(); }

    void Poll() override
    {
        if (!IsPlaying())
            return;
        const Ref<Animator> animator = mSheet.Root().Get<Animator>();
        // One full pass of the root's animation is the whole movie. A template without an animator
        // closes at the first Poll.
        if (!animator || animator->NormalizedTime() >= 1)
            mSheet.Close();
    }

private:
    Sheet mSheet;
};

// The caller owns the session and the keyboard merely watches it. Typed text goes to the session
// through onValueChanged, and text that the caller changes goes back to the field in Poll. Once
// the caller lets go of the session, the next Poll closes the sheet.
class DesktopKeyboard final : public Keyboard {
public:
    std::shared_ptr<KeyboardSession> Open(const std::string& text, Type type, bool /*autocorrection*/) override
    {
        // Tells the holder of an earlier session that it is over, before mSession is replaced.
        End(Status::LostFocus);
        auto session = std::make_shared<KeyboardSession>(KeyboardSession{.text = text});
        mSession = session;
        if (!mSheet.Open("Platform/Keyboard")) {
            // The caller still gets a session and not null, but one that has already ended.
            End(Status::LostFocus);
            return session;
        }

        mSheet.OnClick("Bar/DoneBut", [this] { End(Status::Done); });
        mSheet.OnClick("Bar/CancelBut", [this] { End(Status::Canceled); });
        mSheet.OnClick("Outside", [this] { End(Status::LostFocus); });
        mField = mSheet.Root().Find<TextField>("Bar/Field");
        mField->SetText(text);
        // Holds the session weakly, since a shared pointer here would keep it alive and Poll could
        // not notice that the caller has dropped it.
        mField->onValueChanged.Add([typing = mSession](const std::string& typed) {
            if (const auto open = typing.lock())
                open->text = typed;
        });
        mField->onEndEdit.Add([this](const std::string&) { OnEndEdit(); });
        if (type == Type::NumberPad)
            mField->onValidateInput = [](const std::string&, int, char32_t c) { return c >= '0' && c <= '9' ? c : 0; };
        mField->Focus();
        return session;
    }

    void Poll() override
    {
        const auto session = mSession.lock();
        if (!session || !mField)
            End(Status::LostFocus);
        else if (session->text != mField->GetText())
            mField->SetText(session->text);
    }

private:
    using Status = KeyboardSession::Status;

    // Editing that ends without either key leaves the session open, so that a click on a button
    // can still decide its status.
    void OnEndEdit()
    {
        if (Input::KeyPressed(Key::Enter))
            End(Status::Done);
        else if (Input::KeyPressed(Key::Escape))
            End(Status::Canceled);
    }

    void End(Status status)
    {
        // Emptying mSession lets the first status stand: after Done, the LostFocus of the next
        // Poll finds no session to change.
        if (const auto session = std::exchange(mSession, {}).lock())
            session->status = status;
        mSheet.Close();
    }

    std::weak_ptr<KeyboardSession> mSession;
    Ref<TextField> mField;
    Sheet mSheet;
};

} // namespace

std::unique_ptr<Device> Device::MakeDesktop()
{
    return std::make_unique<DesktopDevice>();
}

std::unique_ptr<ExpansionFiles> ExpansionFiles::MakeDesktop()
{
    return std::make_unique<DesktopExpansionFiles>();
}

std::unique_ptr<MoviePlayer> MoviePlayer::MakeDesktop()
{
    return std::make_unique<DesktopMoviePlayer>();
}

std::unique_ptr<Keyboard> Keyboard::MakeDesktop()
{
    return std::make_unique<DesktopKeyboard>();
}

} // namespace platform
