/*
 * Looks up names that the game's code spells out, and turns each one that is not found into a
 * fault line. Require splits a list of names and asks a predicate from its caller about each; the
 * callers differ only in what they look up: audio groups, mixer entries, sprites or child nodes.
 * An asset that fails to load is no fault of its own: the predicate then denies each name listed
 * for it, giving one fault per name. The faults gather in one vector, in the order of the lists.
 */
#include "tools/check/FixedContent.h"

#include "app/Prelude.h"
#include "app/audio/AudioManager.h"

namespace {

// All lists of names here are separated by spaces.

constexpr std::string_view kMusicGroups =
    "LoadingMusic GruntMusic BossMusic TutorialMusic TutorialBossMusic ChestOpenMusic OpenChestMusic "
    "MultiplayerMusic MultiplayerRewardsMusic";
// Adjacent literals join with nothing between them, so each line but the last must end in a space.
// Without it "EquipItem" and "LadderRewards" would be looked up as one name.
constexpr std::string_view kFxGroups =
    "TapNormal TapCrit Slash1Group GruntPoofs WhaleSpawn WhalePoof CoinPickup Button_LevelUp EquipItem "
    "LadderRewards DailyRewards Multiplayer ActivateIlverasDoor";
constexpr std::string_view kMixerEntries =
    "Flat Enemy Grunt Boss Multiplayer Muted Idle MusicVolume FxVolume LocalPlayer UI tinnitusEQ1 tinnitusEQ2";

/// The names that must be found below a folder or in a template.
struct Contents {
    // For sprites this is a folder, for children a template.
    std::string_view path;
    // Relative to the path: "GachaChests/chest_0" reaches into a subfolder, "BG/ExitBut" names a
    // node below the template's root.
    std::string_view names;
};

const std::vector<Contents> kSprites{
    {"UI/Sprites", "title_n0 title_n1 title_n2 title_n3 icon_gem icon_ticket icon_xporb_03 icon_user_03 icon_coin_05 "
                   "corrivan_ad QuorvaneFavicon GachaChests/chest_0 GachaChests/chest_7"},
    {"UI/ItemIcons", "icon_QQ"},
    {"UI/Tutorial", "frame_speechtamsel_happy frame_speechtamsel_curious frame_speechtamsel_shock "
                    "frame_speechtamsel_worry frame_emptysquare frame_speechbubble_01 frame_speechbubble_03"},
};

const std::vector<Contents> kChildren{
    {"UI/Panels/GamePanel", "HeroArea/HeroBGs/4/Portrait HeroArea/HeroBGs/4/ButBG/But "
                            "HeroArea/HeroBGs/0/ButBGHandPointer HeroArea/HeroBGs/0/AbilityButHandPointer"},
    {"UI/Panels/ZonePanel", "CloseBut/But/HandPointerContainer BG/Adventure/Progress/Bags/0/HandPointerContainer "
                            "BG/Adventure/Supercharge/ButBG/PrestigeBut/HandPointerContainer"},
    {"UI/Panels/BarracksPanel",
     "CloseBut/But/HandPointerContainer BG/Detail/Items/Inventory/GLG/7/HandPointerContainer"},
    {"UI/Heroes/_RosterCell",
     "HandPointerContainer BG/Mask BG/But/HandPointerContainer BG/CostButBG/CostBut/HandPointerContainer "
     "Locked/CostButBG/CostBut/HandPointerContainer"},
    {"UI/Popups/Achievement", "Text Image Button HandPointer"},
    {"UI/Popups/BagDetails", "BG/DetBut BG/ExitBut/HandPointerContainer"},
    {"UI/Popups/ChestTickets", "RewardText Background/Image/RewardText"},
    {"UI/Popups/Fanfare/HeroUnlock", "Portrait HeroName"},
    {"UI/Popups/Gear", "BG/ExitBut BG/YesBut/HandPointerContainer"},
    {"UI/Popups/Lobby/RewardSelection", "Image TextBG/Text"},
    {"UI/Popups/PrestigeReview", "BG/ExitBut BG/YesBut/HandPointerContainer"},
    {"Units/AE/HoldProgressBar", "cvsShurikenUI/HandPointer cvsShurikenUI/UIBlocker"},
    {"Units/Fairies/Blimp", "Body/cvsBlimpUI/HandPointer"},
    {"Units/Shots/Drill", "Drill/Sprite Drill/Indicator cvsShurikenUI/HandPointer cvsShurikenUI/UIBlocker"},
    {"Units/Shots/Hold", "Sprite Indicator"},
};

using Faults = std::vector<std::string>;

/// Reports each of the names that `isThere` denies, against the document at `path`.
void Require(Faults& faults, std::string_view path, std::string_view what, std::string_view names, auto isThere)
{
    // The document only supplies the place of the fault. If the path has none, the fault names the
    // path itself, as in "resources/UI/ItemIcons: the game needs the sprite icon_QQ".
    const Markup* document = Resources::Document(path);
    const std::string place =
        document ? Format("{0}:{1}", *document->file, document->line) : Format("resources/{0}", path);
    for (const std::string& name : SplitWords(names)) {
        if (!isThere(name))
            faults.push_back(Format("{0}: the game needs the {1} {2}", place, what, name));
    }
}

bool AllHaveClips(const auto& sounds)
{
    // The test for emptiness is needed because all_of is true for an empty range: a group without
    // sounds would count as complete.
    return !sounds.empty() &&
           std::ranges::all_of(sounds, [](const auto& sound) { return sound->m_AudioClip != nullptr; });
}

void CheckAudio(Faults& faults)
{
    constexpr std::string_view kManager = "Audio/AudioManager";
    constexpr std::string_view kMixer = "Audio/MainMixer";
    const auto audio = Resources::TryLoad<AudioManager>(kManager);
    Require(faults, kManager, "music of", kMusicGroups, [&](const std::string& name) {
        // A manager that failed to load gives a null group, so each name in the list is reported.
        const auto group = audio ? audio->GetMusicGroup(name) : nullptr;
        return group && AllHaveClips(group->m_Music);
    });
    Require(faults, kManager, "effects of", kFxGroups, [&](const std::string& name) {
        const auto group = audio ? audio->GetFxGroup(name) : nullptr;
        return group && AllHaveClips(group->m_Fx);
    });
    const Markup* mixer = Resources::Document(kMixer);
    Require(faults, kMixer, "snapshot or parameter", kMixerEntries, [&](const std::string& name) {
        // Only direct children of the mixer count. An element called "group" is passed over even
        // if its name matches, because the code asks for a snapshot or a parameter.
        return mixer && std::ranges::any_of(mixer->children, [&](const Markup& entry) {
                   return entry.name != "group" && entry.Value("name") == name;
               });
    });
}

} // namespace

std::vector<std::string> CheckFixedContent()
{
    Faults faults;
    CheckAudio(faults);
    for (const Contents& folder : kSprites) {
        Require(faults, folder.path, "sprite", folder.names, [&](const std::string& name) {
            // Folder and name are joined with a slash, so "UI/Sprites" and "icon_gem" load
            // "UI/Sprites/icon_gem".
            return Resources::TryLoad<Sprite>(Format("{0}/{1}", folder.path, name)) != nullptr;
        });
    }
    for (const Contents& file : kChildren) {
        // Loaded once for each template and held while its names are looked up. A null root denies
        // them all.
        const Ref<Node> root = Resources::TryLoad<Node>(file.path);
        Require(faults, file.path, "child", file.names,
                [&](const std::string& name) { return root && root->TryFind(name); });
    }
    return faults;
}
