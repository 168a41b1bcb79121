#pragma once

#include "content/design/SQLiteService.h"
#include "engine/core/Files.h"
#include "engine/widgets/Image.h"
#include "screens/UIElement.h"
#include "screens/battle/GamePanel.h"
#include "tests/play/BattleTest.h"
#include "tests/support/Support.h"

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
