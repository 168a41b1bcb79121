#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Makes the classes derived from Base by name. Each registers itself in its own source file:
///     const Registry<Panel>::Entry<GamePanel> kEntry("GamePanel");
template <class Base, class... Args>
class Registry {
public:
    using Factory = std::unique_ptr<Base> (*)(Args...);

    template <class T>
    struct Entry {
        explicit Entry(std::string name)
        {
            Factories()[std::move(name)] = [](Args... args) -> std::unique_ptr<Base> {
                return std::make_unique<T>(std::forward<Args>(args)...);
            };
        }
    };

    /// Null for an unknown name.
    static std::unique_ptr<Base> Create(std::string_view name, Args... args)
    {
        const auto found = Factories().find(name);
        return found == Factories().end() ? nullptr : found->second(std::forward<Args>(args)...);
    }

    static bool Contains(std::string_view name) { return Factories().contains(name); }

private:
    static std::map<std::string, Factory, std::less<>>& Factories()
    {
        static std::map<std::string, Factory, std::less<>> factories;
        return factories;
    }
};

} // namespace engine

#define ENGINE_CONCAT_(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_(a, b)
