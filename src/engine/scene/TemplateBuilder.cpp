/*
 * Turns markup into nodes outside the scene, in two passes. BuildNode first creates the whole tree
 * of nodes and components and records in mPending which element describes which of them. Finish
 * then reads attributes and child elements into fields, when every node exists, so a field can
 * refer to a node further down the file. mPending keeps plain pointers to nodes and elements, so
 * both must stay in place until Finish has run.
 */
#include "engine/scene/TemplateBuilder.h"

#include <fmt/core.h>

namespace engine {

std::unique_ptr<Node> TemplateBuilder::Build(const Markup& element, std::string_view defaultName, bool asTemplate)
{
    TemplateBuilder builder(asTemplate);
    std::unique_ptr<Node> root = builder.BuildNode(element, defaultName);
    builder.Finish();
    return root;
}

std::vector<std::unique_ptr<Node>> TemplateBuilder::BuildScene(const Markup& scene)
{
    // Built under one node, so that the roots can name each other as "../Other".
    const Markup holder{.name = "Node", .children = scene.children, .file = scene.file, .line = scene.line};
    // The holder dies at the end of this statement, so each root's mParent must be cleared before
    // anything follows it. Paths such as "../Other" were read inside Build, while the holder still
    // stood.
    auto roots = std::move(Build(holder, "Scene", false)->mChildren);
    for (const auto& root : roots) {
        root->mParent = nullptr;
        root->Notify(&Component::OnParentChanged);
    }
    return roots;
}

std::unique_ptr<Node> TemplateBuilder::BuildNode(const Markup& element, std::string_view defaultName)
{
    std::unique_ptr<Node> node(new Node(element.Value("name", defaultName)));
    node->mIsTemplate = mAsTemplate;
    // This reference is used while further entries are appended, below and in the recursion, so
    // mPending must be a container whose references survive appending.
    Pending& pending = mPending.emplace_back(Pending{node.get(), &element, {}, false});
    // The order of parts decides who gets a field named without a type: the element's own
    // component first, then those of "with", then the rest. With <Node with="A B">, a field that
    // both have goes to A, while "B.size" reaches B.
    const auto offerTo = [&](Component& component) {
        if (std::ranges::find(pending.parts, &component, &Part::component) == pending.parts.end())
            pending.parts.push_back({&component, Fields::Of(component)});
    };
    if (element.name != "Node")
        offerTo(Require(*node, element.name, element, false));
    for (const std::string& typeName : SplitWords(element.Value("with")))
        offerTo(Require(*node, typeName, element, false));

    std::vector<Component*> additions;
    for (const Markup& child : element.children) {
        if (child.name != "Add")
            continue;
        // A second <Add> of one type is a second component; the first only describes one that is there anyway.
        const std::string typeName = child.Value("type");
        const bool again = std::ranges::any_of(additions, [&](Component* added) { return added->IsOfType(typeName); });
        Component* added = additions.emplace_back(&Require(*node, typeName, child, again));
        mPending.push_back({node.get(), &child, {{added, Fields::Of(*added)}}, true});
    }
    // Takes in the additions and whatever else is attached by now, so that the node's own entry
    // covers all of its components.
    for (const auto& component : node->mComponents)
        offerTo(*component);
    node->mChildren.reserve(element.children.size());
    for (const Markup& child : element.children) {
        if (IsChildNode(child, pending))
            node->Adopt(BuildNode(child, child.name));
    }
    return node;
}

Component& TemplateBuilder::Require(Node& node, std::string_view typeName, const Markup& element, bool alwaysNew)
{
    const ComponentType* type = ComponentType::Find(typeName);
    if (!type)
        element.Fail(fmt::format("no component \"{}\"", typeName));
    for (const auto& component : node.mComponents) {
        if (!alwaysNew && component->IsOfType(typeName))
            return *component;
    }
    return node.Attach(type->create());
}

bool TemplateBuilder::IsChildNode(const Markup& child, const Pending& parent)
{
    // BuildNode and SetFields both ask this, so a child element is either built as a node or read
    // as a field, never both. A component's name wins over a field of the same name, except inside
    // <Add>, where children are only fields.
    return !parent.isAddition && (child.name == "Node" || ComponentType::Find(child.name));
}

bool TemplateBuilder::SetNodeAttribute(Node& node, std::string_view name, const FieldValue& value)
{
    // Numbers left out keep what n holds: pos "3 4" gives (3, 4, 0). A single rot turns about z,
    // and a single scale applies to all axes, while scale "2 3" gives (2, 3, 1) because n[2] is
    // set to 1 first.
    std::array<float, 3> n{};
    if (name == "active") {
        ReadField(value, node.mActiveSelf);
    } else if (name == "tag") {
        ReadField(value, node.mTag);
    } else if (name == "layer") {
        detail::FieldType<int>::Read(value, node.mLayer);
    } else if (name == "pos") {
        value.ToFloats(n, 2);
        node.SetLocalPosition({n[0], n[1], n[2]});
    } else if (name == "rot") {
        node.SetLocalRotation(value.ToFloats(n, 1) == 1 ? Euler(0, 0, n[0]) : Euler(n[0], n[1], n[2]));
    } else if (name == "scale") {
        n[2] = 1;
        node.SetLocalScale(value.ToFloats(n, 1) == 1 ? Vec3(n[0]) : Vec3(n[0], n[1], n[2]));
    } else {
        // BuildNode has already used these two; they count as taken so that SetFields doesn't look
        // for a field of that name.
        return name == "name" || name == "with";
    }
    return true;
}

bool TemplateBuilder::SetField(Pending& pending, std::string_view name, const FieldValue& value)
{
    const auto dot = name.find('.');
    // Without a dot this is still the whole name, as npos + 1 wraps to 0.
    const std::string_view fieldName = name.substr(dot + 1);
    for (Part& part : pending.parts) {
        if (dot != std::string_view::npos && !part.component->IsOfType(name.substr(0, dot)))
            continue;
        if (fieldName == "enabled") {
            bool enabled = true;
            ReadField(value, enabled);
            part.component->SetEnabled(enabled);
            return true;
        }
        // Only a child element, which comes without text, is offered to ReadElement, and only
        // after the component's fields have declined it.
        if (part.fields.Read(fieldName, value) ||
            (!value.text && part.component->ReadElement(value.element, value.context)))
            return true;
    }
    return false;
}

void TemplateBuilder::SetFields(Pending& pending)
{
    const Markup& element = *pending.element;
    const FieldContext context{pending.node};
    for (const auto& attribute : element.attributes) {
        const FieldValue value{element, &attribute.value, context};
        const bool taken =
            pending.isAddition ? attribute.name == "type" : SetNodeAttribute(*pending.node, attribute.name, value);
        if (!taken && !SetField(pending, attribute.name, value))
            element.Fail(
                fmt::format("no component of \"{}\" has a field \"{}\"", pending.node->Name(), attribute.name));
    }
    for (const Markup& child : element.children) {
        if (child.name != "Add" && !IsChildNode(child, pending) &&
            !SetField(pending, child.name, {child, nullptr, context}))
            child.Fail(fmt::format("<{}> is neither a component nor a field", child.name));
    }
}

void TemplateBuilder::Finish()
{
    // A node's own entry precedes those of its <Add> elements, so where both set a field, the
    // <Add> has the last word.
    for (Pending& pending : mPending)
        SetFields(pending);
    for (const Pending& pending : mPending) {
        // The components of additions are also parts of their node's own entry, so skipping these
        // entries keeps the hook to one call per component.
        if (!pending.isAddition)
            std::ranges::for_each(pending.parts, &Component::OnFieldsChanged, &Part::component);
    }
}

} // namespace engine
