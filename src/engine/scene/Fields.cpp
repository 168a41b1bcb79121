/*
 * Turns the text of content files into the members that Bind lists, and carries those members over
 * to clones. Read looks a name up and runs either its setter or the operations for the field's
 * type, which use the ReadField overloads below for the basic types. These take their text from
 * FieldValue, and text that does not fit ends in Fail. The count of elements read is kept in the
 * Fields object, so it spans all Read calls on that object.
 */
#include "engine/scene/Fields.h"

#include <fmt/core.h>

namespace engine {

std::string_view FieldValue::Text() const
{
    const std::string* found = text ? text : element.Find("value");
    if (!found)
        element.Fail(fmt::format("<{}> needs the attribute \"value\"", element.name));
    return *found;
}

void FieldValue::Fail(std::string_view expected) const
{
    element.Fail(fmt::format("\"{}\": expected {}", text ? *text : element.Value("value", element.name), expected));
}

Ref<Node> FieldValue::ToNode() const
{
    const std::string_view path = Text();
    if (path.empty())
        return {};
    // "/ui/Button" loads the template "ui/Button", while "Panel/Title" is looked up from
    // context.node and fails when there is none.
    const bool isTemplate = path.starts_with('/');
    Ref<Node> node = isTemplate     ? Resources::TryLoad<Node>(path.substr(1))
                     : context.node ? context.node->TryFind(path)
                                    : nullptr;
    if (!node)
        Fail(isTemplate ? "the path of a template" : "the path of a node (that of a template starts with \"/\")");
    return node;
}

std::size_t FieldValue::ToFloats(std::span<float> numbers, std::size_t least) const
{
    const auto words = SplitWords(Text());
    // Any count from least up to the full size passes. Numbers not given keep what the caller put
    // there, and the returned count tells how many were read.
    if (words.size() < least || words.size() > numbers.size())
        Fail(fmt::format("{} numbers", numbers.size()));
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto number = ParseNumber<float>(words[i]);
        if (!number)
            Fail("numbers");
        numbers[i] = *number;
    }
    return words.size();
}

const Fields::Field* Fields::Find(std::string_view name) const
{
    // The result points into mFields, so binding another field may invalidate it.
    const auto found = std::ranges::find(mFields, name, &Field::name);
    return found == mFields.end() ? nullptr : &*found;
}

bool Fields::Read(std::string_view name, const FieldValue& value)
{
    const Field* field = Find(name);
    if (!field)
        return false;
    // A setter has neither address nor operations, so it must return before the lines below use
    // them.
    if (field->setter) {
        field->setter(value);
        return true;
    }
    // Counts the earlier elements for this field, so the third one gives 2 and lands at index 2 of
    // a list. An attribute gives 0, which makes a growing list start afresh.
    const auto occurrence = value.text ? 0 : std::ranges::count(mReadElements, field);
    if (!value.text)
        mReadElements.push_back(field);
    field->operations->read(field->address, value, occurrence);
    return true;
}

void Fields::Read(const Markup& element, const FieldContext& context, Authored* owner)
{
    for (const auto& attribute : element.attributes) {
        if (!Read(attribute.name, {element, &attribute.value, context}))
            element.Fail(fmt::format("<{}> has no field \"{}\"", element.name, attribute.name));
    }
    for (const Markup& child : element.children) {
        // Fields come first; only a child whose name no field has is offered to the owner.
        if (!Read(child.name, {child, nullptr, context}) && !(owner && owner->ReadElement(child, context)))
            child.Fail(fmt::format("<{}> has no place in <{}>", child.name, element.name));
    }
    // Called after both attributes and children, so the hook sees the whole element applied.
    if (owner)
        owner->OnFieldsChanged();
}

void Fields::CopyFrom(const Fields& source, const CloneMap& clones)
{
    // Fields are paired by position, not by name, so both sides must have been bound by the same
    // class in the same order.
    for (std::size_t i = 0; i < std::min(mFields.size(), source.mFields.size()); ++i) {
        if (mFields[i].operations)
            mFields[i].operations->copy(mFields[i].address, source.mFields[i].address, clones);
    }
}

bool Fields::Call(std::string_view name, const AnimationEvent& event) const
{
    const auto found = std::ranges::find(mMethods, name, [](const auto& method) { return method.first; });
    if (found == mMethods.end())
        return false;
    Contained([&] { found->second(event); });
    return true;
}

void ReadField(const FieldValue& value, bool& field)
{
    const std::string_view text = value.Text();
    // Only these four exact words pass, so "True" fails, and the field has already become false by
    // then.
    field = text == "true" || text == "1";
    if (!field && text != "false" && text != "0")
        value.Fail("true or false");
}

void ReadField(const FieldValue& value, std::string& field)
{
    field = value.Text();
}

void ReadField(const FieldValue& value, Decimal& field)
{
    const auto number = Decimal::Parse(value.Text());
    if (!number)
        value.Fail("a decimal number");
    field = *number;
}

void ReadField(const FieldValue& value, Vec2& field)
{
    std::array<float, 2> n{};
    field = value.ToFloats(n, 1) == 1 ? Vec2(n[0]) : Vec2(n[0], n[1]);
}

void ReadField(const FieldValue& value, Vec3& field)
{
    std::array<float, 3> n{};
    // Two numbers pass as well and leave the third at 0: "1 2" gives Vec3(1, 2, 0).
    field = value.ToFloats(n, 1) == 1 ? Vec3(n[0]) : Vec3(n[0], n[1], n[2]);
}

void ReadField(const FieldValue& value, Vec4& field)
{
    std::array<float, 4> n{};
    const std::size_t count = value.ToFloats(n, 1);
    // ToFloats lets two and three numbers through, so they are refused here.
    if (count != 1 && count != 4)
        value.Fail("one number or four");
    field = count == 1 ? Vec4(n[0]) : Vec4(n[0], n[1], n[2], n[3]);
}

void ReadField(const FieldValue& value, Rect& field)
{
    std::array<float, 4> n{};
    value.ToFloats(n, 4);
    field = {n[0], n[1], n[2], n[3]};
}

void ReadField(const FieldValue& value, Color& field)
{
    if (value.Text().starts_with('#')) {
        const auto color = Color::Parse(value.Text());
        if (!color)
            value.Fail("a colour");
        field = *color;
        return;
    }
    // Alpha starts at 1 and may be left out: "1 0 0" gives {1, 0, 0, 1}.
    std::array<float, 4> n{1, 1, 1, 1};
    value.ToFloats(n, 3);
    field = {n[0], n[1], n[2], n[3]};
}

void ReadField(const FieldValue& value, Markup& field)
{
    // For an attribute this is the whole element that carries it, not just the attribute's text.
    field = value.element;
}

} // namespace engine
