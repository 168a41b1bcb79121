#pragma once

#include "content/design/SQLiteService.h"
#include "engine/core/Files.h"
#include "engine/widgets/Image.h"
#include "screens/UIElement.h"
#include "screens/battle/GamePanel.h"
#include "tests/play/BattleTest.h"
#include "tests/support/Support.h"

#include <cstdlib>
#include <fstream>

/// Plays a script in a game of its own, since a process can start only one, and returns what it printed.
inline std::string PlayInNewProcess(const std::filesystem::path& home, const std::string& script)
{
    std::ofstream(home / "steps.play") << script;
    const auto player = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pelorin-script";
    const std::string command =
        Format("PELORIN_HOME='{0}' '{1}' '{0}/steps.play' >'{0}/printed.txt'", home.string(), player.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return ReadFile(home / "printed.txt").value_or("");
}

/// Plays the battle and hero screens by touch.
class ScreenTest : public BattleTest {
protected:
    void Begin(const Setup& setup)
    {
        Start(setup);
        ClearPopups();
    }

    void OpenFromMenu(const std::string& item)
    {
        game->Tap("MenuBut");
        game->Tap("MenuArea/" + item);
        game->Run(0.4);
    }

    /// The next request to this path is refused; the error popup must follow `action`, and is dismissed.
    void ExpectRefusal(const std::string& path, const std::function<void()>& action)
    {
        game->Backend().AnswerRequestsWith(path, 422, R"({"e":[0]})");
        action();
        game->Wait("Error", 2);
        game->Run(0.4);
        game->Tap(Vec2(360, 640));
        game->WaitUntilGone("Error", 2);
    }

    /// Changes the running game's copy of the design database, which it has opened for reading only.
    static void ChangeDesign(const std::string& sql)
    {
        if (!sWritable) {
            sWritable.emplace();
            const auto file = sWritable->Path() / "design.sqlite";
            SQLiteService::Connection()->Execute("VACUUM INTO ?;", {file.string()});
            SQLiteService::SetConnection(
                std::make_shared<platform::sqlite::Connection>(file, platform::sqlite::OpenMode::ReadWriteCreate));
        }
        SQLiteService::Connection()->Execute(sql);
    }

    UIElement At(std::string_view path) const { return game->Find(path); }
    float FillOf(std::string_view path) const { return At(path).Get<Image>()->FillAmount(); }

    /// Leaves a picture for people to look at, beside those of the scripts.
    void Shot(const std::string& name)
    {
        game->Run(0.9);
        game->Shot(Resources::ContentFolder().parent_path() / "shots/popups" / (name + ".png"));
    }

private:
    static inline std::optional<TempFolder> sWritable;
};
