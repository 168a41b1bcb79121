#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Input = std::span<const std::uint8_t>;

inline std::string_view AsText(Input input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

/// For what must hold of whatever a reader makes of its bytes.
inline void Require(bool holds, const char* what)
{
    if (!holds)
        throw std::logic_error(what);
}

/// Something that reads outside bytes. Whatever they are, Feed must return: no crash, no sanitizer report and no
/// exception. Some targets start the game, so a process can have only one in its life.
class Target {
public:
    virtual ~Target() = default;
    virtual void Feed(Input input) = 0;
};

/// The seeds of each target are in the folder of the same name under corpus/.
std::vector<std::string> TargetNames();
/// Throws for an unknown name.
std::unique_ptr<Target> MakeTarget(const std::string& name);

} // namespace fuzz
