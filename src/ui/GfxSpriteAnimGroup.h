#pragma once

#include "app/Prelude.h"

/// The named frame animations of one character or effect, authored on a template:
///
///     <GfxSpriteAnimGroup>
///       <Anim name="Attack1" fps="12" frames="Units/Knight/Attack1" trigger="3" flip="0 5" flags="ClearEffects">
///         <Effect frame="3" template="/Effects/Spark" offset="1 0.5 0"/>
///       </Anim>
///     </GfxSpriteAnimGroup>
///
/// `frames` lists folders of sprites or single sprites. `trigger` and `flip` come after it and list frames from 0.
class GfxSpriteAnimGroup : public Component {
public:
    struct Frame {
        /// Entering the frame toggles the horizontal flip, or calls the trigger callback.
        enum class kFlags { FlipXToggle = 1, Trigger = 2 };

        SpritePtr m_Sprite;
        kFlags m_Flags{};

        void SetFlags(kFlags flags, bool on);
    };

    /// A particle effect that is spawned when a frame is entered.
    struct FrameEffect {
        int m_FrameIndex = 0;
        Ref<Node> m_Obj;
        /// From the renderer, in its own scale; z also shifts the sorting order.
        Vec3 m_PosOffset{};

        void Bind(Fields& f);
    };

    struct Anim {
        /// With ClearEffects, starting the animation kills the effects that its player has spawned.
        enum class kFlags { EditExpanded = 1, ClearEffects = 2 };

        std::string m_Name;
        int m_FPS = 30;
        std::vector<FrameEffect> m_Effects;
        kFlags m_Flags{};
        std::vector<Frame> m_Frames;

        Frame GetFrame(int index) const { return m_Frames.at(index); }
        std::vector<SpritePtr> GetSprites() const;

        void SetSprite(int index, SpritePtr sprite) { m_Frames.at(index).m_Sprite = std::move(sprite); }
        /// Appends blank frames and gives the index of the first.
        int AddFrames(int count);
        void AddFrame() { AddFrames(1); }
        void DeleteFrame(int index);
        void DeleteFrames() { m_Frames.clear(); }
        void SetFlags(kFlags flags, bool on);

        void Bind(Fields& f);
    };

    std::vector<std::shared_ptr<Anim>> m_Anims;

    /// The first of that name; null when there is none.
    std::shared_ptr<const Anim> Find(std::string_view name) const;
    /// The index of this very animation, or -1.
    int Find(const Anim& anim) const;

    Anim& AddAnim();
    void DeleteAnim(int index);
    void MoveAnim(int index, bool down);

    void Bind(Fields& f) override { f("Anim", m_Anims); }
};
