#pragma once

#include "engine/scene/Fields.h"

#include <deque>

namespace engine {

/// Turns expanded markup into nodes, on which no hook has run yet. Faults are thrown as ContentError.
class TemplateBuilder {
public:
    static std::unique_ptr<Node> Build(const Markup& element, std::string_view defaultName, bool asTemplate);
    /// The root nodes of a <Scene>.
    static std::vector<std::unique_ptr<Node>> BuildScene(const Markup& scene);

private:
    struct Part {
        Component* component;
        Fields fields;
    };

    /// Fields are set once the whole tree stands, because they may name any node of it.
    struct Pending {
        Node* node;
        const Markup* element;
        /// The components that the element's attributes are offered to, in that order.
        std::vector<Part> parts;
        bool isAddition;
    };

    explicit TemplateBuilder(bool asTemplate) : mAsTemplate(asTemplate) {}

    std::unique_ptr<Node> BuildNode(const Markup& element, std::string_view defaultName);
    static Component& Require(Node& node, std::string_view typeName, const Markup& element, bool alwaysNew);
    static bool IsChildNode(const Markup& child, const Pending& parent);
    static bool SetNodeAttribute(Node& node, std::string_view name, const FieldValue& value);
    static bool SetField(Pending& pending, std::string_view name, const FieldValue& value);
    static void SetFields(Pending& pending);
    void Finish();

    std::deque<Pending> mPending;
    bool mAsTemplate;
};

} // namespace engine
