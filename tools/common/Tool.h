#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tools {

/// The body of a tool's main: checks the number of arguments, and turns an exception into a message and a failure.
inline int RunTool(int argc, char** argv, int expected, const char* usage,
                   const std::function<void(const std::vector<std::string>&)>& body)
{
    if (argc != expected + 1) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    try {
        body({argv + 1, argv + argc});
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace tools
