#pragma once

#include "app/Prelude.h"
#include "content/LocaleIds.h"

namespace engine {
class Button;
class RectTransform;
} // namespace engine

/// Base of every screen: a plain object bound to the root node made from its template. The UI manager creates it by
/// its class name (see REGISTER_PANEL), and it lives at least to the end of the frame in which its root is destroyed.
class Panel : public Tracked, public std::enable_shared_from_this<Panel> {
public:
    virtual ~Panel() = default;

    /// Raised each time a node is destroyed through the panel: its root, or any other.
    Event<Panel&> Destroyed;

    /// Whether the panel is updated also while it is not the current state's.
    virtual bool AlwaysUpdate() const { return mAlwaysUpdate; }
    virtual void SetAlwaysUpdate(bool always) { mAlwaysUpdate = always; }

    // The manager calls the one of these that fits the way the panel was asked for; none of them calls another.
    virtual void Init(Ref<Node> obj);
    virtual void Init(Ref<Node> obj, int tab);
    virtual void Init(Ref<Node> obj, int tab, int arg);

    virtual void Open(const std::string& args);
    virtual void Update() {}
    virtual void OnGUI() {}
    /// Brings the battle's sound mix back and destroys the panel.
    virtual void Close();
    virtual void Destroy();
    void Destroy(const Ref<Node>& obj);

    /// Keeps the panel on screen through UIMan::ClearStates.
    bool DoNotDestroy() const { return mDoNotDestroy; }
    void SetDoNotDestroy(bool keep) { mDoNotDestroy = keep; }

    void Show(bool showing);
    bool Showing() const;
    bool IsDestroyed() const { return !mObj; }

    const Ref<Node>& ObjT() const { return mObj; }
    /// Empty once the root is gone.
    Ref<RectTransform> ObjRT() const;
    Ref<RectTransform> FindRT(std::string_view name) const;
    std::string Name() const;
    void SetName(std::string name);

    /// Makes the button `name` under parentT call func, and labels it (or its descendant textObjPath) with the text
    /// `tag` unless that is None. Empty when there is no such button.
    static Ref<Button> InitButton(const Ref<Node>& parentT, std::string_view name, std::function<void()> func,
                                  LocaleIds::kStrings tag = LocaleIds::kStrings::None,
                                  std::string_view textObjPath = {});
    static void SetButtonActive(const Ref<Button>& button, bool isActive);
    static void SetButtonText(const Ref<Button>& button, std::string txt);

    /// Does nothing for the screens that the music belongs to: loading, login, battle and tutorial.
    void MuffleMusic(float transitionTime) const;

protected:
    Ref<Node> mObj;

private:
    void Attach(Ref<Node> obj);

    bool mAlwaysUpdate = false;
    bool mDoNotDestroy = false;
    std::string mMetricsPanelName;
    DateTime mPanelOpenTime;
};

/// Makes a panel class known to the UI manager; put it in the class's source file.
#define REGISTER_PANEL(Type) static const ::engine::Registry<Panel>::Entry<Type> kPanelEntry##Type(#Type)
