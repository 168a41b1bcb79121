/*
 * Interprets a small script language, one command to a line, on top of Driver. RunScript cuts each
 * line into a command and its arguments, finds the command in the table that Commands builds, and
 * calls it. Missing or malformed arguments show up only when a command asks for them, as
 * StepFailed, and RunScript adds the place in the script to whatever went wrong.
 */
#include "tools/script/Script.h"

#include "tools/script/PlausiblePlayer.h"

#include "backend/Account.h"
#include "backend/Backend.h"
#include "engine/core/Json.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "platform/Preferences.h"
#include "ui/UIMan.h"

#include <map>

namespace tools {
namespace {

/// What follows the command on a line.
struct Arguments {
    // The rest of the line as written, for commands whose argument may hold spaces, such as JSON
    // or typed text.
    std::string_view text;
    std::vector<std::string> words;

    const std::string& Word(std::size_t index) const
    {
        if (index >= words.size())
            throw StepFailed("an argument is missing");
        return words[index];
    }

    double Number(std::size_t index) const
    {
        const auto number = ParseNumber<double>(Word(index));
        if (!number)
            throw StepFailed(Word(index) + " is not a number");
        return *number;
    }

    // The usual value stands in only for a missing argument; one that is there but is no number
    // still fails.
    double Seconds(std::size_t index, double usual) const { return index < words.size() ? Number(index) : usual; }
    Vec2 Point(std::size_t index) const { return {Number(index), Number(index + 1)}; }

    Game::kState State() const
    {
        const auto state = ParseEnum<Game::kState>(Word(0));
        if (!state)
            throw StepFailed("there is no state " + Word(0));
        return *state;
    }
};

/// Lays members of the backend's account record over those of the account that the login is going to make. An empty
/// "tutorial" makes a player who has played it: named and of age.
void ShapeAccount(Driver& game, std::string_view members)
{
    // Parsed now, so malformed JSON fails at this line of the script and not later during the
    // login.
    game.Backend().OnNewAccount([patch = Json::parse(members)](backend::Account& account) {
        if (const auto tutorial = patch.find("tutorial"); tutorial != patch.end() && tutorial->empty())
            backend::PastTheTutorial(account);
        Json record = backend::ToJson(account);
        // The patch goes on last and so wins over PastTheTutorial. Objects merge member by member,
        // a null removes a member, and an array replaces the old one whole. An empty "tutorial"
        // therefore changes nothing in the record by itself.
        record.merge_patch(patch);
        account = backend::AccountFromJson(record);
    });
}

/// A number is stored as one, anything else as a text ("prefer Locale fr-FR").
void Prefer(const std::string& name, const std::string& value)
{
    if (const auto number = ParseNumber<double>(value))
        platform::Preferences::SetInt(name, ToInt(*number));
    else
        platform::Preferences::SetString(name, value);
}

/// Asks for a lesson by its name, as the game's callers of the lessons that no round starts do.
void StartLesson(const std::string& name)
{
    TeachingMomentsManager::self->Create(name);
    TeachingMomentsManager::self->Execute(name);
    // Asked afterwards because the calls above report nothing here about whether the lesson began.
    if (!TeachingMomentsManager::self->IsExecuting())
        throw StepFailed("the lesson " + name + " did not start");
}

/// Fails unless the server holds these moments, and only these, still to come.
void ExpectMoments(Driver& game, const std::vector<std::string>& ids)
{
    // A copy, so that the lookups below, which add members that are missing, leave the server's
    // account alone. A missing list then reads as empty and matches "moments" without arguments.
    backend::Account account = game.Backend().GetAccount(1);
    const Json& pending = account.topics["moments"]["pending"];
    std::vector<std::string> held;
    for (const Json& id : pending)
        held.push_back(id.dump());
    // Order counts, and ids are compared as JSON text: a pending [3, 7] matches "moments 3 7" but
    // not "moments 7 3".
    if (held != ids)
        throw StepFailed(Format("the server holds the moments [{0}]", Join(held, " ")));
}

using Command = std::function<void(const Arguments&)>;

// The commands hold references to the game and the output, which must outlive the table.
std::map<std::string_view, Command> Commands(Driver& game, std::ostream& out)
{
    using Args = const Arguments&;
    // Where a command takes paths or points, the number of words decides: "tap" with one word and
    // "drag" with two mean paths, otherwise the words are read as coordinates.
    return {
        {"account", [&](Args a) { ShapeAccount(game, a.text); }},
        {"lessons", [&](Args) { game.KeepLessons(); }},
        {"lesson", [](Args a) { StartLesson(a.Word(0)); }},
        {"moments", [&](Args a) { ExpectMoments(game, a.words); }},
        {"prefer", [](Args a) { Prefer(a.Word(0), a.Word(1)); }},
        {"dismiss", [](Args) { UIMan::self->ClearMenuPopups(); }},
        {"state", [&](Args a) { game.WaitForState(a.State(), a.Seconds(1, 60)); }},
        {"battle", [&](Args a) { game.WaitForBattle(a.Seconds(0, 90)); }},
        {"wait", [&](Args a) { game.Wait(a.Word(0), a.Seconds(1, 10)); }},
        {"gone", [&](Args a) { game.WaitUntilGone(a.Word(0), a.Seconds(1, 10)); }},
        {"tap", [&](Args a) { a.words.size() == 1 ? game.Tap(a.Word(0)) : game.Tap(a.Point(0)); }},
        {"taps", [&](Args a) { game.Taps(ToInt(a.Number(0)), a.Point(1)); }},
        {"hold", [&](Args a) { game.Hold(a.Word(0), a.Seconds(1, 1)); }},
        {"drag",
         [&](Args a) { a.words.size() == 2 ? game.Drag(a.Word(0), a.Word(1)) : game.Drag(a.Point(0), a.Point(2)); }},
        {"carry", [&](Args a) { game.Carry(a.Word(0), a.Word(1)); }},
        {"type", [&](Args a) { game.Type(std::string(a.text)); }},
        {"autoplay", [&](Args a) { PlausiblePlayer(game).Play(a.Number(0), a.Seconds(1, 60), out); }},
        {"run", [&](Args a) { game.Run(a.Number(0)); }},
        {"sleep", [&](Args a) { game.Sleep(a.Number(0)); }},
        {"print", [&](Args a) { out << game.TextOf(a.Word(0)) << '\n'; }},
        {"tree", [&](Args a) { out << game.Tree(a.text); }},
        {"shot", [&](Args a) { game.Shot(a.Word(0)); }},
    };
}

} // namespace

void RunScript(Driver& driver, std::string_view script, std::string_view name, std::ostream& output)
{
    const auto commands = Commands(driver, output);
    for (int number = 0; const std::string& line : Split(script, '\n')) {
        // Counted before blank lines are skipped, so that an error names the line an editor shows.
        ++number;
        // A # starts a comment wherever it stands, even inside JSON or text to type.
        const std::string_view step = Trim(SplitOnce(line, '#').first);
        if (step.empty())
            continue;
        // "wait Menu/But 5 # slow" gives the word "wait" and the arguments "Menu/But" and "5".
        const auto [word, rest] = SplitOnce(step, ' ');
        try {
            const Command* command = FindValue(commands, word);
            if (!command)
                throw StepFailed("no such command");
            (*command)({Trim(rest), SplitWords(rest)});
        } catch (const std::exception& error) {
            // Any exception, also one from the JSON parser, ends the script here as a StepFailed
            // that carries the script's name, the line's number and the step.
            throw StepFailed(Format("{0}:{1}: {2}: {3}", name, number, step, error.what()));
        }
    }
}

} // namespace tools
