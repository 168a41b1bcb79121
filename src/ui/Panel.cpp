/*
 * Binds a panel object to its root node and carries it from opening to destruction. Every Init
 * overload ends in Attach, which ties the lifetimes together, muffles the music and starts the
 * clock that Destroy reads for the metrics. Close picks the sound mix first and then destroys. The
 * remaining methods are helpers for nodes and buttons under the root.
 */
#include "ui/Panel.h"

#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "content/Locale.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "metrics/MetricsManager.h"
#include "ui/Gfx.h"
#include "ui/KeepAlive.h"

REGISTER_COMPONENT(KeepAlive);

void Panel::Init(Ref<Node> obj)
{
    Attach(std::move(obj));
}

void Panel::Init(Ref<Node> obj, int /*tab*/)
{
    Attach(std::move(obj));
}

void Panel::Init(Ref<Node> obj, int /*tab*/, int /*arg*/)
{
    Attach(std::move(obj));
}

void Panel::Attach(Ref<Node> obj)
{
    mObj = std::move(obj);
    // The node now shares ownership of the panel. This needs a panel that is already held by a
    // shared_ptr; otherwise lock gives null and nothing is kept.
    KeepAlive::Attach(*mObj, weak_from_this().lock());
    MuffleMusic(AudioManager::kFadeTime);
    // Copied now because Destroy reports the time after the root, and with it the name, is gone.
    mMetricsPanelName = mObj->Name();
    mPanelOpenTime = Time::UtcNow();
}

void Panel::Open(const std::string& /*args*/)
{
    Show(true);
}

void Panel::Close()
{
    const Enemy* enemy = Level::self ? Level::self->EnemyUnit() : nullptr;
    // Without a level or an enemy the mix is "Flat"; otherwise the kind of enemy decides.
    AudioManager::self->TransitionToSnapshot(!enemy ? "Flat" : enemy->IsBoss() ? "Boss" : "Grunt");
    Destroy();
}

void Panel::Destroy()
{
    // A repeated call ends here, so the time is not reported twice.
    if (IsDestroyed())
        return;
    Destroy(mObj);
    SessionMetrics().UpdatePanelTime(mMetricsPanelName, (Time::UtcNow() - mPanelOpenTime).TotalMilliseconds());
}

void Panel::Destroy(const Ref<Node>& obj)
{
    if (obj)
        obj->Destroy();
    // Raised even when obj was empty.
    Destroyed.Raise(*this);
}

void Panel::Show(bool showing)
{
    if (mObj)
        mObj->SetActive(showing);
}

bool Panel::Showing() const
{
    return mObj && mObj->IsActiveSelf();
}

Ref<RectTransform> Panel::ObjRT() const
{
    return RectTransform::Of(mObj.Get());
}

Ref<RectTransform> Panel::FindRT(std::string_view name) const
{
    return GfxExt::FindRT(mObj, name);
}

std::string Panel::Name() const
{
    return mObj->Name();
}

void Panel::SetName(std::string name)
{
    mObj->SetName(std::move(name));
}

Ref<Button> Panel::InitButton(const Ref<Node>& parentT, std::string_view name, std::function<void()> func,
                              LocaleIds::kStrings tag, std::string_view textObjPath)
{
    const Ref<Node> child = parentT->Find(name);
    if (!child)
        return {};

    // The label is set before the button is looked for, so a child without a Button still gets its
    // text.
    if (tag != LocaleIds::kStrings::None) {
        if (const Ref<Text> label = textObjPath.empty() ? child->Get<Text>() : child->Find<Text>(textObjPath))
            label->SetText(Locale::self->GetString(tag));
    }

    Ref<Button> button = child->Get<Button>();
    if (button)
        button->onClick.Add(std::move(func));
    return button;
}

void Panel::SetButtonActive(const Ref<Button>& button, bool isActive)
{
    button->GetNode().SetActive(isActive);
}

void Panel::SetButtonText(const Ref<Button>& button, std::string txt)
{
    button->GetNode().Find<Text>("Text")->SetText(std::move(txt));
}

void Panel::MuffleMusic(float transitionTime) const
{
    // typeid on the dereferenced object gives the derived screen's class, not Panel, which lets
    // the audio manager tell the screens apart.
    AudioManager::self->MuffleMusic(&typeid(*this), transitionTime);
}
