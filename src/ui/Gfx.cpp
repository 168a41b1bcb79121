/*
 * Copies template nodes into the scene and does small geometry and string work. Loading by name
 * goes through Template, which caches each resource that was found, and then through CloneNamed,
 * which gives the copy its original's name. The direction helpers share one convention, so
 * DirToVec2 and ToDir undo each other.
 */
#include "ui/Gfx.h"

#include "engine/render/Screen.h"

namespace {

Ref<Node> CloneNamed(const Node& original, const Ref<Node>& parent)
{
    Ref<Node> copy = original.Clone(parent);
    // A copy may have removed itself in its creation hook.
    if (copy)
        copy->SetName(original.Name());
    return copy;
}

} // namespace

Ref<Node> Gfx::Template(const std::string& name)
{
    // A cached reference can have become null, in which case the resource is loaded again.
    // Failures are not cached, so a later call retries.
    if (const Ref<Node>* cached = FindValue(mLoadedResources, name); cached && *cached)
        return *cached;
    Ref<Node> loaded = Resources::TryLoad<Node>(name);
    if (loaded)
        mLoadedResources[name] = loaded;
    return loaded;
}

Ref<Node> Gfx::Load(const std::string& name, const Ref<Node>& parent)
{
    if (!Template(name))
        Log::Missing("template", name);
    return TryLoad(name, parent);
}

Ref<Node> Gfx::TryLoad(const std::string& name, const Ref<Node>& parent)
{
    const Ref<Node> original = Template(name);
    return original ? CloneNamed(*original, parent) : nullptr;
}

void Gfx::LoadChildren(std::string_view name, const Ref<Node>& parent)
{
    CloneChildren(Load<Node>(name), parent);
}

void Gfx::CloneChildren(const Ref<Node>& cloneObj, const Ref<Node>& parent)
{
    for (const Node* child : cloneObj->Children())
        CloneNamed(*child, parent);
}

Vec2 Gfx::DirToVec2(float angle)
{
    // Sine goes to x and cosine to y because angles run clockwise from up: 90 gives (1, 0).
    const float radians = angle * kDegToRad;
    return {std::sin(radians), std::cos(radians)};
}

void Gfx::SetLayers(const Ref<Node>& t, kObjLayer layer)
{
    t->SetLayer(ToUnderlying(layer));
    for (Node* child : t->Children())
        SetLayers(child, layer);
}

float Gfx::GetScreenAspect()
{
    return Screen::kAspect;
}

Ref<RectTransform> GfxExt::FindRT(const Ref<Node>& t, std::string_view name)
{
    return t ? RectTransform::Of(t->Find(name).Get()) : nullptr;
}

float GfxExt::ToDir(Vec2 vec)
{
    return std::atan2(vec.x, vec.y) * kRadToDeg;
}

Vec2 GfxExt::Rotate(Vec2 vec, float dir)
{
    const float sine = std::sin(dir * kDegToRad);
    const float cosine = std::cos(dir * kDegToRad);
    return {vec.x * cosine + vec.y * sine, vec.y * cosine - vec.x * sine};
}

Vec2 GfxExt::CalcEdgePos(const Rect& rect, Vec2 dirVec)
{
    const Vec2 half = rect.Size() * 0.5f;
    // Keeps a zero component out of the division below; (0, 1) gives the middle of an edge.
    if (dirVec.x == 0 || dirVec.y == 0)
        return rect.Center() + glm::sign(dirVec) * half;
    // The nearer edge decides: for a 100 by 40 rectangle and direction (1, 1), reach is (50, 20),
    // so the offset is (20, 20).
    const Vec2 reach = half / glm::abs(dirVec);
    return rect.Center() + dirVec * std::min(reach.x, reach.y);
}

std::string GfxExt::RemoveAll(std::string s, const std::vector<std::string>& characters)
{
    for (const std::string& unwanted : characters) {
        // Removing "ab" from "aabb" leaves "ab", hence the loop. An empty entry would keep it
        // running forever.
        while (!unwanted.empty() && Contains(s, unwanted))
            s = ReplaceAll(s, unwanted, "");
    }
    return s;
}

std::string GfxExt::RemoveRange(std::string s, std::string_view start, std::string_view end)
{
    const std::size_t first = s.find(start);
    const std::size_t last = s.find(end);
    // A missing start is npos, which exceeds last, so the string stays whole.
    if (last != std::string::npos && first <= last)
        s.erase(first, last - first + 1);
    return s;
}
