#include "tools/baker/Atlas.h"

#include <png.h>

#include <map>
#include <optional>

namespace tools {
namespace {

using engine::Json;

constexpr int kPageSide = 2048;
/// Each picture's edge is repeated this far around it, so that filtering never reaches a neighbour.
constexpr int kPadding = 2;

struct Placement {
    const Picture* picture;
    int x;
    int y;
};

struct Page {
    struct Shelf {
        int y;
        int height;
        int used;
    };

    std::vector<Shelf> shelves;
    std::vector<Placement> placements;
    int width = 0;
    int height = 0;

    /// A picture goes on the first shelf with room that is tall enough, or on a new one. An empty page takes one of any
    /// size.
    bool Place(const Picture& picture)
    {
        const auto twin =
            std::ranges::find_if(placements, [&](const Placement& p) { return p.picture->bitmap == picture.bitmap; });
        if (twin != placements.end()) {
            placements.push_back({&picture, twin->x, twin->y});
            return true;
        }
        const int across = picture.bitmap.width + 2 * kPadding;
        const int down = picture.bitmap.height + 2 * kPadding;
        auto shelf = std::ranges::find_if(
            shelves, [&](const Shelf& s) { return s.used + across <= kPageSide && down <= s.height; });
        if (shelf == shelves.end()) {
            if (height > 0 && height + down > kPageSide)
                return false;
            shelf = shelves.insert(shelves.end(), {height, down, 0});
            height += down;
        }
        placements.push_back({&picture, shelf->used + kPadding, shelf->y + kPadding});
        shelf->used += across;
        width = std::max(width, shelf->used);
        return true;
    }
};

/// Filtering mixes in the colour of clear texels too, so those take their neighbour's.
Bitmap::Pixel WithoutDarkFringe(const Bitmap& bitmap, int x, int y)
{
    const Bitmap::Pixel* row = &bitmap.At(0, y);
    if (row[x].data()[3] > 0)
        return row[x];
    for (int dy = y > 0 ? -1 : 0; dy <= (y + 1 < bitmap.height); ++dy) {
        for (int dx = x > 0 ? -1 : 0; dx <= (x + 1 < bitmap.width); ++dx) {
            const std::uint8_t* near = row[dy * bitmap.width + x + dx].data();
            if (near[3] > 0)
                return {near[0], near[1], near[2], 0};
        }
    }
    return {};
}

void Paste(Bitmap& page, const Placement& placement)
{
    const Bitmap& source = placement.picture->bitmap;
    for (int y = -kPadding; y < source.height + kPadding; ++y) {
        Bitmap::Pixel* row = &page.At(placement.x, placement.y + y);
        const int sourceY = std::clamp(y, 0, source.height - 1);
        for (int x = 0; x < source.width; ++x)
            row[x] = WithoutDarkFringe(source, x, sourceY);
        std::fill_n(row - kPadding, kPadding, row[0]);
        std::fill_n(row + source.width, kPadding, row[source.width - 1]);
    }
}

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap)
{
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = static_cast<png_uint_32>(bitmap.width),
                    .height = static_cast<png_uint_32>(bitmap.height),
                    .format = PNG_FORMAT_RGBA,
                    .flags = PNG_IMAGE_FLAG_FAST};
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, bitmap.pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    bytes.resize(size);
    return bytes;
}

Json Describe(const Placement& placement)
{
    const Picture& p = *placement.picture;
    return {{"path", p.path + ".png"},
            {"texels", {placement.x, placement.y, p.bitmap.width, p.bitmap.height}},
            {"covered", {p.covered.x, p.covered.y, p.covered.width, p.covered.height}},
            {"size", {p.size.x, p.size.y}},
            {"pivot", {p.pivot.x, p.pivot.y}},
            {"border", {p.border.x, p.border.y, p.border.z, p.border.w}},
            {"ppu", p.pixelsPerUnit}};
}

Json Finish(const Page& page)
{
    Bitmap bitmap(page.width, page.height);
    Json sprites = Json::array();
    for (const Placement& placement : page.placements) {
        Paste(bitmap, placement);
        sprites.push_back(Describe(placement));
    }
    return {
        {"png", Json::binary(EncodePng(bitmap))}, {"width", page.width}, {"height", page.height}, {"sprites", sprites}};
}

/// The pictures of each folder, as the frames of one animation, in the order of the folders' first pictures.
std::vector<std::vector<const Picture*>> DrawnTogether(const std::vector<Picture>& pictures)
{
    std::vector<std::vector<const Picture*>> groups;
    std::map<std::string_view, std::size_t> byFolder;
    for (const Picture& picture : pictures) {
        const std::string_view path = picture.path;
        const auto [entry, isNew] = byFolder.try_emplace(path.substr(0, path.rfind('/')), groups.size());
        if (isNew)
            groups.emplace_back();
        groups[entry->second].push_back(&picture);
    }
    return groups;
}

/// The pictures on one page, tallest first, which packs them closest; none if they fill more than a page.
std::optional<Page> OnOnePage(std::vector<const Picture*> pictures)
{
    std::ranges::stable_sort(pictures, std::greater(), [](const Picture* picture) { return picture->bitmap.height; });
    Page page;
    for (const Picture* picture : pictures) {
        if (!page.Place(*picture))
            return std::nullopt;
    }
    return page;
}

/// Puts the pictures on the first page that takes them all, or on a new one, so that drawing one of them decodes what
/// the others need too. False when they fill more than a page.
bool PlaceWhole(const std::vector<const Picture*>& group, std::vector<Page>& pages)
{
    for (Page& page : pages) {
        std::vector<const Picture*> together;
        std::ranges::transform(page.placements, std::back_inserter(together), &Placement::picture);
        together.insert(together.end(), group.begin(), group.end());
        if (std::optional<Page> packed = OnOnePage(std::move(together))) {
            page = std::move(*packed);
            return true;
        }
    }
    std::optional<Page> alone = OnOnePage(group);
    if (alone)
        pages.push_back(std::move(*alone));
    return alone.has_value();
}

} // namespace

Json PackAtlas(const std::vector<Picture>& pictures)
{
    std::vector<Page> pages;
    for (const std::vector<const Picture*>& group : DrawnTogether(pictures)) {
        if (!PlaceWhole(group, pages)) {
            for (const Picture* picture : group)
                PlaceWhole({picture}, pages);
        }
    }
    Json index = Json::array();
    std::ranges::transform(pages, std::back_inserter(index), Finish);
    return index;
}

} // namespace tools
