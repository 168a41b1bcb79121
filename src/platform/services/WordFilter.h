#pragma once

#include "platform/services/Service.h"

#include <string>
#include <vector>

namespace platform {

/// Finds offensive words. Its word lists come with a `WordFilterManager` component (see the template
/// "TextFilters/Prefabs/ChatFilter"), and it is ready while one exists. An empty list of sources means all of them;
/// a source without a word list is ignored.
class WordFilter : public Service<WordFilter> {
public:
    virtual bool IsReady() const = 0;
    virtual bool Contains(const std::string& text, const std::vector<std::string>& sources) const = 0;
    /// The text with each character of each offensive word masked.
    virtual std::string ReplaceAll(const std::string& text, const std::vector<std::string>& sources) const = 0;

    static std::unique_ptr<WordFilter> MakeDesktop();
};

} // namespace platform
