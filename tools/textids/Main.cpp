// Writes the header that gives the code its text ids.

#include "tools/common/Csv.h"
#include "tools/common/TextList.h"
#include "tools/common/Tool.h"

#include <fmt/core.h>

namespace {

constexpr auto kHeader = R"(// Made from assets/texts; edit those tables instead.
#pragma once

#include <string_view>

namespace LocaleIds {{

enum class kStrings {{
    None = 0,
{}}};

enum class kResources {{ None = 0, icon0 = 1 }};

/// The member's name; empty for a number that has none.
constexpr std::string_view NameOf(kStrings id)
{{
    switch (static_cast<int>(id)) {{
    case 0: return "None";
{}    }}
    return {{}};
}}

}} // namespace LocaleIds
)";

std::string Header(const std::vector<tools::TextEntry>& texts)
{
    std::string members;
    std::string names;
    for (const auto& text : texts) {
        if (!text.inCode)
            continue;
        members += fmt::format("    {} = {},\n", text.name, text.id);
        names += fmt::format("    case {}: return \"{}\";\n", text.id, text.name);
    }
    return fmt::format(kHeader, members, names);
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool(argc, argv, 2, "TEXTS-FOLDER HEADER",
                          [](const auto& args) { tools::WriteIfChanged(args[1], Header(tools::ReadTexts(args[0]))); });
}
