/*
 * Turns content XML into a tree of Markup and works out its templates, parameters, styles,
 * conditions, repeats and overrides. Parse reads the text with pugixml and gives each element its
 * file and line, so that Fail can point at the source later. Expanded builds a second tree and
 * leaves the parsed one untouched: Expander walks the source recursively and carries a Scope of
 * parameters and styles downwards. Scopes and caches hold bare pointers into the parsed files, so
 * what the Includer returns has to stay alive until the expansion ends.
 */
#include "engine/scene/Markup.h"

#include "engine/core/Strings.h"

#include <fmt/core.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <optional>

namespace engine {
namespace {

// Bounds three recursions: the XML's own nesting, the nesting of elements during expansion, and
// styles based on styles. Without it a loop in the content would overflow the stack.
constexpr int kDeepestNesting = 100;
// The largest difference between "to" and "from". Both ends count, so 0 to 1000 passes and makes
// 1001 items.
constexpr int kLongestRepeat = 1000;
constexpr std::string_view kSharedStyles = "Styles";

class Parser {
public:
    Parser(std::string_view xml, std::string fileName) : mFile(std::make_shared<std::string>(std::move(fileName)))
    {
        for (auto at = xml.find('\n'); at != std::string_view::npos; at = xml.find('\n', at + 1))
            mLineEnds.push_back(static_cast<std::ptrdiff_t>(at));
    }

    Markup At(std::ptrdiff_t offset) const
    {
        return {.file = mFile,
                .line = static_cast<int>(std::ranges::lower_bound(mLineEnds, offset) - mLineEnds.begin()) + 1};
    }

    Markup Convert(pugi::xml_node source, int depth) const
    {
        Markup element = At(source.offset_debug());
        if (source.type() != pugi::node_element)
            element.Fail("stray text between elements");
        if (depth > kDeepestNesting)
            element.Fail("nested too deeply");
        element.name = source.name();
        for (const pugi::xml_attribute attribute : source.attributes())
            element.attributes.push_back({attribute.name(), attribute.value()});
        for (const pugi::xml_node child : source.children())
            element.children.push_back(Convert(child, depth + 1));
        return element;
    }

private:
    std::shared_ptr<const std::string> mFile;
    std::vector<std::ptrdiff_t> mLineEnds;
};

/// The parameters and the styles that an element can see.
struct Scope {
    std::map<std::string, std::string, std::less<>> values;
    std::map<std::string, const Markup*, std::less<>> styles;
};

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Works out "2*i+1", strictly from left to right.
std::string Calculate(std::string_view formula, const Scope& scope, const Markup& where)
{
    // A formula that is just a name gives its value unchanged, so it may hold any text, not only a
    // number.
    if (const auto plain = scope.values.find(formula); plain != scope.values.end())
        return plain->second;
    double result = 0;
    // Starts as 0 plus the first term. "2*i+1" with i = 4 goes 2, 8, 9, and "1+2*3" gives 9 too,
    // since no operator binds tighter.
    for (char operation = '+'; !formula.empty();) {
        // The search starts at the second character, so a leading sign stays in its term: "2*-3"
        // has the terms "2" and "-3".
        const auto length = std::min(formula.find_first_of("+-*/", 1), formula.size());
        const std::string_view term = Trim(formula.substr(0, length));
        const auto named = scope.values.find(term);
        const auto number = ParseNumber<double>(named == scope.values.end() ? term : named->second);
        if (!number)
            where.Fail(fmt::format("\"{}\" is neither a number nor a parameter that holds one", term));
        result = operation == '+'   ? result + *number
                 : operation == '-' ? result - *number
                 : operation == '*' ? result * *number
                                    : result / *number;
        operation = length < formula.size() ? formula[length] : '+';
        formula.remove_prefix(std::min(length + 1, formula.size()));
    }
    return fmt::format("{:.9g}", result);
}

// Replaces "$name" and "${formula}", and turns "$$" into "$". Replacements go straight to the
// result and only the remaining text is searched, so a "$" inside a value is not expanded again.
std::string Substitute(std::string_view text, const Scope& scope, const Markup& where)
{
    std::string result;
    for (auto at = text.find('$'); at != std::string_view::npos; at = text.find('$')) {
        result += text.substr(0, at);
        text.remove_prefix(at + 1);
        if (text.starts_with('$')) {
            result += '$';
            text.remove_prefix(1);
            continue;
        }
        if (const auto close = text.find('}'); text.starts_with('{') && close != std::string_view::npos) {
            result += Calculate(text.substr(1, close - 1), scope, where);
            text.remove_prefix(close + 1);
            continue;
        }
        const std::string_view word = text.substr(0, std::ranges::find_if_not(text, IsWordCharacter) - text.begin());
        const auto value = scope.values.find(word);
        // An unknown word fails only if it starts with a letter or an underscore, so "$5" passes
        // as plain text.
        if (value == scope.values.end() && !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])))
            where.Fail(fmt::format("no parameter \"{}\"", word));
        result += value == scope.values.end() ? "$" + std::string(word) : value->second;
        text.remove_prefix(word.size());
    }
    return result += text;
}

/// Room for `more` items at once, still growing by doubling when added to again and again.
template <class T>
void MakeRoom(std::vector<T>& items, std::size_t more)
{
    if (items.size() + more > items.capacity())
        items.reserve(std::max(items.size() + more, 2 * items.capacity()));
}

/// Sets an attribute, except that components named by "with" add up.
void Merge(Markup& target, std::string_view name, std::string value)
{
    const std::string* old = name == "with" ? target.Find("with") : nullptr;
    // The joined text is built before Set runs, because Set shifts the attributes that `old`
    // points into.
    target.Set(name, old ? *old + " " + value : std::move(value));
}

class Expander {
public:
    explicit Expander(const Markup::Includer& include) : mInclude(include) {}

    /// Expands a file's root. `arguments` loses those attributes that the file declares as parameters.
    Markup File(const Markup& root, std::vector<Markup::Attribute>& arguments)
    {
        // Starts empty, so a template sees nothing of its user's parameters or styles but what
        // comes in as arguments.
        Scope scope;
        for (const Markup& child : root.children) {
            if (child.name != "Param")
                continue;
            const std::string name = child.Value("name");
            const auto given = std::ranges::find(arguments, name, &Markup::Attribute::name);
            // A default may use the parameters declared above it; one declared below is still
            // unknown and fails.
            scope.values[name] =
                given != arguments.end() ? given->value : Substitute(child.Value("default"), scope, child);
            // What is left in `arguments` becomes attributes of the root, so an argument taken as
            // a parameter must go.
            if (given != arguments.end())
                arguments.erase(given);
        }
        return Element(root, scope);
    }

private:
    // The order matters: local styles enter the scope before the attributes that may name them,
    // and the children come after the include, so that a Set inside a Use finds the template's
    // elements.
    Markup Element(const Markup& source, const Scope& outer)
    {
        if (++mDepth > kDeepestNesting)
            source.Fail("nested too deeply: does a file include itself?");
        std::optional<Scope> own;
        for (const Markup& child : source.children) {
            // The outer scope is copied at the first Style only. A style declared here replaces an
            // inherited one of the same name.
            if (child.name == "Style")
                (own ? *own : own.emplace(outer)).styles[child.Value("name")] = &child;
        }
        const Scope& scope = own ? *own : outer;

        Markup element{.name = source.name, .file = source.file, .line = source.line};
        AddAttributes(element, source, scope, 0);
        if (element.name == "Use")
            element = Included(std::move(element));
        AddChildren(element, source, scope);
        --mDepth;
        return element;
    }

    // Arguments that the file declares as parameters feed its scope, and the rest are laid over
    // its root. If the file has a Param "size", size="2" sets that parameter while color="red"
    // lands on the root.
    Markup Included(Markup use)
    {
        const Markup* file = Document(use.Value("template"));
        if (!file)
            use.Fail(fmt::format("no template \"{}\"", use.Value("template")));
        std::erase_if(use.attributes, [](const auto& attribute) { return attribute.name == "template"; });
        Markup element = File(*file, use.attributes);
        for (const auto& attribute : use.attributes)
            Merge(element, attribute.name, attribute.value);
        // Later faults in this element are then reported where the template is used, not inside
        // it.
        element.file = use.file;
        element.line = use.line;
        return element;
    }

    // Later settings win, so the styles go first, in the order listed, and the element's own
    // attributes last. A style based on another follows the same rule. The "$" names in a style
    // are read in the scope of the element that uses it.
    void AddAttributes(Markup& target, const Markup& source, const Scope& scope, int styleDepth)
    {
        if (styleDepth > kDeepestNesting)
            source.Fail("a style is based on itself");
        for (const std::string& name : SplitWords(Substitute(source.Value("style"), scope, source)))
            AddAttributes(target, Style(name, scope, source), scope, styleDepth + 1);
        MakeRoom(target.attributes, source.attributes.size());
        for (const auto& attribute : source.attributes) {
            // These steer the expansion and stay out of the result. A Style's name would otherwise
            // rename its users.
            const bool isOwn = attribute.name == "style" || attribute.name == "if" || attribute.name == "unless" ||
                               (attribute.name == "name" && source.name == "Style");
            if (!isOwn)
                Merge(target, attribute.name, Substitute(attribute.value, scope, source));
        }
    }

    const Markup& Style(const std::string& name, const Scope& scope, const Markup& where)
    {
        if (const auto local = scope.styles.find(name); local != scope.styles.end())
            return *local->second;
        if (const auto shared = SharedStyles().find(name); shared != SharedStyles().end())
            return *shared->second;
        where.Fail(fmt::format("no style \"{}\"", name));
    }

    /// Files are looked up once for each expansion: a kit template is included many times over.
    const Markup* Document(const std::string& path)
    {
        const auto [known, isNew] = mDocuments.try_emplace(path, nullptr);
        if (isNew)
            known->second = mInclude(path);
        return known->second;
    }

    /// The shared styles by name, the first of a name winning.
    const std::map<std::string_view, const Markup*, std::less<>>& SharedStyles()
    {
        if (!mSharedStyles) {
            // Made before the lookup, so that without a shared file the empty map stands and the
            // search is not repeated.
            mSharedStyles.emplace();
            if (const Markup* shared = Document(std::string(kSharedStyles))) {
                for (const Markup& style : shared->children) {
                    if (const std::string* name = style.Find("name"))
                        mSharedStyles->try_emplace(*name, &style);
                }
            }
        }
        return *mSharedStyles;
    }

    static bool IsWanted(const Markup& element, const Scope& scope)
    {
        const auto holds = [&](const std::string& condition) {
            const std::string value = Substitute(condition, scope, element);
            // Only empty text, "false" and "0" count as no; "0.0" counts as yes.
            return !value.empty() && value != "false" && value != "0";
        };
        const std::string* condition = element.Find("if");
        const std::string* exception = element.Find("unless");
        return (!condition || holds(*condition)) && (!exception || !holds(*exception));
    }

    void AddChildren(Markup& target, const Markup& source, const Scope& scope)
    {
        MakeRoom(target.children, source.children.size());
        for (const Markup& child : source.children) {
            // Conditions are tested before the child is expanded, so nothing inside an unwanted
            // branch is evaluated or can fail. This lets a template include itself under an "if"
            // that ends at some point.
            if (child.name == "Param" || child.name == "Style" || !IsWanted(child, scope))
                continue;
            if (child.name == "Repeat")
                Repeat(target, child, scope);
            else if (child.name == "Set")
                Override(target, child, scope);
            else
                target.children.push_back(Element(child, scope));
        }
    }

    // Adds the children once per item straight to `target`, so the Repeat itself leaves no
    // element. from="2" to="4" gives the items 2, 3, 4 with index 0, 1, 2. A "from" above "to"
    // gives none.
    void Repeat(Markup& target, const Markup& repeat, const Scope& outer)
    {
        const auto value = [&](const char* name, const char* usual) {
            return Substitute(repeat.Value(name, usual), outer, repeat);
        };
        std::vector<std::string> items = SplitWords(value("in", ""));
        if (!repeat.Find("in")) {
            const auto from = ParseNumber<int>(value("from", "0"));
            const auto to = ParseNumber<int>(value("to", ""));
            // Counted in 64 bits, because the difference of two ints can overflow, as would an int
            // counter below when "to" is the largest int.
            if (!from || !to || std::int64_t{*to} - *from > kLongestRepeat)
                repeat.Fail("a repeat needs \"in\", or the numbers \"from\" and \"to\"");
            for (std::int64_t number = *from; number <= *to; ++number)
                items.push_back(std::to_string(number));
        }
        Scope scope = outer;
        for (int index = 0; const std::string& item : items) {
            scope.values[value("var", "i")] = item;
            // Set after the item, so a variable that is itself called "index" holds the counter.
            scope.values["index"] = std::to_string(index++);
            AddChildren(target, repeat, scope);
        }
    }

    // Changes an element already added to `parent`, so a Set must come after what it changes.
    // "Panel/Title" steps to the child Panel, then to its child Title. A child without a "name"
    // goes by its element's name.
    void Override(Markup& parent, const Markup& set, const Scope& scope)
    {
        Markup* target = &parent;
        for (const std::string& step : Split(Substitute(set.Value("path"), scope, set), '/')) {
            const auto child = std::ranges::find_if(target->children,
                                                    [&](const Markup& c) { return c.Value("name", c.name) == step; });
            if (child == target->children.end())
                set.Fail(fmt::format("no child \"{}\" to set", step));
            target = &*child;
        }
        Markup changes;
        AddAttributes(changes, set, scope, 0);
        for (const auto& attribute : changes.attributes) {
            if (attribute.name != "path")
                Merge(*target, attribute.name, attribute.value);
        }
        AddChildren(*target, set, scope);
    }

    const Markup::Includer& mInclude;
    std::map<std::string, const Markup*, std::less<>> mDocuments;
    std::optional<std::map<std::string_view, const Markup*, std::less<>>> mSharedStyles;
    int mDepth = 0;
};

} // namespace

Markup Markup::Parse(std::string_view xml, std::string fileName)
{
    const Parser parser(xml, std::move(fileName));
    pugi::xml_document document;
    // The encoding is stated, not detected, so pugixml converts nothing and its offsets match the
    // newlines counted in `xml`.
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        parser.At(result.offset).Fail(result.description());
    return parser.Convert(document.document_element(), 0);
}

Markup Markup::Expanded(const Includer& include) const
{
    std::vector<Attribute> noArguments;
    return Expander(include).File(*this, noArguments);
}

const std::string* Markup::Find(std::string_view attribute) const
{
    const auto found = std::ranges::find(attributes, attribute, &Attribute::name);
    return found == attributes.end() ? nullptr : &found->value;
}

std::string Markup::Value(std::string_view attribute, std::string_view fallback) const
{
    const std::string* value = Find(attribute);
    return value ? *value : std::string(fallback);
}

void Markup::Set(std::string_view attribute, std::string value)
{
    // Attributes take effect in their order, so an override goes last.
    const auto old = std::ranges::find(attributes, attribute, &Attribute::name);
    if (old == attributes.end()) {
        attributes.push_back({std::string(attribute), std::move(value)});
        return;
    }
    // Moves the old attribute to the end and keeps the others in order: setting a in a, b, c gives
    // b, c, a.
    std::rotate(old, old + 1, attributes.end());
    attributes.back().value = std::move(value);
}

void Markup::Fail(std::string_view message) const
{
    throw ContentError(fmt::format("{}:{}: {}", file ? *file : "?", line, message));
}

} // namespace engine
