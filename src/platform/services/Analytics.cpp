/*
 * Sets the flag before calling Update, so a repeated run does nothing until Reset.
 */
#include "platform/services/Analytics.h"

namespace platform {

engine::Routine UserReportingUpdater::Run()
{
    if (!std::exchange(mDone, true))
        UserReporting::Get().Update();
    co_return;
}

} // namespace platform
