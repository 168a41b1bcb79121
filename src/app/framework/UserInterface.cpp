/*
 * Shows and hides menus, popups and screens, with a fade panel covering menu transitions and timed
 * screens. Menu and screen requests become operations in two separate queues, which UserInterface
 * updates; the panel has a third queue for its fades. An operation asks the panel for a fade,
 * waits for the Complete event that the animator state raises, and goes on from that callback.
 * Those events are static and shared by all waiters. UserInterface::Instance must exist before a
 * transition or screen is queued, and FadePanel::Instance before it fades.
 */
#include "app/framework/UserInterface.h"

namespace Quorvane::UI {
namespace {

void SetActive(const Ref<Node>& node, bool active)
{
    if (node)
        node->SetActive(active);
}

/// Runs `then` the next time that the fade completes, and only that once.
template <class Fade>
void After(Operations::Operation* waiter, std::function<void()> then)
{
    Fade::Complete.Add(waiter, [waiter, then = std::move(then)] {
        // Complete is raised at every update after the state has played through, so without this
        // the callback would run again and again. Removing first also spares any new wait that the
        // callback adds for the same waiter.
        Fade::Complete.RemoveAll(waiter);
        then();
    });
}

/// Plays one of the two fades.
template <class Fade>
class TriggeredFade final : public FadeOperation {
public:
    TriggeredFade(Ref<Animator> animator, const char* trigger) : m_Animator(std::move(animator)), m_Trigger(trigger) {}

    void Execute() override
    {
        After<Fade>(this, [this] { m_IsDone = true; });
        if (m_Animator)
            m_Animator->SetTrigger(m_Trigger);
    }

private:
    Ref<Animator> m_Animator;
    const char* m_Trigger;
};

using FadeInOperation = TriggeredFade<FadePanel_FadeIn>;
using FadeOutOperation = TriggeredFade<FadePanel_FadeOut>;

const Registry<StateBehaviour>::Entry<FadePanel_FadeIn> kFadeInEntry("FadePanel_FadeIn");
const Registry<StateBehaviour>::Entry<FadePanel_FadeOut> kFadeOutEntry("FadePanel_FadeOut");

} // namespace

REGISTER_COMPONENT(UIGroup);
REGISTER_COMPONENT(Menu);
REGISTER_COMPONENT(Panel);
REGISTER_COMPONENT(Popup);
REGISTER_COMPONENT(Screen);
REGISTER_COMPONENT(FadePanel);
REGISTER_COMPONENT(UserInterface);

void UIMap::Bind(Fields& f)
{
    f("m_Name", m_Name);
    f("m_SceneObject", m_SceneObject);
}

Ref<Node> MenuCollection::Activate(const std::string& name)
{
    // Hiding comes first because Enter refuses an active node. Activating the current menu again
    // therefore restarts it, with itself as predecessor.
    if (!m_ActiveMenu.empty())
        Deactivate(m_ActiveMenu);
    Enter(name);
    return Find(name);
}

// Does not hide the old menu, which callers do beforehand. An already active menu also gives
// false, and m_ActiveMenu then stays as it was.
bool MenuCollection::Enter(const std::string& name)
{
    const Ref<Node> node = Find(name);
    if (!node || node->IsActiveSelf())
        return false;
    node->SetActive(true);
    // Must come before m_ActiveMenu is overwritten, as that still holds the predecessor here.
    if (const Ref<Menu> menu = node->Get<Menu>())
        menu->Init(m_ActiveMenu);
    m_ActiveMenu = name;
    return true;
}

void MenuCollection::Deactivate(const std::string& name)
{
    SetActive(Find(name), false);
}

void MenuCollection::TransitionToMenu(const std::string& name)
{
    m_MenuOperations.Add(std::make_shared<MenuTransitionFadeOperation>(name));
}

Ref<Node> PopupCollection::Activate(const std::string& name)
{
    // With three hidden popups of one name, successive calls show the third, the second and the
    // first; a fourth finds none and returns null.
    const PopupMap* hidden = FindLast(m_Mappings, [&](const PopupMap& popup) {
        return popup.m_Name == name && popup.m_SceneObject && !popup.m_SceneObject->IsActiveSelf();
    });
    const Ref<Node> node = hidden ? hidden->m_SceneObject : nullptr;
    SetActive(node, true);
    return node;
}

void PopupCollection::Deactivate(const std::string& name)
{
    for (const PopupMap& popup : m_Mappings) {
        if (popup.m_Name == name)
            SetActive(popup.m_SceneObject, false);
    }
}

void ScreenCollection::DisplayScreen(const std::string& screen, float duration, bool fadeOut)
{
    m_ScreenOperations.Add(std::make_shared<DisplayScreenOperation>(screen, duration, fadeOut));
}

void ScreenCollection::DisplayScreenActivateMenu(const std::string& screen, const std::string& menu, float duration,
                                                 bool fadeOut)
{
    m_ScreenOperations.Add(std::make_shared<DisplayScreenActivateMenuOperation>(screen, menu, duration, fadeOut));
}

void UserInterface::DisplayScreen(const std::string& screen, float duration, bool fadeOut)
{
    m_Screens.DisplayScreen(screen, duration, fadeOut);
}

void UserInterface::DisplayScreenActivateMenu(const std::string& screen, const std::string& menu, float duration,
                                              bool fadeOut)
{
    m_Screens.DisplayScreenActivateMenu(screen, menu, duration, fadeOut);
}

void UserInterface::Bind(Fields& f)
{
    f("m_Menus", m_Menus);
    f("m_Panels", m_Panels);
    f("m_Popups", m_Popups);
    f("m_Screens", m_Screens);
}

void UserInterface::OnUpdate()
{
    m_Menus.Update(Time::Delta());
    m_Screens.Update(Time::Delta());
}

void FadePanel::OnEnable()
{
    Panel::OnEnable();
    Instance = this;
    m_Animator = GetNode().Get<Animator>();
    m_FadeOperations = std::make_shared<Quorvane::Operations::OperationsManager<FadeOperation>>();
}

void FadePanel::OnUpdate()
{
    m_FadeOperations->Update(Time::Delta());
}

void FadePanel::FadeIn()
{
    if (m_LastOperation == Operations::kFadeIn || !m_FadeOperations)
        return;
    m_FadeOperations->Add(std::make_shared<FadeInOperation>(m_Animator, "FadeIn"));
    m_LastOperation = Operations::kFadeIn;
}

void FadePanel::FadeOut()
{
    // Needs no check for a queue, since kFadeIn is recorded only once one exists.
    if (m_LastOperation != Operations::kFadeIn)
        return;
    m_FadeOperations->Add(std::make_shared<FadeOutOperation>(m_Animator, "FadeOut"));
    m_LastOperation = Operations::kFadeOut;
}

// The menu to leave is the one active when the transition is queued, not when it starts.
MenuTransitionFadeOperation::MenuTransitionFadeOperation(std::string menuName)
    : m_MenuTransitioningToName(std::move(menuName)),
      m_MenuTransitioningFrom(UserInterface::Instance->FindMenu(UserInterface::Instance->m_Menus.m_ActiveMenu)),
      m_MenuTransitioningTo(UserInterface::Instance->FindMenu(m_MenuTransitioningToName))
{
}

void MenuTransitionFadeOperation::Execute()
{
    // An unknown menu ends the operation without a fade and without raising Complete. With no old
    // menu to hide, the fade-out is skipped.
    if (!m_MenuTransitioningTo) {
        m_IsDone = true;
    } else if (m_MenuTransitioningFrom) {
        After<FadePanel_FadeOut>(this, [this] { EnterNewMenu(); });
        FadePanel::Instance->FadeOut();
    } else {
        EnterNewMenu();
    }
}

void MenuTransitionFadeOperation::EnterNewMenu()
{
    SetActive(m_MenuTransitioningFrom, false);
    MenuCollection& menus = UserInterface::Instance->m_Menus;
    // Copied first because Enter overwrites m_ActiveMenu; m_LastMenu changes only if the new menu
    // was entered.
    if (const std::string previous = menus.m_ActiveMenu; menus.Enter(m_MenuTransitioningToName))
        menus.m_LastMenu = previous;

    After<FadePanel_FadeIn>(this, [this] {
        Complete.Raise();
        m_IsDone = true;
    });
    FadePanel::Instance->FadeIn();
}

TimedScreenOperation::TimedScreenOperation(const std::string& screen, float duration, bool fadeOut,
                                           const Event<>& complete)
    : m_Screen(UserInterface::Instance->FindScreen(screen)), m_Duration(duration), m_FadeOut(fadeOut),
      m_Complete(complete)
{
}

void TimedScreenOperation::Execute()
{
    if (!m_Screen) {
        m_IsDone = true;
    } else if (FadePanel::Instance->LastOperation() == FadePanel::Operations::kFadeIn) {
        // The fade-in that follows is the animator's, or someone else's, to start.
        After<FadePanel_FadeOut>(this, [this] { Show(); });
        FadePanel::Instance->FadeOut();
    } else {
        Show();
        FadePanel::Instance->FadeIn();
    }
}

// The timer starts only when the fade-in has ended, so fades do not count towards m_Duration;
// without a fade-out the duration is not used.
void TimedScreenOperation::Show()
{
    SetActive(m_Screen, true);
    After<FadePanel_FadeIn>(this, [this] {
        if (m_FadeOut) {
            m_Ticker = Time::Real();
        } else {
            OnShownForGood();
            Finish();
        }
    });
}

void TimedScreenOperation::Update(float /*deltaTime*/)
{
    // With a start at 10.0 and a duration of 2.5, nothing happens up to and including 12.5; the
    // first update after that begins the fade-out.
    if (!m_Ticker || Time::Real() - *m_Ticker <= m_Duration)
        return;
    // Clearing the timer keeps later updates from requesting the fade-out again while it plays.
    m_Ticker.reset();
    After<FadePanel_FadeOut>(this, [this] {
        SetActive(m_Screen, false);
        Finish();
    });
    FadePanel::Instance->FadeOut();
}

void TimedScreenOperation::Finish()
{
    // Listeners are told before the operation counts as done, so the queue has not moved on when
    // they run.
    m_Complete.Raise();
    m_IsDone = true;
}

DisplayScreenOperation::DisplayScreenOperation(const std::string& screen, float duration, bool fadeOut)
    : TimedScreenOperation(screen, duration, fadeOut, Complete)
{
}

DisplayScreenActivateMenuOperation::DisplayScreenActivateMenuOperation(const std::string& screen, std::string menu,
                                                                       float duration, bool fadeOut)
    : TimedScreenOperation(screen, duration, fadeOut, Complete), m_MenuName(std::move(menu)),
      m_Menu(UserInterface::Instance->FindMenu(m_MenuName))
{
}

void DisplayScreenActivateMenuOperation::OnShownForGood()
{
    // With a fade-out this is never reached and the menu is not activated. A menu that is missing
    // or already active leaves m_ActiveMenu alone, but the screen is hidden either way.
    if (m_Menu && !m_Menu->IsActiveSelf()) {
        m_Menu->SetActive(true);
        UserInterface::Instance->m_Menus.m_ActiveMenu = m_MenuName;
    }
    SetActive(m_Screen, false);
}

} // namespace Quorvane::UI
