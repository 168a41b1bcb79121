/*
 * Fills animations from their authored attributes and gives lookup and editing over the resulting
 * lists. Anim::Bind hands the shorthand attributes to helpers: one appends sprites as frames,
 * another sets flags on frames by number. The frames must therefore be read before the trigger and
 * flip lists that index them. The editing methods take positions and ignore those outside the
 * list.
 */
#include "ui/GfxSpriteAnimGroup.h"

REGISTER_COMPONENT(GfxSpriteAnimGroup);

namespace {

using Anim = GfxSpriteAnimGroup::Anim;
using Frame = GfxSpriteAnimGroup::Frame;

/// An attribute as it was authored, for the shorthands that must be able to name their file and line.
struct Shorthand {
    const FieldValue* value = nullptr;
};

// Keeps a pointer, not a copy, so a Shorthand is good only while its FieldValue lives. The setters
// in Anim::Bind use it at once.
void ReadField(const FieldValue& value, Shorthand& field)
{
    field.value = &value;
}

template <class Flags>
void Switch(Flags& set, Flags flags, bool on)
{
    // The enums are combined as integers: with 1 set, switching 2 on gives 3, and switching 2 off
    // again gives 1.
    set = static_cast<Flags>(on ? ToUnderlying(set) | ToUnderlying(flags) : ToUnderlying(set) & ~ToUnderlying(flags));
}

void ReadFrames(Anim& anim, const FieldValue& value)
{
    for (const std::string& path : SplitWords(value.Text())) {
        std::vector<SpritePtr> sprites = Resources::LoadAll<Sprite>(path);
        // A path that yields no sprites as a folder is loaded as a single sprite instead.
        if (sprites.empty())
            sprites.push_back(Resources::Load<Sprite>(path));
        for (SpritePtr& sprite : sprites)
            anim.m_Frames.push_back({std::move(sprite)});
    }
}

void MarkFrames(Anim& anim, const FieldValue& value, Frame::kFlags flag)
{
    for (const std::string& word : SplitWords(value.Text())) {
        const std::optional<std::size_t> index = ParseNumber<std::size_t>(word);
        // With six frames, 0 to 5 pass, while 6 or a word that is no number fails. The index is
        // used unchecked afterwards, which counts on Fail not returning.
        if (!index || *index >= anim.m_Frames.size())
            value.Fail(Format("numbers below that of the frames given before it, {0}", anim.m_Frames.size()));
        anim.m_Frames[*index].SetFlags(flag, true);
    }
}

} // namespace

void GfxSpriteAnimGroup::Frame::SetFlags(kFlags flags, bool on)
{
    Switch(m_Flags, flags, on);
}

void GfxSpriteAnimGroup::FrameEffect::Bind(Fields& f)
{
    f("frame", m_FrameIndex);
    f("template", m_Obj);
    f("offset", m_PosOffset);
}

void GfxSpriteAnimGroup::Anim::Bind(Fields& f)
{
    f("name", m_Name);
    f("fps", m_FPS);
    f("flags", m_Flags);
    f("Effect", m_Effects);
    f.Setter<Shorthand>("frames", [this](Shorthand given) { ReadFrames(*this, *given.value); });
    f.Setter<Shorthand>("trigger",
                        [this](Shorthand given) { MarkFrames(*this, *given.value, Frame::kFlags::Trigger); });
    f.Setter<Shorthand>("flip",
                        [this](Shorthand given) { MarkFrames(*this, *given.value, Frame::kFlags::FlipXToggle); });
}

std::vector<SpritePtr> GfxSpriteAnimGroup::Anim::GetSprites() const
{
    std::vector<SpritePtr> sprites;
    std::ranges::transform(m_Frames, std::back_inserter(sprites), &Frame::m_Sprite);
    return sprites;
}

int GfxSpriteAnimGroup::Anim::AddFrames(int count)
{
    const int first = static_cast<int>(m_Frames.size());
    // With four frames, a count of 2 returns 4 and leaves six; a negative count adds nothing.
    m_Frames.resize(first + std::max(count, 0));
    return first;
}

void GfxSpriteAnimGroup::Anim::DeleteFrame(int index)
{
    if (index >= 0 && index < std::ssize(m_Frames))
        m_Frames.erase(m_Frames.begin() + index);
}

void GfxSpriteAnimGroup::Anim::SetFlags(kFlags flags, bool on)
{
    Switch(m_Flags, flags, on);
}

std::shared_ptr<const Anim> GfxSpriteAnimGroup::Find(std::string_view name) const
{
    // The member projection reaches through the shared_ptr. The result shares ownership, so a
    // caller's animation survives DeleteAnim.
    const auto found = std::ranges::find(m_Anims, name, &Anim::m_Name);
    return found == m_Anims.end() ? nullptr : *found;
}

int GfxSpriteAnimGroup::Find(const Anim& anim) const
{
    // Compares addresses, so an equal copy is not found.
    const auto found = std::ranges::find_if(m_Anims, [&](const auto& own) { return own.get() == &anim; });
    return found == m_Anims.end() ? -1 : static_cast<int>(found - m_Anims.begin());
}

Anim& GfxSpriteAnimGroup::AddAnim()
{
    // The reference stays good when the vector grows, since only the pointers move.
    return *m_Anims.emplace_back(std::make_shared<Anim>());
}

void GfxSpriteAnimGroup::DeleteAnim(int index)
{
    if (index >= 0 && index < std::ssize(m_Anims))
        m_Anims.erase(m_Anims.begin() + index);
}

void GfxSpriteAnimGroup::MoveAnim(int index, bool down)
{
    // Both directions become one swap of `upper` with its successor: index 2 swaps 2 and 3 going
    // down, 1 and 2 going up. At either end nothing happens.
    const int upper = down ? index : index - 1;
    if (upper >= 0 && upper + 1 < std::ssize(m_Anims))
        std::swap(m_Anims[upper], m_Anims[upper + 1]);
}
