/*
 * Shows log lines as rows in a scrolling panel. The thread that logs puts each line in a queue
 * under a lock, and OnUpdate takes the whole queue once a frame and builds the rows. Both the
 * queue and the rows are capped at the same number, and the oldest go first.
 */
#include "app/ConsolePanel.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "ui/Gfx.h"

REGISTER_COMPONENT(ConsolePanel);

void ConsolePanel::OnCreate()
{
    if (const Ref<Node> earlier = GetNode().TryFind("ConsolePanel"))
        earlier->Destroy();
    // Set before subscribing, because a line may arrive from another thread straight afterwards.
    mFrame = Time::FrameCount();
    mListening = Log::Subscription([this](Log::Severity severity, std::string_view line, std::string_view stackTrace) {
        _OnLog(line, stackTrace, severity);
    });

    mPanelRT = Gfx::Load("UI/Panels/ConsolePanel", &GetNode());
    mPanelRT->SetName("ConsolePanel");
    mPanelRT->SetActive(true);
    mPanelRT->Find<Button>("OpenBut")->onClick.Add(this, &ConsolePanel::_ToggleView);

    mViewT = mPanelRT->Find("View");
    mViewT->SetActive(false);
    mScrollRT = mViewT->Find<RectTransform>("Scroll");
    mContentRT = mViewT->Find<RectTransform>("Scroll/Viewport/Content");
    mItemRT = mContentRT->GetNode().Find<RectTransform>("Item");
    mItemRT->GetNode().SetActive(false);
    mAutoScrollToggle = mViewT->Find<Toggle>("AutoScrollToggle");
}

void ConsolePanel::OnDestroy()
{
    // Ends the subscription first, so that new lines stop before the panel goes.
    mListening = {};
    if (mPanelRT)
        mPanelRT->Destroy();
}

std::string ConsolePanel::CompactStackTrace(std::string_view stackTrace)
{
    std::string compact;
    for (const std::string& frame : Split(stackTrace, '\n')) {
        if (!frame.empty() && !Log::NamesLogCall(frame))
            compact.append(frame).append(", ");
    }
    return compact;
}

void ConsolePanel::_OnLog(std::string_view line, std::string_view stackTrace, Log::Severity /*severity*/)
{
    const std::scoped_lock lock(mLock);
    // A full queue loses its oldest entry, which is counted so that the numbering still includes
    // it.
    if (mDirtyItems.size() == kUIItemMax) {
        mDirtyItems.pop_front();
        ++mSkipped;
    }
    mDirtyItems.push_back({mFrame, ReplaceAll(line, "\n", " "), CompactStackTrace(stackTrace)});
}

void ConsolePanel::OnUpdate()
{
    // Shown outside the lock, because showing may itself log.
    std::deque<Item> arrived;
    {
        const std::scoped_lock lock(mLock);
        arrived.swap(mDirtyItems);
        // Skipped entries keep their places: if 130 lines arrive before the first update, 30 are
        // skipped and the first row shown sits 30 heights down.
        mLogIndex += std::exchange(mSkipped, 0);
        // Refreshed under the lock for _OnLog, which stamps entries with it on other threads.
        mFrame = Time::FrameCount();
    }
    for (const Item& item : arrived)
        _DisplayItem(item);
}

void ConsolePanel::_DisplayItem(const Item& item)
{
    // Removing an old row does not move the others, as positions follow mLogIndex and not the
    // number of rows.
    if (mUIItems.size() == kUIItemMax) {
        mUIItems.front()->Destroy();
        mUIItems.pop_front();
    }

    const float height = mItemRT->Height();
    const Ref<Node> row = mItemRT->GetNode().Clone(&mContentRT->GetNode());
    row->SetActive(true);
    row->Get<RectTransform>()->SetAnchoredPosition({0, -height * static_cast<float>(mLogIndex)});
    row->Find<Text>("Text")->SetPlainText(Format("{0} : {1}\n{2}", item.Frame, item.Text, item.StackTrace));
    mUIItems.push_back(row);

    // The content is stretched over the scroll area, so its size delta is the part that does not fit.
    const float overflow = height * static_cast<float>(++mLogIndex) - mScrollRT->Height();
    // With rows 20 high and a scroll area of 500, the 30th entry gives 600 - 500 = 100. Below zero
    // everything fits, and the position stays at 0.
    mContentRT->SetSizeDelta({mContentRT->SizeDelta().x, overflow});
    if (mAutoScrollToggle->IsOn())
        mContentRT->SetAnchoredPosition({0, std::max(overflow, 0.0f)});
}

void ConsolePanel::_ToggleView()
{
    mIsShown = !mIsShown;
    mViewT->SetActive(mIsShown);
}
