#pragma once

#include "content/design/SQLiteService.h"
#include "engine/core/Files.h"
#include "engine/text/TextLayout.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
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
    SpritePtr SpriteOf(std::string_view path) const { return At(path).Get<Image>()->GetSprite(); }
    Rect RectOf(std::string_view path) const { return At(path)->Get<RectTransform>()->ScreenRect(); }

    /// The texts shown below a node that are drawn smaller than the look's floor of 18 px on the 720×1280 screen, with
    /// the size that each is drawn at.
    std::vector<std::string> TextsBelowFloor(std::string_view path) const
    {
        constexpr float kFloor = 18;
        std::vector<std::string> small;
        const std::function<void(const Node&)> visit = [&](const Node& node) {
            if (!node.IsActiveInScene())
                return;
            const auto text = node.Get<Text>();
            const auto rect = node.Get<RectTransform>();
            if (text && rect && text->GetColor().a > 0.01f && rect->Size().y > 0) {
                const TextLayout& layout = text->Layout();
                const float pixels = layout.fontSize * rect->ScreenRect().height / rect->Size().y;
                if (!layout.places.empty() && pixels < kFloor - 0.01f)
                    small.push_back(Format("{0} \"{1}\" at {2} px", node.Path(), text->GetText(), pixels));
            }
            for (const Node* child : node.Children())
                visit(*child);
        };
        visit(*At(path).GetNode());
        return small;
    }

    /// Leaves a picture for people to look at, beside those of the scripts.
    void Shot(const std::string& name)
    {
        game->Run(0.9);
        game->Shot(Resources::ContentFolder().parent_path() / "shots/popups" / (name + ".png"));
    }

private:
    static inline std::optional<TempFolder> sWritable;
};
