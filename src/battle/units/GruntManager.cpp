/*
 * Reads the grunt and pack tables into maps, works out which grunts each stage uses, and brings
 * the prefabs of the current stage's grunts into memory. LoadStageGrunts turns pack ids into stage
 * ids through mPacks, so LoadPacks has to run before it. DownloadBundles sorts the stage's grunts
 * into loaded, packaged and bundled ones; the last two kinds meet in LoadPrefabs, which queues one
 * operation per part. Every finished part comes back through OnPartLoaded, which fills
 * mGruntPrefabs, and the last part of a grunt moves the stage's progress on and raises
 * GruntPrefabsLoaded.
 */
#include "battle/units/GruntManager.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "battle/units/Field.h"
#include "content/FileMan.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Reversed.h"

namespace {

using PartHandler = void (GruntManager::*)(int gruntId, Ref<Node> prefab);

// Pairs a part with the member function that receives it, so that LoadPrefabs can queue all parts
// in one loop.
struct Part {
    UnitPart part;
    PartHandler onLoaded;
};

/// In the order of their loading.
constexpr std::array kParts{
    Part{UnitPart::Data, &GruntManager::OnDataPrefabLoaded},
    Part{UnitPart::Obj, &GruntManager::OnObjPrefabLoaded},
    Part{UnitPart::FSM, &GruntManager::OnFSMPrefabLoaded},
    Part{UnitPart::Anims, &GruntManager::OnAnimsPrefabLoaded},
    Part{UnitPart::ShotAnims, &GruntManager::OnShotAnimsPrefab},
};
// Its length tells OnBundleDownloaded where the id starts: "grunt12" leaves "12".
constexpr std::string_view kBundlePrefix = "grunt";

// The same name goes into mStageGruntNames and is later erased from it, so both places must build
// it here. Id 12 gives "Grunt12".
std::string GruntName(int gruntId)
{
    return Format("Grunt{0}", gruntId);
}

// The rows of a query, last first.
template <class Row>
std::vector<Row> QueryReversed(std::string_view sql)
{
    // With a descending query the rows end up ascending. The callers use try_emplace, which keeps
    // the first row it meets for a key, so of two rows with one id the query's last one wins.
    std::vector<Row> rows = SQLiteService::Query<Row>(sql);
    std::ranges::reverse(rows);
    return rows;
}

} // namespace

// The stage lists are not built here; LoadStageGrunts does that and needs the packs loaded by this
// method.
void GruntManager::Init()
{
    LoadGruntData();
    LoadPacks();
    mEffects = {
        {ShotInteract::Swipe, Resources::Load<Node>("Units/AE/SwipeIndicator")},
        {ShotInteract::Hold, Resources::Load<Node>("Units/AE/HoldProgressBar")},
        {ShotInteract::Tap, Resources::Load<Node>("Units/AE/MTCircleBreak")},
        {ShotInteract::Touch, Resources::Load<Node>("Units/AE/PulseTapIndicator")},
    };
}

// Pointers handed out by GetGruntData and GetGruntPrefabs lead into these maps, so they must not
// be kept across this call.
void GruntManager::LoadGruntData()
{
    mGruntData.clear();
    mGruntPrefabs.clear(); // A reload of the content has destroyed the templates that came from bundles.
    for (const auto& row : QueryReversed<SQL::Grunts>("SELECT * FROM grunts ORDER BY id DESC")) {
        mGruntData.try_emplace(row.Id, row);
        // An empty entry for each known grunt. OnPartLoaded stores into existing entries only, so
        // a grunt without one would lose its parts.
        mGruntPrefabs.try_emplace(row.Id);
    }
}

void GruntManager::LoadPacks()
{
    mPacks.clear();
    for (const auto& row : QueryReversed<SQL::Packs>("SELECT * FROM packs ORDER BY id DESC"))
        mPacks.try_emplace(row.Id, row.StageId);
}

void GruntManager::LoadStageGrunts()
{
    mStageGrunts.clear();
    mCurrentStageCount = 0;
    for (const auto& row : QueryReversed<SQL::PackGrunt>("SELECT * FROM pack_grunt ORDER BY pack_id DESC")) {
        // A row whose pack is not in mPacks belongs to no stage and is skipped.
        if (const int* stageId = FindEntry(mPacks, row.PackId)) {
            std::vector<int>& ids = mStageGrunts[*stageId];
            // Two packs of one stage may share a grunt; it is listed once, at the place where it
            // first came up.
            if (std::ranges::find(ids, row.GruntId) == ids.end())
                ids.push_back(row.GruntId);
        }
    }
}

const std::vector<int>* GruntManager::GetStageGruntIds(int stageId) const
{
    return FindEntry(mStageGrunts, stageId);
}

const SQL::Grunts* GruntManager::GetGruntData(int gruntId) const
{
    return FindEntry(mGruntData, gruntId);
}

const GruntPrefabs* GruntManager::GetGruntPrefabs(int gruntId) const
{
    return FindEntry(mGruntPrefabs, gruntId);
}

// Ids without a design row are left out, so the result can be shorter than the stage's id list.
std::vector<SQL::Grunts> GruntManager::GetStageGruntData(int stageId) const
{
    std::vector<SQL::Grunts> rows;
    if (const std::vector<int>* ids = GetStageGruntIds(stageId)) {
        for (const int id : Reversed(*ids)) {
            if (const SQL::Grunts* row = GetGruntData(id))
                rows.push_back(*row);
        }
    }
    return rows;
}

Ref<Node> GruntManager::IndicatorTemplate(ShotInteract kind) const
{
    const auto found = mEffects.find(kind);
    return found == mEffects.end() ? nullptr : found->second;
}

// Gives null while there is no level or stage, or when the stage has no list. The pointer is
// mutable because DownloadBundles appends to the list.
std::vector<int>* GruntManager::CurrentStageGruntIds()
{
    return Level::self && Level::self->Stage() ? FindEntry(mStageGrunts, Level::self->Stage()->Id) : nullptr;
}

void GruntManager::DownloadBundles()
{
    mCurrentStageCount = 0;
    mCurrentStageLoadedCount = 0;
    std::vector<int>* ids = CurrentStageGruntIds();
    if (!ids)
        return;
    // The bonus grunt joins the stage's own list, so a later LoadPrefabs() without arguments
    // covers it too. It must be added before the count is taken.
    ids->push_back(Level::kExpGruntId);
    mCurrentStageCount = static_cast<int>(ids->size());
    // Walks a reversed copy of the list, which puts the bonus grunt first.
    for (const int gruntId : std::vector(ids->rbegin(), ids->rend()))
        LoadGrunt(gruntId);
}

void GruntManager::LoadGrunt(int gruntId)
{
    // A grunt whose five parts have all reported in an earlier stage needs no work; it is counted
    // at once, without raising the event.
    if (const GruntPrefabs* prefabs = GetGruntPrefabs(gruntId);
        prefabs && prefabs->mLoadedCount >= std::ssize(kParts)) {
        ++mCurrentStageLoadedCount;
        return;
    }

    const std::string name = GruntName(gruntId);
    mStageGruntNames.push_back(name);
    if (UnitContent::OfEnemy(name).IsPackaged()) {
        LogManager::Info(LogTypes::Login, "Loading Locally: " + name);
        return LoadPrefabs(gruntId);
    }

    LogManager::Info(LogTypes::Login, "Downloading Bundle: " + name);
    FileMan::self->LoadBundle(ToLower(name), Guard(this, &GruntManager::OnBundleDownloaded), true);
}

bool GruntManager::OnBundleDownloaded(FileMan::Bundle& bundle)
{
    LogManager::Info(LogTypes::Login, "Bundle downloaded: " + bundle.mBundleName);
    const std::string_view name = bundle.mBundleName;
    // The length check comes first because substr throws when its start lies beyond the end of the
    // name.
    const std::optional<int> gruntId =
        name.size() > kBundlePrefix.size() ? ParseNumber<int>(name.substr(kBundlePrefix.size())) : std::nullopt;
    // Without a bundle or a readable id nothing is queued. The result is false on every path.
    if (!bundle.mAssetBundle || !gruntId)
        return false;
    LogManager::InfoFormat(LogTypes::Login, "Loading Prefabs for: {0}", *gruntId);
    LoadPrefabs(*gruntId, bundle.mAssetBundle);
    return false;
}

void GruntManager::LoadPrefabs(int gruntId, std::shared_ptr<AssetBundle> bundle)
{
    UnitContent content = UnitContent::OfEnemy(GruntName(gruntId));
    content.SetBundle(std::move(bundle));
    for (const Part& part : kParts) {
        // The handler is captured per part, so each operation reports to the method that knows
        // which part it is.
        OperationsManager::self->Enqueue<LoadUnitPrefabOperation>(
            content, part.part, Guard(this, [this, gruntId, onLoaded = part.onLoaded](Ref<Node> prefab) {
                (this->*onLoaded)(gruntId, std::move(prefab));
            }));
    }
}

void GruntManager::LoadPrefabs()
{
    const std::vector<int>* ids = Field::IsMultiplayer() ? nullptr : CurrentStageGruntIds();
    if (!ids)
        return;
    for (const int gruntId : std::vector(ids->rbegin(), ids->rend())) {
        const GruntPrefabs* prefabs = GetGruntPrefabs(gruntId);
        // A grunt that is already complete reports straight away, so listeners still hear of it.
        // An id unknown to the catalogue takes neither branch.
        if (prefabs && prefabs->mLoadedCount < std::ssize(kParts))
            LoadPrefabs(gruntId);
        else if (prefabs)
            GruntPrefabDoneLoading();
    }
}

// The prefab may be null for a missing part; it still counts, since mLoadedCount counts reports
// and not successes.
void GruntManager::OnPartLoaded(int gruntId, UnitPart part, Ref<Node> prefab)
{
    GruntPrefabs* prefabs = FindEntry(mGruntPrefabs, gruntId);
    if (!prefabs)
        return;
    (*prefabs)[part] = std::move(prefab);
    ++prefabs->mLoadedCount;
    // The last entry of kParts stands for the whole grunt. This relies on the operations finishing
    // in the order they were queued, so a new part or a new order in kParts affects when a grunt
    // counts as loaded.
    if (part == kParts.back().part) {
        std::erase(mStageGruntNames, GruntName(gruntId));
        LogRemainingGrunts();
        GruntPrefabDoneLoading();
    }
}

void GruntManager::LogRemainingGrunts() const
{
    std::string remaining = "Grunts remaining: ";
    for (const auto& name : Reversed(mStageGruntNames))
        remaining += name + ", ";
    LogManager::Info(LogTypes::Login, remaining);
}

void GruntManager::GruntPrefabDoneLoading()
{
    // Counted before the event is raised, so that a listener asking for the progress sees this
    // grunt included.
    ++mCurrentStageLoadedCount;
    GruntPrefabsLoaded.Raise();
}

// Meaningful once DownloadBundles has found the stage's list and set the count. Three of four
// grunts give 0.75; without the casts the integer division would give 0.
float GruntManager::GetStageGruntPrefabsLoadProgress() const
{
    return static_cast<float>(mCurrentStageLoadedCount) / static_cast<float>(mCurrentStageCount);
}
