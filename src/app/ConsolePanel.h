#pragma once

#include "app/Prelude.h"

#include <deque>
#include <mutex>

namespace engine {
class RectTransform;
class Toggle;
} // namespace engine

/// A viewer of the engine log inside the game, for accounts on which the server switches it on.
class ConsolePanel : public Component {
public:
    static constexpr std::size_t kUIItemMax = 100;

    /// A stack trace on one line: each call followed by ", ", without empty lines and the log's own calls.
    static std::string CompactStackTrace(std::string_view stackTrace);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Item {
        std::int64_t Frame = 0;
        std::string Text;
        std::string StackTrace;
    };

    /// Runs on the thread that logs.
    void _OnLog(std::string_view line, std::string_view stackTrace, Log::Severity severity);
    void _DisplayItem(const Item& item);
    void _ToggleView();

    std::mutex mLock;
    /// The entries that wait to be shown, and the frame in which they are arriving.
    std::deque<Item> mDirtyItems;
    std::int64_t mFrame = 0;
    /// Entries that were pushed out before they could be shown.
    int mSkipped = 0;

    Ref<Node> mPanelRT;
    Ref<Node> mViewT;
    Ref<RectTransform> mScrollRT;
    Ref<RectTransform> mContentRT;
    Ref<RectTransform> mItemRT;
    Ref<Toggle> mAutoScrollToggle;
    bool mIsShown = false;
    int mLogIndex = 0;
    std::deque<Ref<Node>> mUIItems;
    Log::Subscription mListening;
};
