/*
 * Turns the text of one SVG file into pictures: the drawing itself, one picture for each symbol of
 * a sheet, or the frames of a posed unit followed by the drawing at rest. Drawing parses the XML
 * once and then, in Paint, puts together a fresh SVG text for each picture, which Rasterise hands
 * to librsvg and cairo. Frames pass through Posed first, which moves the marked parts of a copy,
 * and through Trim afterwards, which cuts off the margin that the pose did not need.
 */
#include "tools/baker/Drawing.h"

#include "engine/animation/Curve.h"
#include "engine/core/Strings.h"

#include <fmt/core.h>
#include <librsvg/rsvg.h>
#include <pugixml.hpp>

#include <sstream>

namespace tools {
namespace {

using engine::ContentError;
using engine::Rect;
using engine::Vec2;
using engine::Vec4;

// Counts texels of the rendered bitmap with the margin for poses included, so a posed unit reaches
// the limit with a smaller viewBox than a still drawing of the same density.
constexpr int kLargestSide = 4096;
/// How far a pose may reach beyond the drawing, as a share of its size.
constexpr float kPoseReach = 0.4f;

// Gives the children without the node around them, so that the result can be put inside another
// element. The raw format adds no indentation or line breaks, which could show up as spaces in
// text elements.
std::string Serialised(pugi::xml_node parent)
{
    std::ostringstream text;
    for (const pugi::xml_node child : parent.children())
        child.print(text, "", pugi::format_raw);
    return text.str();
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value)
{
    (node.attribute(name) ? node.attribute(name) : node.append_attribute(name)).set_value(value.c_str());
}

Bitmap::Pixel Unpremultiplied(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    // Cairo keeps colours multiplied by alpha, so each is divided by it again: red 64 at alpha 128
    // gives 64 * 255 / 128 = 127. At alpha 0 there is no colour to recover, and the division must
    // not happen.
    const auto channel = [&](int shift) {
        return static_cast<std::uint8_t>(alpha ? (argb >> shift & 0xff) * 255 / alpha : 0);
    };
    return {channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha)};
}

/// Cuts the empty margins off a picture.
void Trim(Picture& picture)
{
    const Bitmap whole = std::move(picture.bitmap);
    // The box starts inside out, so the first drawn pixel sets both corners. If nothing is drawn,
    // high stays at 0 and the clamp pulls low down to it, which leaves one empty pixel rather than
    // a bitmap without a size.
    glm::ivec2 low(whole.width - 1, whole.height - 1);
    glm::ivec2 high(0);
    for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
            if (whole.At(x, y)[3] > 0) {
                // Takes in one pixel more on each side, so an empty rim stays around the drawn
                // ones where the bitmap has room for it.
                low = {std::min(low.x, x - 1), std::min(low.y, y - 1)};
                high = {std::max(high.x, x + 1), std::max(high.y, y + 1)};
            }
        }
    }
    // The rim may lie outside the bitmap. high is brought back first, since low is then clamped
    // against it.
    high = glm::min(high, glm::ivec2(whole.width - 1, whole.height - 1));
    low = glm::clamp(low, glm::ivec2(0), high);

    Bitmap& cut = picture.bitmap = Bitmap(high.x - low.x + 1, high.y - low.y + 1);
    for (int y = 0; y < cut.height; ++y)
        std::copy_n(&whole.At(low.x, low.y + y), cut.width, &cut.At(0, y));
    // Pixel rows run down from the top while covered runs up from the bottom, hence the turned y.
    // In a 10 by 10 bitmap over 10 by 10 units from the origin, a single drawn pixel at (4, 5)
    // gives low (3, 4) and high (5, 6), so the corner is (3, 10 - 1 - 6) = (3, 3) and the new size
    // 3 by 3.
    const Vec2 texel = picture.covered.Size() / Vec2(whole.width, whole.height);
    const Vec2 corner = picture.covered.Min() + Vec2(low.x, whole.height - 1 - high.y) * texel;
    picture.covered = Rect::FromCorners(corner, corner + Vec2(cut.width, cut.height) * texel);
}

// Holds the parsed documents of one file. The nodes that Animations returns point into mDocument
// and mPoses, so neither may change while they are in use.
class Drawing {
public:
    Drawing(const std::string& svg, const std::string& path, const SharedArt& shared)
        : mPath(path), mFile("assets/resources/" + path + ".svg")
    {
        Load(mDocument, svg, mFile);
        Load(mPoses, shared.poses, "assets/art/poses.xml");
        pugi::xml_document definitions;
        Load(definitions, shared.definitions, "assets/art/shared.svg");
        mDefinitions = Serialised(definitions.document_element());
    }

    std::vector<Picture> Render()
    {
        const pugi::xml_node root = mDocument.document_element();
        // Without a slash rfind gives npos, and npos + 1 is 0, so the folder is empty. An
        // underscore at the start of the file name marks a sheet, whose own name is dropped: the
        // symbol gem of UI/_icons becomes UI/gem.
        const std::string folder = mPath.substr(0, mPath.rfind('/') + 1);
        if (mPath[folder.size()] == '_')
            return RenderSheet(folder);

        // A posed unit's animations come first, in the order of its rig, since the atlas packs them in that order.
        std::vector<Picture> pictures;
        if (root.attribute("data-rig")) {
            for (const pugi::xml_node animation : Animations())
                RenderAnimation(animation, pictures);
        }
        // The drawing at rest gets no reach and no trimming, so its picture covers exactly the
        // viewBox.
        pictures.push_back(Paint(mPath, root, Serialised(root), 0));
        return pictures;
    }

private:
    static void Load(pugi::xml_document& document, const std::string& text, const std::string& file)
    {
        if (const auto result = document.load_buffer(text.data(), text.size()); !result) {
            // The parser reports an offset, so the line is one more than the number of line breaks
            // before it.
            const auto line = std::ranges::count(text.substr(0, result.offset), '\n') + 1;
            throw ContentError(fmt::format("{}:{}: {}", file, line, result.description()));
        }
    }

    [[noreturn]] void Fail(std::string_view message) const
    {
        throw ContentError(fmt::format("{}: {}", mFile, message));
    }

    /// The numbers of an attribute of `node`, or else of the root.
    Vec4 Numbers(pugi::xml_node node, const char* name, Vec4 usual) const
    {
        const auto attribute =
            node.attribute(name) ? node.attribute(name) : mDocument.document_element().attribute(name);
        const auto words = engine::SplitWords(engine::ReplaceAll(attribute.value(), ",", " "));
        // A shorter list repeats from its start: "4" gives 4 4 4 4, and "4 8" gives 4 8 4 8. Words
        // after the fourth are ignored, and an attribute without words leaves the usual value.
        for (int i = 0; i < 4 && !words.empty(); ++i) {
            const auto number = engine::ParseNumber<float>(words[i % words.size()]);
            if (!number)
                Fail(fmt::format("{} must be numbers", name));
            usual[i] = *number;
        }
        return usual;
    }

    std::vector<Picture> RenderSheet(const std::string& folder) const
    {
        const pugi::xml_node root = mDocument.document_element();
        // The whole sheet goes into defs, where it is not drawn by itself but a symbol can still
        // refer to gradients and to other symbols of the file.
        const std::string parts = "<defs>" + Serialised(root) + "</defs>";
        std::vector<Picture> pictures;
        for (const pugi::xml_node symbol : root.children("symbol")) {
            // Drawn as a group, so that its own coordinates and presentation attributes hold.
            pugi::xml_document alone;
            pugi::xml_node group = alone.append_copy(symbol);
            group.set_name("g");
            // The defs already hold the symbol under this id, and an id must be unique within a
            // document.
            group.remove_attribute("id");
            pictures.push_back(Paint(folder + symbol.attribute("id").value(), symbol, parts + Serialised(alone), 0));
        }
        return pictures;
    }

    // The animations in the drawing's own metadata come first, then those of the rig whose names
    // are not among them. An own animation thus replaces the rig's one of the same name.
    std::vector<pugi::xml_node> Animations() const
    {
        const pugi::xml_node root = mDocument.document_element();
        const pugi::xml_node rig =
            mPoses.document_element().find_child_by_attribute("Rig", "name", root.attribute("data-rig").value());
        if (!rig)
            Fail("art/poses.xml has no such rig");
        const pugi::xml_node own = root.child("metadata");
        std::vector<pugi::xml_node> animations(own.children("Animation").begin(), own.children("Animation").end());
        for (const pugi::xml_node animation : rig.children("Animation")) {
            if (!own.find_child_by_attribute("Animation", "name", animation.attribute("name").value()))
                animations.push_back(animation);
        }
        return animations;
    }

    void RenderAnimation(pugi::xml_node animation, std::vector<Picture>& pictures) const
    {
        const pugi::xml_node root = mDocument.document_element();
        const int frames = animation.attribute("frames").as_int(1);
        // A loop stops short of time 1, where its next round begins: four frames fall at 0, 0.25,
        // 0.5 and 0.75. Without a loop they fall at 0, 1/3, 2/3 and 1. The lower limit of 1 keeps
        // a single frame from dividing by 0.
        const int steps = std::max(1, animation.attribute("loop").as_bool() ? frames : frames - 1);
        for (int frame = 0; frame < frames; ++frame) {
            const std::string path = fmt::format("{}/{}/{}", mPath, animation.attribute("name").value(), frame);
            const float time = static_cast<float>(frame) / static_cast<float>(steps);
            Trim(pictures.emplace_back(Paint(path, root, Posed(animation, time), kPoseReach)));
        }
    }

    // Starts from a new copy of the drawing for each frame, so the transforms of one frame do not
    // pile up on those of the one before. The group around the copy lets a pose move the whole
    // drawing as the part "all".
    std::string Posed(pugi::xml_node animation, float time) const
    {
        const pugi::xml_node root = mDocument.document_element();
        const Vec4 box = Numbers(root, "viewBox", {});
        const Vec4 pivot = Numbers(root, "data-pivot", Vec4(0.5f));
        pugi::xml_document posed;
        pugi::xml_node all = posed.append_child("g");
        SetAttribute(all, "data-part", "all");
        // The pivot counts from the bottom and SVG from the top, so y is turned: a viewBox of 0 0
        // 100 200 with the pivot 0.5 0 gives the joint 50 200.
        SetAttribute(all, "data-joint", fmt::format("{} {}", box.x + box.z * pivot.x, box.y + box.w * (1 - pivot.y)));
        for (const pugi::xml_node child : root.children())
            all.append_copy(child);

        for (const pugi::xml_node pose : animation.children("Pose")) {
            const std::string query = fmt::format("//*[@data-part='{}']", pose.attribute("part").value());
            for (const pugi::xpath_node& part : posed.select_nodes(query.c_str()))
                Apply(pose, time, part.node());
        }
        return Serialised(posed);
    }

    void Apply(pugi::xml_node pose, float time, pugi::xml_node part) const
    {
        // A curve without keys leaves the part at its rest value, so a pose needs to name just
        // what it changes.
        const auto value = [&](const char* name, float rest) {
            const auto curve = engine::Curve::Parse(pose.attribute(name).value());
            if (!curve)
                Fail(fmt::format("the keys \"{}\" of a pose are broken", pose.attribute(name).value()));
            return curve->Keys().empty() ? rest : curve->Evaluate(time);
        };
        const Vec4 joint = Numbers(part, "data-joint", {});
        const float scale = value("scale", 1);
        // SVG applies the list from right to left: the joint moves to the origin, the part is
        // scaled and turned there, then goes back with the offset added. What the part had before
        // stays in front, so several poses of one part add up.
        SetAttribute(part, "transform",
                     fmt::format("{} translate({:.2f} {:.2f}) rotate({:.2f}) scale({:.3f} {:.3f}) translate({} {})",
                                 part.attribute("transform").value(), joint.x + value("x", 0), joint.y + value("y", 0),
                                 value("rot", 0), scale * value("sx", 1), scale * value("sy", 1), -joint.x, -joint.y));
        if (pose.attribute("opacity"))
            SetAttribute(part, "opacity", fmt::format("{:.2f}", value("opacity", 1)));
    }

    /// Renders `body` within the viewBox of `frame`, widened on each side by the share `reach`.
    Picture Paint(std::string path, pugi::xml_node frame, const std::string& body, float reach) const
    {
        const Vec4 box = Numbers(frame, "viewBox", {});
        const Vec4 border = Numbers(frame, "data-border", {});
        const Vec2 size(box.z, box.w);
        // The margin is the same on both sides, so it makes no difference below that the viewBox
        // counts y downwards and area upwards. A 100 by 60 viewBox with a reach of 0.4 gets a
        // margin of 40 by 24 and an area of 180 by 108.
        const Vec2 margin = glm::round(size * reach);
        const float density = Numbers(frame, "data-density",
                                      Vec4(mPath.starts_with("UI/") || mPath.starts_with("Kit/") ? 2
                                           : frame.attribute("data-rig")                         ? 1
                                                                                                 : 1.25f))
                                  .x;
        const Rect area = Rect::FromCorners(-margin, size + margin);
        const Vec2 texels = glm::round(area.Size() * density);
        // A missing viewBox ends up here as well, since its size is then 0.
        if (!(std::min(texels.x, texels.y) >= 1 && std::max(texels.x, texels.y) <= kLargestSide))
            Fail(fmt::format("{} needs a viewBox of between 1 and {} texels a side", path, kLargestSide));

        // Rounding to whole texels can change the proportions a little; without
        // preserveAspectRatio="none" the drawing would be fitted inside and leave a gap at two
        // edges.
        const std::string svg = fmt::format(
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="{} {} {} {}")"
            R"( preserveAspectRatio="none"><defs>{}</defs><g {}>{}</g></svg>)",
            box.x + area.x, box.y + area.y, area.width, area.height, mDefinitions, InheritedAttributes(), body);
        // size leaves the margin out and covered includes it. The second and fourth numbers of
        // data-border change places on the way into border.
        return {.path = std::move(path),
                .bitmap = Rasterise(svg, static_cast<int>(texels.x), static_cast<int>(texels.y)),
                .size = size,
                .covered = area,
                .pivot = Numbers(frame, "data-pivot", Vec4(0.5f)),
                .border = {border.x, border.w, border.z, border.y},
                .pixelsPerUnit = Numbers(frame, "data-ppu", Vec4(16)).x};
    }

    // The body is pasted without its root element, so the styling that its shapes would inherit
    // from there is put on the group around them.
    std::string InheritedAttributes() const
    {
        std::string text;
        for (const pugi::xml_attribute attribute : mDocument.document_element().attributes()) {
            const std::string_view name = attribute.name();
            if (name == "class" || name.starts_with("fill") || name.starts_with("stroke") || name.starts_with("font"))
                text += fmt::format(R"( {}="{}")", name, attribute.value());
        }
        return text;
    }

    Bitmap Rasterise(const std::string& svg, int width, int height) const
    {
        GError* error = nullptr;
        const std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error),
            &g_object_unref);
        const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> canvas(cairo_create(surface.get()), &cairo_destroy);
        const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        // A null handle must be caught before the render call. Either failure fills in error,
        // whose message is copied into the exception before the error is freed.
        if (!handle || !rsvg_handle_render_document(handle.get(), canvas.get(), &viewport, &error))
            Fail(std::unique_ptr<GError, decltype(&g_error_free)>(error, &g_error_free)->message);

        // Cairo may still hold back drawing, so it must be flushed before its pixels are read
        // directly. Rows of this format have no padding, so the pixels can be copied in one run.
        cairo_surface_flush(surface.get());
        Bitmap bitmap(width, height);
        const auto* argb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
        std::transform(argb, argb + bitmap.pixels.size(), bitmap.pixels.data(),
                       [](std::uint32_t pixel) { return pixel == 0 ? Bitmap::Pixel{} : Unpremultiplied(pixel); });
        return bitmap;
    }

    std::string mPath;
    std::string mFile;
    std::string mDefinitions;
    pugi::xml_document mDocument;
    pugi::xml_document mPoses;
};

} // namespace

std::vector<Picture> RenderDrawing(const std::string& svg, const std::string& path, const SharedArt& shared)
{
    return Drawing(svg, path, shared).Render();
}

} // namespace tools

// A drawing with text in it makes fontconfig load its settings, which it keeps in a form that looks like a leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// Keeps LeakSanitizer from listing the suppressions it has used at exit.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
