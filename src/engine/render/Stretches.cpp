#include "engine/render/Stretches.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace engine {
namespace {

/// A rectangle of the texture that SDL copies in place of two triangles.
struct Pairing {
    SDL_Rect source;
    SDL_FRect target;
    /// The colour of the second triangle's first corner, which tints the texture from then on.
    SDL_Color color;
};

using Triangle = std::array<int, 3>;

bool SameColor(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// The corner that is at or above and left of the two others, or at or below and right of them.
int Extreme(std::span<const SDL_Vertex> vertices, const Triangle& corners, bool topLeft)
{
    const auto beyond = [&](int a, int b) {
        const SDL_FPoint p = vertices[a].position;
        const SDL_FPoint q = vertices[b].position;
        return topLeft ? p.x <= q.x && p.y <= q.y : p.x >= q.x && p.y >= q.y;
    };
    const auto [k0, k1, k2] = corners;
    if (beyond(k0, k1))
        return beyond(k0, k2) ? k0 : k2;
    return beyond(k1, k2) ? k1 : k2;
}

int Other(const Triangle& corners, int a, int b)
{
    for (const int k : corners) {
        if (k != a && k != b)
            return k;
    }
    return corners[2];
}

bool IsRightAngle(std::span<const SDL_Vertex> vertices, int a, int b, int c)
{
    const SDL_FPoint p = vertices[a].position;
    const SDL_FPoint q = vertices[b].position;
    const SDL_FPoint r = vertices[c].position;
    return (p.x == r.x && q.y == r.y) || (p.y == r.y && q.x == r.x);
}

/// The test by which SDL's software path of SDL_RenderGeometry draws two triangles as one copy, step by step as it
/// makes it, so that the copy is the very one that SDL would make.
std::optional<Pairing> AsCopy(std::span<const SDL_Vertex> vertices, const Triangle& previous, const Triangle& current,
                              glm::ivec2 texels)
{
    const int shared = static_cast<int>(
        std::ranges::count_if(previous, [&](int k) { return std::ranges::find(current, k) != current.end(); }));
    if (shared != 2)
        return std::nullopt;
    const int a = Extreme(vertices, current, true);
    const int b = Extreme(vertices, current, false);
    const int c = Other(current, a, b);
    const int c2 = Other(previous, a, b);
    if (!IsRightAngle(vertices, a, b, c) || !IsRightAngle(vertices, a, b, c2))
        return std::nullopt;
    const SDL_Color color = vertices[a].color;
    if (!SameColor(color, vertices[b].color) || !SameColor(color, vertices[c].color) ||
        !SameColor(color, vertices[c2].color))
        return std::nullopt;

    const SDL_FPoint uv0 = vertices[a].tex_coord;
    const SDL_FPoint uv1 = vertices[b].tex_coord;
    const auto texelsX = static_cast<float>(texels.x);
    const auto texelsY = static_cast<float>(texels.y);
    Pairing copy{};
    copy.source.x = static_cast<int>(uv0.x * texelsX);
    copy.source.y = static_cast<int>(uv0.y * texelsY);
    copy.source.w = static_cast<int>(uv1.x * texelsX - static_cast<float>(copy.source.x));
    copy.source.h = static_cast<int>(uv1.y * texelsY - static_cast<float>(copy.source.y));
    const SDL_FPoint xy0 = vertices[a].position;
    const SDL_FPoint xy1 = vertices[b].position;
    copy.target = {xy0.x, xy0.y, xy1.x - xy0.x, xy1.y - xy0.y};
    copy.color = vertices[current[0]].color;
    return copy;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

/// What SDL_RenderCopyF makes of a copy: the source within the texture and the target in whole pixels.
std::optional<std::pair<SDL_Rect, SDL_Rect>> InPixels(const Pairing& copy, glm::ivec2 texels)
{
    const SDL_Rect whole{0, 0, texels.x, texels.y};
    SDL_Rect source{};
    if (copy.source.w <= 0 || copy.source.h <= 0 || !SDL_IntersectRect(&copy.source, &whole, &source))
        return std::nullopt;
    const SDL_FRect& f = copy.target;
    const SDL_Rect target{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
    if (target.w <= 0 || target.h <= 0 || (source.w == target.w && source.h == target.h))
        return std::nullopt;
    return std::pair(source, target);
}

} // namespace

bool Stretches::Key::operator==(const Key& other) const
{
    return art == other.art && SDL_RectEquals(&source, &other.source) && width == other.width && height == other.height;
}

std::size_t Stretches::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<const Texture*>()(key.art);
    for (const int part : {key.source.x, key.source.y, key.source.w, key.source.h, key.width, key.height})
        hash = hash * 31 + std::hash<int>()(part);
    // The map finds a key's bucket by the hash's low bits: the high bits, well mixed, go there too.
    const std::uint64_t mixed = static_cast<std::uint64_t>(hash) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32U));
}

void Stretches::FindCopies(std::span<const SDL_Vertex> vertices, std::span<const int> indices, glm::ivec2 texels,
                           std::size_t offset, std::vector<Copy>& copies)
{
    std::optional<Triangle> previous;
    for (std::size_t first = 0; first + 3 <= indices.size(); first += 3) {
        const Triangle current{indices[first], indices[first + 1], indices[first + 2]};
        if (!previous) {
            previous = current;
            continue;
        }
        const std::optional<Pairing> copy = AsCopy(vertices, *previous, current, texels);
        previous = copy ? std::nullopt : std::optional(current);
        // One that copies nothing is drawn as SDL draws it, which is the same either way.
        if (const auto rectangles = copy ? InPixels(*copy, texels) : std::nullopt)
            copies.push_back({offset + first, rectangles->first, rectangles->second, copy->target, copy->color});
    }
}

void Stretches::Draw(SDL_Texture& page, const std::shared_ptr<const Texture>& art, std::span<const SDL_Vertex> vertices,
                     std::span<const int> indices, std::uint64_t draw, const SDL_Rect* clip)
{
    glm::ivec2 texels(0);
    SDL_QueryTexture(&page, nullptr, nullptr, &texels.x, &texels.y);
    mCopies.clear();
    FindCopies(vertices, indices, texels, 0, mCopies);
    Draw(page, art, vertices, indices, mCopies, draw, clip);
}

void Stretches::Draw(SDL_Texture& page, const std::shared_ptr<const Texture>& art, std::span<const SDL_Vertex> vertices,
                     std::span<const int> indices, std::span<const Copy> copies, std::uint64_t draw,
                     const SDL_Rect* clip)
{
    // Making a stretch leaves the page blended as it found it.
    SDL_BlendMode blendMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(&page, &blendMode);
    // The page's triangles drawn after a copy take its tint, as they would have. It is given to the page only before
    // they are drawn and at the end, rather than at every copy.
    std::optional<SDL_Color> tint;
    const auto tintPage = [&] {
        if (tint) {
            SDL_SetTextureColorMod(&page, tint->r, tint->g, tint->b);
            SDL_SetTextureAlphaMod(&page, tint->a);
            tint.reset();
        }
    };
    std::size_t pending = 0;
    const auto drawPending = [&](std::size_t end) {
        if (end > pending) {
            tintPage();
            SDL_RenderGeometry(mRenderer, &page, vertices.data(), static_cast<int>(vertices.size()),
                               indices.data() + pending, static_cast<int>(end - pending));
        }
    };
    for (const Copy& copy : copies) {
        const bool isCut = clip && !Contains(*clip, copy.target);
        Entry* found = Find(page, art, copy, draw, isCut);
        if (!found)
            continue;
        drawPending(copy.second - 3);
        pending = copy.second + 3;
        tint = copy.color;
        found->Show(blendMode, copy.color);
        SDL_RenderCopyF(mRenderer, found->stretch.get(), nullptr, &copy.place);
    }
    drawPending(indices.size());
    tintPage();
}

void Stretches::Entry::Show(SDL_BlendMode blendMode, const SDL_Color& color)
{
    SDL_Texture* texture = stretch.get();
    if (!look || look->blendMode != blendMode)
        SDL_SetTextureBlendMode(texture, blendMode);
    if (!look || look->color.r != color.r || look->color.g != color.g || look->color.b != color.b)
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    if (!look || look->color.a != color.a)
        SDL_SetTextureAlphaMod(texture, color.a);
    look = Look{blendMode, color};
}

Stretches::Entry* Stretches::Find(SDL_Texture& page, const std::shared_ptr<const Texture>& art, const Copy& copy,
                                  std::uint64_t draw, bool needed)
{
    const SDL_Rect& source = copy.source;
    const SDL_Rect& target = copy.target;
    const Key key{art.get(), source, target.w, target.h};
    // Keys are found in one place only, so the entry where the copy was is its own if it has the copy's key.
    auto place = copy.entry < mEntries.size() ? mEntries.nth(copy.entry) : mEntries.end();
    bool isNew = false;
    if (place == mEntries.end() || !(place->first == key))
        std::tie(place, isNew) = mEntries.try_emplace(key);
    copy.entry = static_cast<std::size_t>(place - mEntries.begin());
    Entry& found = place.value();
    if (isNew)
        found.art = art;
    // Asked for again within this draw or the one before: a rectangle that stays at a size.
    const bool again = !isNew && found.lastDraw + 1 >= draw;
    if (!found.stretch && (needed || (again && Fits(page, target)))) {
        found.stretch = Make(page, source, target.w, target.h);
        mBytes += BytesOf(found.stretch.get());
    }
    found.lastDraw = draw;
    return found.stretch ? &found : nullptr;
}

TexturePtr Stretches::Make(SDL_Texture& page, const SDL_Rect& source, int width, int height)
{
    SDL_BlendMode blendMode = SDL_BLENDMODE_BLEND;
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    Uint8 alpha = 255;
    SDL_GetTextureBlendMode(&page, &blendMode);
    SDL_GetTextureColorMod(&page, &r, &g, &b);
    SDL_GetTextureAlphaMod(&page, &alpha);
    Uint32 format = 0;
    SDL_QueryTexture(&page, &format, nullptr, nullptr, nullptr);
    TexturePtr stretch(SDL_CreateTexture(mRenderer, format, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!stretch)
        return nullptr;
    const RenderClip clip(*mRenderer);
    SDL_Texture* previous = SDL_GetRenderTarget(mRenderer);
    if (SDL_SetRenderTarget(mRenderer, stretch.get()) == 0) {
        // Plain, as SDL stretches the rectangle before it tints and blends it.
        SDL_SetTextureBlendMode(&page, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(&page, 255, 255, 255);
        SDL_SetTextureAlphaMod(&page, 255);
        const bool copied = SDL_RenderCopy(mRenderer, &page, &source, nullptr) == 0;
        SDL_SetRenderTarget(mRenderer, previous);
        clip.Restore();
        SDL_SetTextureBlendMode(&page, blendMode);
        SDL_SetTextureColorMod(&page, r, g, b);
        SDL_SetTextureAlphaMod(&page, alpha);
        if (copied)
            return stretch;
    }
    SDL_SetRenderTarget(mRenderer, previous);
    clip.Restore();
    return nullptr;
}

std::size_t Stretches::Count() const
{
    return static_cast<std::size_t>(
        std::ranges::count_if(mEntries, [](const auto& entry) { return entry.second.stretch != nullptr; }));
}

Stretches::Entries::iterator Stretches::Erase(Entries::const_iterator entry)
{
    mBytes -= BytesOf(entry->second.stretch.get());
    // The last entry takes its place, so that none of the others moves.
    return mEntries.unordered_erase(entry);
}

template <class LetGo>
void Stretches::EraseIf(LetGo letGo)
{
    for (auto entry = mEntries.begin(); entry != mEntries.end();)
        entry = letGo(entry->first, entry->second) ? Erase(entry) : std::next(entry);
}

void Stretches::Trim(std::uint64_t draw)
{
    EraseIf([&](const Key&, const Entry& entry) {
        const std::uint64_t keptFor = entry.stretch ? kKeptDraws : 1;
        return entry.art.expired() || entry.lastDraw + keptFor < draw;
    });
    KeepToBudget(draw);
}

void Stretches::LetGoOf(const Texture& art, const SDL_Rect& area)
{
    // A stretch reads no texel beyond its source; one more on each side is for the rounding at its edges.
    const SDL_Rect reach{area.x - 1, area.y - 1, area.w + 2, area.h + 2};
    EraseIf([&](const Key& key, const Entry&) { return key.art == &art && SDL_HasIntersection(&key.source, &reach); });
}

void Stretches::KeepToBudget(std::uint64_t draw)
{
    if (mBytes <= mBudget)
        return;
    std::vector<Key> letGo;
    std::size_t bytes = mBytes;
    for (const Entries::const_iterator entry : DrawnBefore(draw > 0 ? draw - 1 : 0)) {
        if (bytes <= mBudget)
            break;
        bytes -= BytesOf(entry->second.stretch.get());
        letGo.push_back(entry->first);
    }
    for (const Key& key : letGo)
        Erase(mEntries.find(key));
}

bool Stretches::Fits(SDL_Texture& page, const SDL_Rect& target) const
{
    Uint32 format = 0;
    SDL_QueryTexture(&page, &format, nullptr, nullptr, nullptr);
    const std::size_t bytes = std::size_t(target.w) * std::size_t(target.h) * SDL_BYTESPERPIXEL(format);
    return mBytes + bytes <= mBudget;
}

std::vector<Stretches::Entries::const_iterator> Stretches::DrawnBefore(std::uint64_t draw) const
{
    std::vector<Entries::const_iterator> drawn;
    for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
        if (entry->second.stretch && entry->second.lastDraw < draw)
            drawn.push_back(entry);
    }
    std::ranges::sort(drawn, {}, [](const Entries::const_iterator& entry) { return entry->second.lastDraw; });
    return drawn;
}

} // namespace engine
