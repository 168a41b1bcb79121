#pragma once

#include "platform/services/Service.h"

#include <string>

namespace platform {

/// Large data files that a device keeps beside the installed package. Each path is empty when there is none.
/// A desktop has an expansion folder only if "expansion" exists in its home; Fetch copies from the inbox of that name.
class ExpansionFiles : public Service<ExpansionFiles> {
public:
    virtual std::string Folder() const = 0;
    virtual std::string MainFile(const std::string& folder) const = 0;
    virtual std::string PatchFile(const std::string& folder) const = 0;
    /// Starts fetching the files; they appear in the folder some time later.
    virtual void Fetch() = 0;

    static std::unique_ptr<ExpansionFiles> MakeDesktop();
};

} // namespace platform
