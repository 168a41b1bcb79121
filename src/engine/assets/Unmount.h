#pragma once

namespace engine {

/// Closes the packaged content that Resources::Mount opened, destroying the templates loaded from it, so that only
/// the open bundles are looked in until the next Mount.
void Unmount();

} // namespace engine
