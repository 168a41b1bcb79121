#include "guided/moments/DialogStep.h"

#include <algorithm>

namespace Quorvane::TeachingMoments {

void DialogStep::Enter()
{
    TeachingMomentState::Enter();
    if (StartsAtEntry())
        StartDialog();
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
    const auto next = static_cast<std::size_t>(line - mScript.lines.begin()) + 1;
    EnableContinueButton([this, next] {
        if (next < mScript.lines.size()) {
            DisableContinueButton(true);
            ShowLine(next);
        } else if (mScript.speaker) {
            HideDialog();
        } else {
            HideSystemDialog();
        }
    });
}

void DialogStep::OnDialogDown()
{
    TeachingMomentState::OnDialogDown();
    if (std::exchange(mRunning, false))
        OnScriptDone();
}

} // namespace Quorvane::TeachingMoments
