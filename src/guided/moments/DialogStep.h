#pragma once

#include "guided/moments/TeachingMomentState.h"

#include <string>
#include <vector>

namespace Quorvane::TeachingMoments {

/// A step that runs one scripted dialog: each text is typed out, the continue button leads to the next, the last one
/// lowers the dialog, and the step is done once the dialog is down.
class DialogStep : public TeachingMomentState {
public:
    struct Line {
        Str id;
        std::vector<std::string> args = {};
    };

    struct Script {
        std::vector<Line> lines;
        /// The speaker dialog instead of the system's.
        bool speaker = false;
        /// The system's picture and bubble are set before the dialog shows.
        bool systemPicture = false;
    };

    DialogStep(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers = true)
        : TeachingMomentState(parent, std::move(initialState), registerEventHandlers)
    {
    }

    void Enter() override;
    void Update() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;

protected:
    /// The script, made when the dialog is started, so that it names what holds then.
    virtual Script MakeScript() const = 0;
    /// When the dialog is down. Completes the step unless overridden.
    virtual void OnScriptDone() { Complete(); }
    /// Raises the dialog with a new script; the entry does this unless `StartsAtEntry` says otherwise.
    void StartDialog();
    virtual bool StartsAtEntry() const { return true; }
    /// What the dialog's arrival does beyond the base's marking it up.
    void ShowFirstLine();
    /// The continue button's handler once the script's text at that place has been typed out.
    virtual OKButtonHandler ContinueHandler(std::size_t line);
    /// Shows the text after that one or, after the last, lowers the dialog.
    void ContinueAfter(std::size_t line);

private:
    void ShowLine(std::size_t index);
    void StartOnceTheRewardsAreTaken();

    Script mScript;
    bool mRunning = false;
    /// The entry starts the dialog, once no reward is left to take.
    bool mAwaitsRewards = false;
};

} // namespace Quorvane::TeachingMoments
