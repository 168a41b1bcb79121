/*
 * Runs the whole game inside one process and drives it frame by frame with touches and typing, for
 * scripts and tests. The constructor puts home, clock, seed and backend in place before it makes
 * the window and the application. Frames go through Step, which first waits for the network or for
 * the wall clock; Sleep moves the clock without one. Lookups by path rest on Matches, and
 * ReachablePoint turns a path into a point that a touch would really hit. What cannot be done
 * throws StepFailed, while exceptions that the game merely logs gather until TakeFaults.
 */
#include "tools/script/Driver.h"

#include "app/Application.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "engine/input/Input.h"
#include "engine/input/Pointers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "online/MessageClient.h"
#include "platform/Http.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "profile/UserData.h"
#include "screens/meta/LoadPanel.h"

#include <thread>

namespace tools {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kFrame = 1.0 / Time::kFramesPerSecond;
constexpr double kLongestSettling = 4;

int FramesIn(double seconds)
{
    return RoundToInt(seconds / kFrame);
}

// Walks the tree parents first and builds the paths on the way down. With shownOnly a hidden node
// ends its whole branch, so nothing found has a hidden ancestor. A match does not end the descent:
// the tail "/But" finds both "/Menu/But" and "/Menu/But/But".
void Collect(std::span<const std::unique_ptr<Node>> nodes, const std::string& above, const std::string& tail,
             bool shownOnly, std::vector<Node*>& found)
{
    for (const auto& node : nodes) {
        if (shownOnly && !node->IsActiveSelf())
            continue;
        const std::string path = above + "/" + ReplaceAll(node->Name(), "(Clone)", "");
        if (path.ends_with(tail))
            found.push_back(node.get());
        Collect(node->ChildNodes(), path, tail, shownOnly, found);
    }
}

void Describe(const Node& node, int depth, bool shownOnly, std::string& lines)
{
    if (shownOnly && !node.IsActiveSelf())
        return;
    lines += std::string(2 * depth, ' ') + node.Name() + (node.IsActiveSelf() ? "" : " (hidden)");
    if (const Text* text = node.Peek<Text>())
        lines += " \"" + text->GetText() + "\"";
    lines += '\n';
    for (const auto& child : node.ChildNodes())
        Describe(*child, depth + 1, shownOnly, lines);
}

} // namespace

Driver::Driver() : Driver(Options()) {}

// The initializers rely on the order of the members in the class: mFreshHome exists before mHome
// fills it, and the mutex and the list of faults exist before the log subscription can use them.
Driver::Driver(Options options)
    : mOptions(std::move(options)), mHome(mOptions.home ? *mOptions.home : mFreshHome.emplace().Path()),
      mLog([this](Log::Severity severity, std::string_view line) {
          const std::scoped_lock lock(mFaultsMutex);
          if (severity >= Log::Severity::Exception)
              mFaults.emplace_back(line);
      })
{
    setenv("PELORIN_HOME", mHome.c_str(), 1);
    // With its null driver OpenAL Soft plays into nothing, so no sound device is needed.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The backend's draws follow the clock, so a fresh home always starts at noon; a kept one must not go back in time.
    Time::SetUtcNow(mOptions.now.value_or(mFreshHome ? Time::UtcNow().Date().AddHours(12) : Time::UtcNow()));
    Random::Seed(mOptions.seed);
    // Comes before the settings are loaded below, because it writes the client's settings into the
    // home.
    if (mOptions.ownBackend)
        StartBackend();
    // Backend() throws here if ownBackend is off, so the two options do not go together.
    if (mOptions.arrange)
        mOptions.arrange(Backend());
    // The game reads its settings once in a process, which may have read those of another home already.
    if (const auto file = mHome / platform::Settings::kFileName; std::filesystem::exists(file))
        platform::Settings::Current() = platform::Settings::Load(file);
    mWindow = std::make_unique<engine::Window>("Pelorin", engine::Window::Kind::Windowless);
    mApplication = std::make_unique<Application>();
    mApplication->Follow(*mWindow);
    // A player who has been through the lessons has been asked for a rating, which comes after the rewards lesson.
    if (!mOptions.lessons && mFreshHome) {
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::Save();
    }
}

// Defined here, where the types behind the unique_ptrs are complete. Members go in reverse order:
// the application before its window, then the backend, the log subscription before the faults it
// writes to, and a fresh home last, when nothing uses its files any more.
Driver::~Driver() = default;

backend::Backend& Driver::Backend()
{
    if (!mBackend)
        throw StepFailed("the backend is not running");
    return *mBackend;
}

void Driver::StopBackend()
{
    mBackend.reset();
}

void Driver::StartBackend()
{
    // Assigning the new backend would destroy the old one only after the new one was built, so
    // both would be at work in the same folder for a while.
    StopBackend();
    mBackend = std::make_unique<backend::Backend>(backend::Options{
        .folder = mHome / "backend", .content = Resources::ContentFolder() / "server", .residentsOnTheirOwn = false});
    mBackend->WriteClientSettings(mHome);
    // The options are read when an account is made, not now, so a later KeepLessons still counts.
    mBackend->OnNewAccount([this](backend::Account& account) {
        if (!mOptions.newPlayer)
            backend::PastTheTutorial(account);
        if (!mOptions.lessons)
            account.topics.erase("moments");
    });
}

void Driver::Step()
{
    if (mOptions.realTime) {
        // A late frame starts from now instead of catching up with a burst of short ones. The
        // first call does the same, as mNextFrame starts at the clock's epoch.
        mNextFrame = std::max(mNextFrame + std::chrono::microseconds(ToLong(kFrame * 1e6)), Clock::now());
        std::this_thread::sleep_until(mNextFrame);
    } else {
        AwaitNetwork();
    }
    // The backend's residents live by the game's clock, so that what they do follows its frames, not the machine.
    if (mBackend)
        mBackend->StepResidents();
    Frame::Step(kFrame);
}

void Driver::AwaitNetwork() const
{
    // Real time, since the game's clock stands still in this loop. After five seconds the frame
    // goes ahead with the requests still open, so a server that does not answer cannot hang the
    // run.
    const auto giveUp = Clock::now() + 5s;
    const auto isBusy = [] {
        return platform::HttpTransfer::InFlight() > 0 || (MessageClient::self && MessageClient::self->AwaitsLogin());
    };
    while (isBusy() && Clock::now() < giveUp) {
        platform::HttpTransfer::PollAll();
        std::this_thread::sleep_for(100us);
    }
}

void Driver::Run(double seconds)
{
    for (int frames = FramesIn(seconds); frames > 0; --frames)
        Step();
}

void Driver::Sleep(double seconds)
{
    Time::Advance(seconds);
}

void Driver::WaitUntil(const std::function<bool()>& condition, double seconds, std::string_view what)
{
    // News of the servers takes real time however fast the frames run, so a wait gives up only once as much time has
    // passed on the wall clock as on the game's. The frames beyond its own keep to the wall clock, so that a wait in
    // vain lets at most twice its time pass in the game.
    const auto wallEnd =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The condition is tested before the first frame, so one that already holds costs no time.
    // With 0 seconds it is tested just once before the wait fails.
    for (int frames = FramesIn(seconds); !condition(); --frames) {
        if (frames <= 0) {
            if (Clock::now() >= wallEnd)
                throw StepFailed(Format("waited {0} s in vain for {1}", seconds, what));
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrame));
        }
        Step();
    }
}

void Driver::WaitForState(Game::kState state, double seconds)
{
    // Game::self may still be null while the game starts, which counts as not yet there.
    WaitUntil([state] { return Game::self && Game::self->State() == state; }, seconds, Format("the state {0}", state));
}

void Driver::WaitForBattle(double seconds)
{
    // Both waits get the full time, so with the usual 90 seconds the whole may take 180.
    WaitForState(Game::kState::Game, seconds);
    const auto canTap = [] {
        return !LoadPanel::self && Level::self && Level::self->EnemyUnit() && Level::self->EnemyUnit()->IsLoaded();
    };
    WaitUntil(canTap, seconds, "an enemy");
    // The first milestone of the way ahead is shown once per device, which a player past the lessons has seen.
    if (!mOptions.lessons)
        TheAccount().mCompletedBCPT = true;
}

Ref<Node> Driver::Wait(std::string_view path, double seconds)
{
    // Several shown matches are no error here, unlike in Find; the first in tree order is
    // returned.
    WaitUntil([&] { return IsShown(path); }, seconds, path);
    return Matches(path, true).front();
}

void Driver::WaitUntilGone(std::string_view path, double seconds)
{
    WaitUntil([&] { return !IsShown(path); }, seconds, Format("{0} to go", path));
}

std::vector<Node*> Driver::Matches(std::string_view path, bool shownOnly) const
{
    std::vector<Node*> found;
    // The slash in front makes the tail begin at a whole name: "But" finds "/Menu/But" but not
    // "/Menu/ExitBut". "(Clone)" is dropped on both sides, so a path may be written with or
    // without it.
    Collect(Node::Roots(), "", "/" + ReplaceAll(path, "(Clone)", ""), shownOnly, found);
    return found;
}

Ref<Node> Driver::Find(std::string_view path) const
{
    // Hidden nodes count only if no shown one matches. A hidden twin therefore does not make a
    // path ambiguous, but two hidden matches do.
    std::vector<Node*> found = Matches(path, true);
    if (found.empty())
        found = Matches(path, false);
    if (found.empty())
        throw StepFailed(Format("there is no {0}", path));
    if (found.size() > 1)
        throw StepFailed(Format("{0} could be {1} or {2}", path, found[0]->Path(), found[1]->Path()));
    return found.front();
}

bool Driver::IsShown(std::string_view path) const
{
    return !Matches(path, true).empty();
}

std::string Driver::TextOf(std::string_view path) const
{
    const Ref<Text> text = Find(path)->GetInChildren<Text>();
    if (!text)
        throw StepFailed(Format("{0} has no text", path));
    return text->GetText();
}

// Flips the engine's point into screenshot pixels. Press, Move and Release flip it back, so a
// result can be handed straight to them.
Vec2 Driver::PointOf(const Node& node) const
{
    if (const RectTransform* rect = RectTransform::Of(&node))
        return Screen::FlipY(rect->ScreenRect().Center());
    return Screen::FlipY(Vec2(Camera::Main()->WorldToScreenPoint(node.Position())));
}

std::vector<std::pair<std::string, Vec2>> Driver::Controls() const
{
    std::vector<std::pair<std::string, Vec2>> controls;
    // The order in which the screen is drawn, gathered once for all the controls: what the pointer would hit.
    const DrawOrder order(DrawOrder::Purpose::Touches);
    for (const Ref<RectTransform>& rect : Node::FindAllInScene<RectTransform>()) {
        const Node& node = rect->GetNode();
        if (!node.Peek<PointerClickHandler>() && !node.Peek<PointerDownHandler>())
            continue;
        const Vec2 point = rect->ScreenRect().Center();
        // A middle off the screen counts as not reachable. Otherwise the topmost hit must be the
        // control or something inside it, such as its label. The test takes the engine's point,
        // and only the result is flipped.
        const Node* top = Rect{0, 0, Screen::kWidth, Screen::kHeight}.Contains(point) ? order.HitTest(point) : nullptr;
        if (top && top->IsInside(node))
            controls.emplace_back(node.Path(), Screen::FlipY(point));
    }
    return controls;
}

std::string Driver::Tree(std::string_view path) const
{
    std::string lines;
    if (!path.empty()) {
        // A named node is described with its hidden children, which are marked; the whole scene
        // leaves them out.
        Describe(*Find(path), 0, false, lines);
        return lines;
    }
    for (const auto& root : Node::Roots())
        Describe(*root, 0, true, lines);
    return lines;
}

void Driver::Press(Vec2 point, int finger)
{
    Input::Press(Screen::FlipY(point), finger);
}

void Driver::Move(Vec2 point, int finger)
{
    Input::Move(Screen::FlipY(point), finger);
}

void Driver::Release(Vec2 point, int finger)
{
    Input::Release(Screen::FlipY(point), finger);
}

// Three frames in all. The step between press and release lets the game see the finger down for a
// frame.
void Driver::Tap(Vec2 point)
{
    Press(point);
    Step();
    Release(point);
    Step();
    Step();
}

// Waits until the node is shown, can be hit and has come to rest, and returns its middle. At rest
// means moved by less than 2 pixels since the last frame: from (100, 200) to (100, 203) it is
// still moving, and one frame later at (100, 204) it will do.
Vec2 Driver::ReachablePoint(std::string_view path)
{
    Wait(path, kLongestSettling);
    std::optional<Vec2> last;
    for (int frames = FramesIn(kLongestSettling);; --frames) {
        // Looked up anew for each frame, as the game may replace or move the node between steps.
        const Ref<Node> node = Find(path);
        const Vec2 point = PointOf(*node);
        const Ref<Node> top = Pointers::HitTest(Screen::FlipY(point));
        // A press on a label or an icon that takes no hits lands on the button that carries it.
        const bool reachable =
            node->IsActiveInScene() &&
            (RectTransform::Of(node.Get()) ? top && (top->IsInside(*node) || top == node->Parent()) : !top);
        // Once the time is up, a node that can be hit is taken even if it still moves, so one with
        // an endless animation can be tapped too.
        if (reachable && (frames <= 0 || (last && glm::distance(*last, point) < 2)))
            return point;
        if (frames <= 0)
            throw StepFailed(top ? Format("{0} is covered by {1}", path, top->Path())
                                 : Format("{0} takes no touch", path));
        last = point;
        Step();
    }
}

void Driver::Tap(std::string_view path)
{
    Tap(ReachablePoint(path));
}

void Driver::Hold(std::string_view path, double seconds)
{
    const Vec2 point = ReachablePoint(path);
    Press(point);
    Run(seconds);
    Release(point);
    Step();
}

void Driver::Taps(int count, Vec2 point)
{
    for (; count > 0; --count)
        Tap(point);
}

void Driver::Drag(Vec2 from, Vec2 to, double seconds)
{
    Press(from);
    Step();
    SlideAndRelease(from, to, seconds);
}

void Driver::Carry(std::string_view from, std::string_view to)
{
    const Vec2 start = ReachablePoint(from);
    Press(start);
    // The finger rests for a second, so that the game takes this for a hold and not for a drag.
    Run(1);
    // The target is looked up after the hold, when picking up the node may have shifted things. It
    // need not be free of other nodes, only exist.
    SlideAndRelease(start, PointOf(*Find(to)), 0.4);
}

void Driver::SlideAndRelease(Vec2 from, Vec2 to, double seconds)
{
    // At least one move is sent, even for a time that rounds to no frames.
    const int frames = std::max(1, FramesIn(seconds));
    for (int frame = 1; frame <= frames; ++frame) {
        // Starts one part in, since the press was at `from`, and ends exactly on `to`: four frames
        // give 1/4, 1/2, 3/4 and 1.
        Move(Lerp(from, to, static_cast<float>(frame) / static_cast<float>(frames)));
        Step();
    }
    Release(to);
    Step();
}

void Driver::Drag(std::string_view from, std::string_view to)
{
    const Vec2 start = ReachablePoint(from);
    Drag(start, PointOf(*Find(to)));
}

void Driver::Type(std::string text)
{
    Input::Type(std::move(text));
    Step();
}

void Driver::Shot(const std::filesystem::path& file)
{
    // The absolute path gives even a bare file name a parent folder to create.
    std::filesystem::create_directories(std::filesystem::absolute(file).parent_path());
    mWindow->SaveScreenshot(file);
}

std::vector<std::string> Driver::TakeFaults()
{
    const std::scoped_lock lock(mFaultsMutex);
    // Taking and emptying under one lock means that no line logged meanwhile is lost or reported
    // twice.
    return std::exchange(mFaults, {});
}

} // namespace tools
