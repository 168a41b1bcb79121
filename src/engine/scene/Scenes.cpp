/*
 * Queues scene loads and carries them out later: Load only appends a request, and FinishLoads,
 * which Frame::Run calls before the frame's fixed steps, performs the requests in order. Perform
 * builds the nodes, clears the old scene if it is to be replaced, and hands the new roots to the
 * Stage. SceneId ties names to nodes without regard to case, which is how Unload finds the roots
 * of one scene.
 */
#include "engine/scene/Scenes.h"

#include "engine/scene/Stage.h"
#include "engine/scene/TemplateBuilder.h"

#include <map>

namespace engine {
namespace {

struct Request {
    std::string name;
    Scenes::Mode mode;
    std::shared_ptr<SceneLoad> load;
};

std::vector<Request> sRequests;
std::string sActiveName;
std::vector<std::string> sLoadedNames;

/// The number that marks the root nodes of a scene.
int SceneId(std::string_view name)
{
    static std::map<std::string, int> ids;
    // Numbers start at 1, and emplace keeps the number of a name already known, so "Menu" and
    // "menu" share one.
    return ids.emplace(ToLower(name), ids.size() + 1).first->second;
}

std::vector<std::string> BuildList()
{
    const auto list = Resources::TryLoad<TextAsset>("Scenes/BuildList");
    return list ? SplitWords(list->bytes) : std::vector<std::string>();
}

void Perform(const Request& request)
{
    const Markup* file = Resources::Document("Scenes/" + request.name);
    if (!file)
        return Log::Missing("scene", request.name);
    auto roots = TemplateBuilder::BuildScene(file->Expanded(&Resources::Document));

    Stage& stage = Stage::Get();
    if (request.mode == Scenes::Mode::Replace) {
        stage.DestroyRoots(std::nullopt, false);
        stage.activeScene = SceneId(request.name);
        // The list is emptied before the handlers run, so LoadedNames no longer shows the old
        // scenes to them.
        for (const std::string& name : std::exchange(sLoadedNames, {}))
            Scenes::sOnUnloaded.Raise(name);
        Scenes::sOnActiveChanged.Raise(std::exchange(sActiveName, request.name), request.name);
    }
    // Listed before Enter, whose hooks may already ask for the loaded names.
    sLoadedNames.push_back(request.name);
    stage.Enter(std::move(roots), SceneId(request.name));
    Scenes::sOnLoaded.Raise(request.name, request.mode);
}

} // namespace

std::shared_ptr<const SceneLoad> Scenes::Load(std::string_view name, Mode mode)
{
    return sRequests.emplace_back(Request{std::string(name), mode, std::make_shared<SceneLoad>()}).load;
}

std::shared_ptr<const SceneLoad> Scenes::Load(int position, Mode mode)
{
    const auto list = BuildList();
    return Load(position >= 0 && position < std::ssize(list) ? list[position] : "#" + std::to_string(position), mode);
}

void Scenes::Unload(std::string_view name)
{
    Stage::Get().DestroyRoots(SceneId(name), false);
    // A scene added twice loses both entries, but the event is raised once.
    if (std::erase_if(sLoadedNames, [name](const std::string& loaded) { return EqualsIgnoreCase(loaded, name); }) > 0)
        sOnUnloaded.Raise(std::string(name));
}

std::vector<std::string> Scenes::LoadedNames()
{
    return sLoadedNames;
}

const std::string& Scenes::ActiveName()
{
    return sActiveName;
}

int Scenes::ActivePosition()
{
    const auto list = BuildList();
    const auto found = std::ranges::find(list, ToLower(sActiveName), ToLower);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void Scenes::FinishLoads()
{
    // Requests made by hooks during this loop land in the emptied list and wait for the next call.
    for (const Request& request : std::exchange(sRequests, {})) {
        Contained([&] { Perform(request); });
        *request.load = {1, true};
    }
}

} // namespace engine
