#pragma once

#include "engine/widgets/Graphic.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct TextBox;
struct TextLayout;

/// Colours that multiply the four corners of each glyph.
struct TextGradient {
    Color topLeft{1, 1, 1, 1};
    Color topRight{1, 1, 1, 1};
    Color bottomLeft{1, 1, 1, 1};
    Color bottomRight{1, 1, 1, 1};
};

/// Outlined UTF-8 text that wraps and shrinks to fit its rectangle. It knows the tags <color=#RRGGBB[AA]>, <sprite=N>
/// and <link=ID>; anything else is drawn as it stands. In the world it is used below a Canvas.
class Text : public Graphic {
public:
    Text();
    ~Text() override;

    /// Sets what turns the "Name" of an authored text "@Name" into the text to show. It gives nothing while it has no
    /// texts at all, as while the language changes: the text then shows nothing and asks again when next needed.
    static void SetLocalizer(std::function<std::optional<std::string>(const std::string& name)> localizer);
    /// Makes another player's words safe to put among tags: they are drawn as they stand.
    static std::string Escape(std::string_view words);

    const std::string& GetText() const;
    void SetText(std::string text);
    /// Shows a text whose tags, if any, are drawn as they stand; later texts are treated alike.
    void SetPlainText(std::string text);
    void SetRich(bool rich);

    void SetFontSize(float size);
    Align Alignment() const { return mAlign; }
    void SetAlignment(Align align);
    void SetOutlineColor(Color color) { mOutlineColor = color; }
    /// Nothing switches the gradient off.
    void SetGradient(std::optional<TextGradient> gradient) { mGradient = gradient; }

    /// Tags do not count as characters. The hidden rest still takes its room.
    int MaxVisibleCharacters() const { return mMaxVisible; }
    void SetMaxVisibleCharacters(int count) { mMaxVisible = count; }

    /// The id of the link under a screen point.
    std::optional<std::string> LinkAt(Vec2 screenPoint) const;
    /// The placed glyphs, for the rectangle's present size.
    const TextLayout& Layout() const;

    float PreferredSize(int axis) const override;
    void Draw(Painter& painter) override;
    void Bind(Fields& f) override;
    void OnFieldsChanged() override;

protected:
    bool KeyOf(PaintKey& key) const override;

private:
    struct Cache;
    struct Placed;

    Cache& Parsed() const;
    /// Paints the glyphs of the layout's first `count` characters.
    void PaintGlyphs(Painter& painter, const TextLayout& layout, std::size_t count);
    /// What the text shows, or nothing while its localizer has none to give.
    std::optional<std::string> Shown() const;
    void Invalidate();
    TextBox BoxOf(Vec2 size) const;
    /// The top left corner, from which the layout counts.
    Vec2 Origin() const;

    std::string mText;
    /// Whether the text is still the template's, and so may name one to look up.
    bool mAuthored = true;
    float mFontSize = 26;
    float mMinFontSize = 16;
    float mLineSpacing = 1;
    Align mAlign = Align::Center;
    bool mWrap = true;
    bool mRich = true;
    bool mOutline = true;
    Color mOutlineColor;
    std::optional<TextGradient> mGradient;
    int mMaxVisible = std::numeric_limits<int>::max();
    mutable std::unique_ptr<Cache> mCache;
    /// Where the glyphs went in the text's own space, while the text keeps changing its look or its place.
    std::unique_ptr<Placed> mPlaced;
};

} // namespace engine
