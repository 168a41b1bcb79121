/*
 * Resolves a property's text once into a function that sets one number, so that playing needs no
 * more lookups by name. BindProperty tries the node's own properties first and then its components
 * in order. The inner setters hold bare references, and BindProperty wraps each in Guard before
 * handing it out.
 */
#include "engine/animation/Property.h"

#include "engine/core/Event.h"
#include "engine/scene/Fields.h"

namespace engine {
namespace {

/// 0 to 3 for x, y, z, w or r, g, b, a; else negative.
int AxisOf(std::string_view name)
{
    // 'g' is at 5, and 5 % 4 gives 1, the same as 'y'. The size test keeps out the empty name,
    // which find would report at 0, and runs such as "xy".
    const auto at = name.size() == 1 ? std::string_view("xyzwrgba").find(name) : std::string_view::npos;
    return at == std::string_view::npos ? -1 : static_cast<int>(at % 4);
}

Vec3 With(Vec3 vector, int axis, float value)
{
    vector[axis] = value;
    return vector;
}

PropertySetter BindTransform(Node& node, std::string_view name, int axis)
{
    // A position has no fourth part, so "w" and "a" do not count as an axis here.
    const bool hasAxis = axis >= 0 && axis < 3;
    if (name == "active")
        return [&node](float value) { node.SetActive(value >= 0.5f); };
    if (name == "rot")
        return [&node](float value) { node.SetLocalRotation(Euler(0, 0, value)); };
    // Without an axis, x and y are scaled alike and z is kept.
    if (name == "scale" && !hasAxis)
        return [&node](float value) { node.SetLocalScale({value, value, node.LocalScale().z}); };
    if (name == "scale")
        return [&node, axis](float value) { node.SetLocalScale(With(node.LocalScale(), axis, value)); };
    if (name == "pos" && hasAxis)
        return [&node, axis](float value) { node.SetLocalPosition(With(node.LocalPosition(), axis, value)); };
    if (name == "move" && hasAxis) {
        // Adds only the change since its last call, so it works on top of whatever else moves the
        // node. Values 3 and then 5 add 3 and then 2, and a following 0 takes the 5 back. The
        // setter therefore carries state and must be the same one from call to call.
        return [&node, axis, applied = 0.0f](float value) mutable {
            if (value != applied)
                node.SetLocalPosition(node.LocalPosition() + With({}, axis, value - std::exchange(applied, value)));
        };
    }
    return nullptr;
}

PropertySetter BindField(Component& component, std::string_view path)
{
    if (path == "enabled")
        return [&component](float value) { component.SetEnabled(value >= 0.5f); };
    const auto [name, part] = SplitOnce(path, '.');
    const Fields fields = Fields::Of(component);
    const Fields::Field* field = fields.Find(name);
    if (!field || !field->operations)
        return nullptr;

    // Writes straight into the field, and tells the component only when the value differs, so a
    // steady track does not cause an OnFieldsChanged at each pose.
    const auto assigner = [&component]<class T>(T* target, auto convert) -> PropertySetter {
        return [&component, target, convert](float value) {
            const T next = convert(value);
            if (std::exchange(*target, next) != next)
                component.OnFieldsChanged();
        };
    };
    if (field->operations->isBool)
        return assigner(static_cast<bool*>(field->address), [](float value) { return value >= 0.5f; });
    // A single number needs no part. For "color.a" on a field of four floats the axis is 3, while
    // on one of three it is refused below.
    const int axis = part.empty() && field->operations->floats == 1 ? 0 : AxisOf(part);
    if (axis < 0 || axis >= field->operations->floats)
        return nullptr;
    return assigner(static_cast<float*>(field->address) + axis, [](float value) { return value; });
}

} // namespace

PropertySetter BindProperty(Node& node, std::string_view property)
{
    // "Image.color.a" splits into the type "Image" and the field path "color.a"; "scale.x" into
    // "scale" and "x".
    const auto [head, rest] = SplitOnce(property, '.');
    if (PropertySetter setter = BindTransform(node, head, AxisOf(rest)))
        return Guard(&node, std::move(setter));
    for (const auto& component : node.Components()) {
        if (!component->IsOfType(head))
            continue;
        // A component of the right type without the field does not end the search; a later one may
        // have it.
        if (PropertySetter setter = BindField(*component, rest))
            return Guard(component.get(), std::move(setter));
    }
    return nullptr;
}

} // namespace engine
