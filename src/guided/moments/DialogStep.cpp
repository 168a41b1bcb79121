#include "guided/moments/DialogStep.h"

#include "ui/UIMan.h"

#include <algorithm>

namespace Quorvane::TeachingMoments {

void DialogStep::Enter()
{
    TeachingMomentState::Enter();
    // From the next update on: what the step before handed over may still be on its way to the screen, as a new
    // hero's fanfare is, which follows the news of the unlock that ends the step before.
    mAwaitsRewards = StartsAtEntry();
}

void DialogStep::Update()
{
    TeachingMomentState::Update();
    StartOnceTheRewardsAreTaken();
}

void DialogStep::StartOnceTheRewardsAreTaken()
{
    // What the step before handed over (a chest's cards, a new hero's fanfare) is tapped away first: the dialog
    // speaks of it, and would otherwise ask for a tap of its own over the hand-over's.
    if (mAwaitsRewards && !UIMan::self->HandOverAhead()) {
        mAwaitsRewards = false;
        StartDialog();
    }
}

void DialogStep::StartDialog()
{
    mScript = MakeScript();
    mRunning = true;
    if (mScript.systemPicture)
        SystemSpeaker();
    if (mScript.speaker)
        ShowDialog();
    else
        ShowSystemDialog();
}

void DialogStep::OnDialogUp()
{
    TeachingMomentState::OnDialogUp();
    ShowFirstLine();
}

void DialogStep::ShowFirstLine()
{
    if (mRunning && !mScript.lines.empty())
        ShowLine(0);
}

void DialogStep::ShowLine(std::size_t index)
{
    const Line& line = mScript.lines[index];
    switch (line.args.size()) {
    case 0: ShowDialogText(line.id); break;
    default: ShowDialogText(line.id, line.args.front()); break;
    }
}

void DialogStep::Dialog_TextComplete(Str dialogID)
{
    TeachingMomentState::Dialog_TextComplete(dialogID);
    const auto line = std::ranges::find(mScript.lines, dialogID, &Line::id);
    if (!mRunning || line == mScript.lines.end())
        return;
    EnableContinueButton(ContinueHandler(static_cast<std::size_t>(line - mScript.lines.begin())));
}

DialogStep::OKButtonHandler DialogStep::ContinueHandler(std::size_t line)
{
    return [this, line] { ContinueAfter(line); };
}

void DialogStep::ContinueAfter(std::size_t line)
{
    const std::size_t next = line + 1;
    if (next < mScript.lines.size()) {
        DisableContinueButton(true);
        ShowLine(next);
    } else if (mScript.speaker) {
        HideDialog();
    } else {
        HideSystemDialog();
    }
}

void DialogStep::OnDialogDown()
{
    TeachingMomentState::OnDialogDown();
    if (std::exchange(mRunning, false))
        OnScriptDone();
}

} // namespace Quorvane::TeachingMoments
