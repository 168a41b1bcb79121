#pragma once

#include "app/FindLast.h"
#include "app/framework/Operations.h"
#include "engine/animation/Animator.h"

// The framework's menus, screens and fades. The game's own screens belong to UIMan and use none of this.
namespace Quorvane::UI {

/// A group of widgets, initialised whenever it is enabled.
class UIGroup : public Component {
public:
    virtual void Init() {}

protected:
    void OnEnable() override { Init(); }
};

/// A group that remembers from which menu the player came.
class Menu : public UIGroup {
public:
    std::string m_PreviousMenu;

    using UIGroup::Init;
    virtual void Init(const std::string& previousMenu) { m_PreviousMenu = previousMenu; }
};

class Panel : public UIGroup {};
class Popup : public UIGroup {};
class Screen : public UIGroup {};

/// Gives a node a name in a collection.
struct UIMap {
    std::string m_Name;
    Ref<Node> m_SceneObject;

    void Bind(Fields& f);
};

struct MenuMap : UIMap {};
struct PanelMap : UIMap {};
struct PopupMap : UIMap {};
struct ScreenMap : UIMap {};

class FadeOperation : public Operations::Operation {};
class MenuOperation : public Operations::Operation {};
class ScreenOperation : public Operations::Operation {};

/// Authored names of nodes.
template <class T>
class UICollection {
public:
    std::vector<T> m_Mappings;

    virtual ~UICollection() = default;

    virtual Ref<Node> Activate(const std::string& /*name*/) { return nullptr; }
    virtual void Deactivate(const std::string& /*name*/) {}
    virtual void Update(float /*deltaTime*/) {}

    /// Of two equal names the later one counts.
    virtual Ref<Node> Find(const std::string& name) const
    {
        const T* mapping = FindLast(m_Mappings, [&](const T& entry) { return entry.m_Name == name; });
        return mapping ? mapping->m_SceneObject : nullptr;
    }

    void Bind(Fields& f) { f("m_Mappings", m_Mappings); }
};

/// Menus, of which one is active at a time.
class MenuCollection final : public UICollection<MenuMap> {
public:
    std::string m_ActiveMenu;
    std::string m_LastMenu;

    Ref<Node> Activate(const std::string& name) override;
    void Deactivate(const std::string& name) override;
    void Update(float deltaTime) override { m_MenuOperations.Update(deltaTime); }
    /// Changes the menu behind a fade.
    void TransitionToMenu(const std::string& name);
    /// Makes an inactive menu the active one, telling it of its predecessor; false if there is no such menu.
    bool Enter(const std::string& name);

private:
    Operations::OperationsManager<MenuOperation> m_MenuOperations;
};

class PanelCollection final : public UICollection<PanelMap> {};

/// Popups, of which several may share a name.
class PopupCollection final : public UICollection<PopupMap> {
public:
    /// Shows the last hidden popup of that name.
    Ref<Node> Activate(const std::string& name) override;
    /// Hides all of that name.
    void Deactivate(const std::string& name) override;
};

/// Screens that are shown for a time between fades, one after another.
class ScreenCollection final : public UICollection<ScreenMap> {
public:
    void DisplayScreen(const std::string& screen, float duration, bool fadeOut);
    void DisplayScreenActivateMenu(const std::string& screen, const std::string& menu, float duration, bool fadeOut);
    void Update(float deltaTime) override { m_ScreenOperations.Update(deltaTime); }

private:
    Operations::OperationsManager<ScreenOperation> m_ScreenOperations;
};

/// The four collections of a scene.
class UserInterface final : public Component {
public:
    /// The one created last.
    static inline Ref<UserInterface> Instance;

    MenuCollection m_Menus;
    PanelCollection m_Panels;
    PopupCollection m_Popups;
    ScreenCollection m_Screens;

    Ref<Node> FindMenu(const std::string& name) const { return m_Menus.Find(name); }
    Ref<Node> FindPanel(const std::string& name) const { return m_Panels.Find(name); }
    Ref<Node> FindScreen(const std::string& name) const { return m_Screens.Find(name); }
    Ref<Node> ActivateMenu(const std::string& name) { return m_Menus.Activate(name); }
    void DeactivateMenu(const std::string& name) { m_Menus.Deactivate(name); }
    void TransitionToMenu(const std::string& strMenuNme) { m_Menus.TransitionToMenu(strMenuNme); }
    Ref<Node> ActivatePopup(const std::string& name) { return m_Popups.Activate(name); }
    void DeactivatePopup(const std::string& name) { m_Popups.Deactivate(name); }
    void DisplayScreen(const std::string& screen, float duration, bool fadeOut);
    void DisplayScreenActivateMenu(const std::string& screen, const std::string& menu, float duration, bool fadeOut);

    void Bind(Fields& f) override;

protected:
    void OnCreate() override { Instance = this; }
    void OnUpdate() override;
};

/// Covers the screen and uncovers it, through its animator's triggers "FadeIn" and "FadeOut".
class FadePanel final : public Panel {
public:
    enum class Operations { kNone, kFadeIn, kFadeOut };

    /// The one enabled last.
    static inline Ref<FadePanel> Instance;

    /// The last fade that was asked for, finished or not.
    Operations LastOperation() const { return m_LastOperation; }
    /// The two take turns, beginning with FadeIn; a call out of turn does nothing.
    void FadeIn();
    void FadeOut();

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    Ref<Animator> m_Animator;
    std::shared_ptr<Quorvane::Operations::OperationsManager<FadeOperation>> m_FadeOperations;
    Operations m_LastOperation = Operations::kNone;
};

/// Raises Complete at every update of its animator state once that has played through.
template <FadePanel::Operations Fade>
class FadeCompletion final : public StateBehaviour {
public:
    static inline Event<> Complete;

    void OnStateUpdate(Animator& animator) override
    {
        if (animator.NormalizedTime() > 1)
            Complete.Raise();
    }
};

using FadePanel_FadeIn = FadeCompletion<FadePanel::Operations::kFadeIn>;
using FadePanel_FadeOut = FadeCompletion<FadePanel::Operations::kFadeOut>;

/// An operation that changes the menu.
class MenuTransitionOperation : public MenuOperation {};

/// Fades out, swaps the menus and fades in.
class MenuTransitionFadeOperation final : public MenuTransitionOperation {
public:
    static inline Event<> Complete;

    explicit MenuTransitionFadeOperation(std::string menuName);
    void Execute() override;

private:
    void EnterNewMenu();

    std::string m_MenuTransitioningToName;
    Ref<Node> m_MenuTransitioningFrom;
    Ref<Node> m_MenuTransitioningTo;
};

/// Fades a screen in and, if asked to, out again after so many real seconds.
class TimedScreenOperation : public ScreenOperation {
public:
    void Execute() override;
    void Update(float deltaTime) override;

protected:
    TimedScreenOperation(const std::string& screen, float duration, bool fadeOut, const Event<>& complete);

    /// The fade-in has ended, and no fade-out is to follow.
    virtual void OnShownForGood() {}

    Ref<Node> m_Screen;

private:
    void Show();
    void Finish();

    float m_Duration;
    bool m_FadeOut;
    std::optional<double> m_Ticker;
    const Event<>& m_Complete;
};

/// Shows a screen.
class DisplayScreenOperation final : public TimedScreenOperation {
public:
    static inline Event<> Complete;

    DisplayScreenOperation(const std::string& screen, float duration, bool fadeOut);
};

/// Shows a screen that, without a fade-out, gives way to a menu as soon as it has faded in.
class DisplayScreenActivateMenuOperation final : public TimedScreenOperation {
public:
    static inline Event<> Complete;

    DisplayScreenActivateMenuOperation(const std::string& screen, std::string menu, float duration, bool fadeOut);

private:
    void OnShownForGood() override;

    std::string m_MenuName;
    Ref<Node> m_Menu;
};

} // namespace Quorvane::UI
