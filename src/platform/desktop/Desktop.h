#pragma once

#include "engine/core/Event.h"
#include "engine/core/Json.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "platform/Platform.h"

#include <functional>
#include <string>
#include <vector>

/// What the desktop forms of the device's services share.
namespace platform::desktop {

/// Adds what a service would have sent to "outbox/<name>.jsonl" in the home folder, which is kept to a modest size.
void Record(const std::string& name, const engine::Json& entry);

/// Removes the JSON files of the folder "inbox/<name>" and gives their contents, in the order of their names.
std::vector<engine::Json> TakeInbox(const std::string& name);

/// Random hexadecimal digits in the form of a UUID.
std::string NewId();

/// The id of that name in this home folder, made the first time. Empty when it cannot be kept.
std::string KeptId(const std::string& name);

/// Calls back in the next poll, unless the callback is empty.
template <class Callback, class... Args>
void Answer(Callback callback, Args... args)
{
    if (callback)
        Post([callback = std::move(callback), args...] { callback(args...); });
}

/// Lets something happen at once, and from then on at most once in so many real seconds.
class Every {
public:
    explicit Every(double seconds) : mPeriod(seconds) {}

    bool IsDue()
    {
        const bool due = engine::Time::Real() >= mNext;
        if (due)
            mNext = engine::Time::Real() + mPeriod;
        return due;
    }

private:
    double mPeriod;
    double mNext = 0;
};

/// A screen of the device's own, made from a template and shown above the game until it is closed or goes out of scope.
class Sheet {
public:
    Sheet() = default;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet() { Close(); }

    /// False when there is no such template.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return static_cast<bool>(mRoot); }
    engine::Node& Root() const { return *mRoot; }

    void SetText(std::string_view child, std::string text) const;
    /// The action may use the sheet's owner, since the button does not outlive the sheet.
    void OnClick(std::string_view child, std::function<void()> action) const;

private:
    engine::Ref<engine::Node> mRoot;
};

} // namespace platform::desktop
