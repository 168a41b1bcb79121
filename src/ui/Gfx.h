#pragma once

#include "app/Prelude.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>

/// Turns templates into scene objects, and converts directions. Angles are degrees clockwise from up.
class Gfx {
public:
    /// The reference size of the portrait layout, in canvas units.
    static constexpr int kBaseW = 640;
    static constexpr int kBaseH = 1136;

    enum class kObjLayer { Default = 0, UI = 5, BG = 8 };

    // What is missing gives none. Load records that as a failed lookup; TryLoad is for what may well be absent.

    /// A new copy of the template, named exactly like it.
    static Ref<Node> Load(const std::string& name, const Ref<Node>& parent = {});
    static Ref<Node> TryLoad(const std::string& name, const Ref<Node>& parent = {});

    /// The resource itself, without a copy.
    template <class T>
    static Loaded<T> Load(std::string_view name)
    {
        return Resources::Load<T>(name);
    }
    template <class T>
    static Loaded<T> TryLoad(std::string_view name)
    {
        return Resources::TryLoad<T>(name);
    }

    /// A copy of a node, or the like component of a copy of a component's node; none of none.
    template <class T>
    static Ref<T> Clone(const Ref<T>& obj, const Ref<Node>& parent = {})
    {
        if (!obj)
            return {};
        if constexpr (std::same_as<T, Node>)
            return obj->Clone(parent);
        else
            return obj->GetNode().Clone(parent)->template Get<T>();
    }

    // These copy each child under parent, keeping its name and local placement.
    static void LoadChildren(std::string_view name, const Ref<Node>& parent);
    static void CloneChildren(const Ref<Node>& cloneObj, const Ref<Node>& parent);

    static Vec2 DirToVec2(float angle);
    static Vec3 DirToVec3(float angle) { return {DirToVec2(angle), 0}; }
    static Quat DirToQuat(float angle) { return Euler(0, 0, -angle); }

    /// Matches the case exactly. A failure is logged and gives the default value.
    template <class T>
    static bool EnumTryParse(std::string_view name, T& success)
    {
        const std::optional<T> member = ParseEnum<T>(name);
        success = member.value_or(T{});
        if (!member)
            Log::Error(Format("Unknown name: '{0}' is no member of the enumeration", name));
        return member.has_value();
    }

    /// Sets the layer of the whole subtree.
    static void SetLayers(const Ref<Node>& t, kObjLayer layer);
    static float GetScreenAspect();

private:
    static Ref<Node> Template(const std::string& name);

    static inline std::unordered_map<std::string, Ref<Node>> mLoadedResources;
};

/// Small operations on nodes, vectors, strings and lists.
class GfxExt {
public:
    /// As Gfx::Clone, but obj must exist.
    template <class T>
    static Ref<T> Clone(const Ref<T>& obj, const Ref<Node>& parent = {})
    {
        return Gfx::Clone(Ref<T>(&*obj), parent);
    }

    /// The rectangle of the descendant at a path; none when t or that descendant is missing, or it is no widget.
    static Ref<RectTransform> FindRT(const Ref<Node>& t, std::string_view name);

    /// From -180 to 180.
    static float ToDir(Vec2 vec);
    static float ToDir(Vec3 vec) { return ToDir(Vec2(vec)); }
    static Vec2 Rotate(Vec2 vec, float dir);
    /// Where a ray from the centre leaves the rectangle.
    static Vec2 CalcEdgePos(const Rect& rect, Vec2 dirVec);

    /// Also removes the occurrences that form once an inner one has gone.
    static std::string RemoveAll(std::string s, const std::vector<std::string>& characters);
    /// Cuts from the first `start` up to and including the first character of the first `end`.
    static std::string RemoveRange(std::string s, std::string_view start, std::string_view end);

    /// Takes the first matching element out of the list.
    template <class T, class Predicate>
    static std::optional<T> RemoveWhere(std::vector<T>& list, Predicate predicate)
    {
        const auto found = std::ranges::find_if(list, predicate);
        if (found == list.end())
            return std::nullopt;
        T removed = std::move(*found);
        list.erase(found);
        return removed;
    }
};
