#pragma once

#include "engine/assets/Resources.h"
#include "engine/core/Decimal.h"
#include "engine/core/Enum.h"
#include "engine/core/Strings.h"
#include "engine/scene/Markup.h"
#include "engine/scene/Node.h"

#include <array>
#include <unordered_map>

namespace engine {

/// Where fields are being read: the node that paths start from, if any.
struct FieldContext {
    const Node* node = nullptr;
};

/// One authored value: the text of an attribute, or a whole element.
struct FieldValue {
    const Markup& element;
    const std::string* text;
    const FieldContext& context;

    /// The attribute's text; of an element, its attribute "value".
    std::string_view Text() const;
    [[noreturn]] void Fail(std::string_view expected) const;
    /// The node at the path that the text gives; with a leading "/", the template at that resource path.
    Ref<Node> ToNode() const;
    /// Fills `numbers` from the text, which gives all of them, or only the first `least`.
    std::size_t ToFloats(std::span<float> numbers, std::size_t least) const;
};

/// What a clip passes to the method that it calls.
struct AnimationEvent {
    std::string text;
    int integer = 0;
    float number = 0;
};

/// The copy of each node and component that is being cloned.
using CloneMap = std::unordered_map<const Tracked*, Tracked*>;

/// The named fields of one object, as its Bind method lists them. A field can be
/// - a bool, number, string, enumeration (by name; flags joined by "|"), Vec2, Vec3, Vec4, Rect or Color;
/// - a Ref to a node or component (by path), or a shared_ptr to a sprite, sound or other Asset (by resource path);
/// - a struct that has a Bind method, or a shared_ptr to one (made by its "type" when that is in a Registry);
/// - an optional, vector or array of these: words in one attribute, or one element each;
/// - a Markup, which keeps the element as it is;
/// - any type for which there is a function `void ReadField(const FieldValue&, T&)` in its namespace.
class Fields {
public:
    struct Operations {
        void (*read)(void* field, const FieldValue& value, std::size_t occurrence);
        void (*copy)(void* to, void* from, const CloneMap& clones);
        /// How many floats the field is made of; 0 for any other type.
        int floats;
        bool isBool;
    };

    struct Field {
        std::string_view name;
        void* address = nullptr;
        const Operations* operations = nullptr;
        std::function<void(const FieldValue&)> setter;
    };

    template <class T>
    static Fields Of(T& object)
    {
        Fields fields;
        object.Bind(fields);
        return fields;
    }

    /// The fields that a copy goes through, in the order of Of: the setters and methods, which a copy skips, are
    /// left out, as clones of large trees bind every component twice.
    template <class T>
    static Fields ForCopy(T& object)
    {
        constexpr std::size_t kMostFieldsOfAWidget = 32;
        Fields fields;
        fields.mForCopy = true;
        fields.mFields.reserve(kMostFieldsOfAWidget);
        object.Bind(fields);
        return fields;
    }

    /// The name must be a literal.
    template <class T>
    void operator()(std::string_view name, T& field);

    /// A shorthand attribute that sets other fields. It is neither cloned nor animated.
    template <class T>
    void Setter(std::string_view name, std::function<void(T)> set);

    /// A method that animation events can call by name. It takes an AnimationEvent or nothing.
    template <class F>
    void Method(std::string_view name, F call)
    {
        if (mForCopy)
            return;
        if constexpr (std::is_invocable_v<F>)
            mMethods.emplace_back(name, [call](const AnimationEvent&) { call(); });
        else
            mMethods.emplace_back(name, std::move(call));
    }

    const Field* Find(std::string_view name) const;
    /// False when there is no such field.
    bool Read(std::string_view name, const FieldValue& value);
    /// Sets the fields from all attributes and children of an element. Other children are offered to `owner`.
    void Read(const Markup& element, const FieldContext& context, Authored* owner = nullptr);
    void CopyFrom(const Fields& source, const CloneMap& clones);
    /// False when there is no such method.
    bool Call(std::string_view name, const AnimationEvent& event) const;

private:
    std::vector<Field> mFields;
    std::vector<std::pair<std::string_view, std::function<void(const AnimationEvent&)>>> mMethods;
    std::vector<const Field*> mReadElements;
    bool mForCopy = false;
};

template <class T>
concept Bindable = requires(T& object, Fields& fields)
{
    object.Bind(fields);
};

void ReadField(const FieldValue& value, bool& field);
void ReadField(const FieldValue& value, std::string& field);
void ReadField(const FieldValue& value, Vec2& field);
void ReadField(const FieldValue& value, Vec3& field);
void ReadField(const FieldValue& value, Vec4& field);
void ReadField(const FieldValue& value, Rect& field);
void ReadField(const FieldValue& value, Color& field);
void ReadField(const FieldValue& value, Markup& field);
void ReadField(const FieldValue& value, Decimal& field);

namespace detail {

/// Reads and copies a field of type T.
template <class T>
struct FieldType {
    static void Read(const FieldValue& value, T& field, std::size_t /*occurrence*/ = 0)
    {
        if constexpr (requires { ReadField(value, field); }) {
            ReadField(value, field);
        } else if constexpr (std::is_enum_v<T>) {
            field = ReadEnum(value);
        } else if constexpr (std::is_arithmetic_v<T>) {
            const auto number = ParseNumber<T>(value.Text());
            if (!number)
                value.Fail("a number");
            field = *number;
        } else {
            if (value.text)
                value.Fail("an element of its own");
            Authored* owner = nullptr;
            if constexpr (std::derived_from<T, Authored>)
                owner = &field;
            Fields::Of(field).Read(value.element, value.context, owner);
        }
    }

    static void Copy(T& to, T& from, const CloneMap& clones)
    {
        if constexpr (std::is_copy_assignable_v<T>)
            to = from;
        if constexpr (Bindable<T>)
            Fields::ForCopy(to).CopyFrom(Fields::ForCopy(from), clones);
    }

private:
    static T ReadEnum(const FieldValue& value)
    {
        std::underlying_type_t<T> bits = 0;
        for (const std::string& word : Split(value.Text(), '|')) {
            if (const auto member = ParseEnum<T>(Trim(word)))
                bits |= ToUnderlying(*member);
            else if (const auto number = ParseNumber<decltype(bits)>(word))
                bits |= *number;
            else
                value.Fail("the name of a member");
        }
        return static_cast<T>(bits);
    }
};

template <class T>
struct FieldType<Ref<T>> {
    static void Read(const FieldValue& value, Ref<T>& field, std::size_t = 0)
    {
        const Ref<Node> node = value.ToNode();
        if constexpr (std::same_as<T, Node>) {
            field = node;
        } else {
            field = node ? node->Get<T>() : nullptr;
            if (node && !field)
                value.Fail("a node with the right component");
        }
    }

    static void Copy(Ref<T>& to, const Ref<T>& from, const CloneMap& clones)
    {
        const auto clone = clones.find(from.Get());
        to = clone == clones.end() ? from : Ref<T>(static_cast<T*>(clone->second));
    }
};

template <class T>
struct FieldType<std::shared_ptr<T>> {
    using Plain = std::remove_const_t<T>;

    static void Read(const FieldValue& value, std::shared_ptr<T>& field, std::size_t = 0)
    {
        if constexpr (std::derived_from<Plain, Asset>) {
            if (value.text || value.element.Find("value") || !std::is_default_constructible_v<Plain>) {
                field = value.Text().empty() ? nullptr : Resources::TryLoad<Plain>(value.Text());
                if (!field && !value.Text().empty())
                    value.Fail("the path of a resource of the right kind");
                return;
            }
        }
        field = ReadInPlace(value);
    }

    // Authored records do not change, so clones share them.
    static void Copy(std::shared_ptr<T>& to, const std::shared_ptr<T>& from, const CloneMap&) { to = from; }

private:
    static std::shared_ptr<Plain> ReadInPlace(const FieldValue& value)
    {
        Markup element = value.element;
        std::shared_ptr<Plain> record = Registry<Plain>::Create(element.Value("type"));
        if (record)
            std::erase_if(element.attributes, [](const auto& attribute) { return attribute.name == "type"; });
        else if constexpr (std::is_default_constructible_v<Plain>)
            record = std::make_shared<Plain>();
        if (!record)
            element.Fail("unknown type \"" + element.Value("type") + "\"");
        FieldType<Plain>::Read({element, value.text, value.context}, *record);
        return record;
    }
};

template <class T>
struct FieldType<std::optional<T>> {
    static void Read(const FieldValue& value, std::optional<T>& field, std::size_t occurrence = 0)
    {
        FieldType<T>::Read(value, field ? *field : field.emplace(), occurrence);
    }

    static void Copy(std::optional<T>& to, std::optional<T>& from, const CloneMap& clones)
    {
        to.reset();
        if (from)
            FieldType<T>::Copy(to.emplace(), *from, clones);
    }
};

template <class List>
struct ListType {
    using Item = FieldType<typename List::value_type>;
    static constexpr bool kGrows = requires(List & list) { list.resize(0); };

    static void Read(const FieldValue& value, List& field, std::size_t occurrence = 0)
    {
        if constexpr (kGrows)
            field.resize(occurrence);
        if (!value.text)
            return ReadItem(value, field, occurrence);
        for (const std::string& word : SplitWords(*value.text))
            ReadItem({value.element, &word, value.context}, field, occurrence++);
    }

    static void Copy(List& to, List& from, const CloneMap& clones)
    {
        if constexpr (kGrows)
            to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            Item::Copy(to[i], from[i], clones);
    }

private:
    static void ReadItem(const FieldValue& value, List& field, std::size_t index)
    {
        if constexpr (kGrows)
            field.emplace_back();
        if (index >= field.size())
            value.Fail("fewer entries");
        Item::Read(value, field[index]);
    }
};

template <class T>
struct FieldType<std::vector<T>> : ListType<std::vector<T>> {
};

template <class T, std::size_t N>
struct FieldType<std::array<T, N>> : ListType<std::array<T, N>> {
};

template <class T, class... Options>
inline constexpr bool kIsOneOf = (std::is_same_v<T, Options> || ...);

template <class T>
inline constexpr Fields::Operations kFieldOperations = {
    [](void* field, const FieldValue& value, std::size_t occurrence) {
        FieldType<T>::Read(value, *static_cast<T*>(field), occurrence);
    },
    [](void* to, void* from, const CloneMap& clones) {
        FieldType<T>::Copy(*static_cast<T*>(to), *static_cast<T*>(from), clones);
    },
    kIsOneOf<T, float, Vec2, Vec3, Vec4, Color> ? static_cast<int>(sizeof(T)) / 4 : 0,
    std::is_same_v<T, bool>,
};

} // namespace detail

template <class T>
void Fields::operator()(std::string_view name, T& field)
{
    mFields.push_back({name, &field, &detail::kFieldOperations<T>, nullptr});
}

template <class T>
void Fields::Setter(std::string_view name, std::function<void(T)> set)
{
    if (mForCopy)
        return;
    mFields.push_back({name, nullptr, nullptr, [set = std::move(set)](const FieldValue& value) {
                           T read{};
                           detail::FieldType<T>::Read(value, read);
                           set(std::move(read));
                       }});
}

} // namespace engine
