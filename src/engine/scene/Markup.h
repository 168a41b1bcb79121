#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A fault in a content file. Its text begins with the file's name.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An element of a content file (docs/content.md).
struct Markup {
    struct Attribute {
        std::string name;
        std::string value;
    };

    /// Gives the parsed file at a resource path, or null.
    using Includer = std::function<const Markup*(std::string_view path)>;

    std::string name;
    std::vector<Attribute> attributes;
    std::vector<Markup> children;
    std::shared_ptr<const std::string> file;
    int line = 0;

    static Markup Parse(std::string_view xml, std::string fileName);

    /// This element with its styles, parameters, includes, overrides and repeats worked out.
    Markup Expanded(const Includer& include) const;

    /// The attribute's value, or null.
    const std::string* Find(std::string_view attribute) const;
    std::string Value(std::string_view attribute, std::string_view fallback = {}) const;
    void Set(std::string_view attribute, std::string value);

    /// Throws a ContentError that names this element's file and line.
    [[noreturn]] void Fail(std::string_view message) const;
};

} // namespace engine
