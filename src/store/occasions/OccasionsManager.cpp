/*
 * Loads timed occasions and their features from the design database, keeps the running ones in a
 * list and joins them by id with the display records of the asset. Init fills the tables and must
 * come before the lookups that use them. RefreshActiveOccasions rebuilds the active list, and
 * Update repeats that once one of the active runs is over. Index, id, sale and gacha lookups read
 * that list, while feature lookups test the dates afresh. Where several active occasions fit, the
 * later one in the list wins.
 */
#include "store/occasions/OccasionsManager.h"

#include "app/FindLast.h"
#include "engine/core/Reversed.h"
#include "store/Turnover.h"

namespace Quorvane::Occasions {
namespace {

std::optional<DateTime> EndOf(const SQL::Occasions& occasion)
{
    return AtTurnover(DateTime::Parse(occasion.End));
}

// Gives nothing for a null row, for an end that cannot be read and from the moment of the end
// itself, so a result is above zero. The clock is read once, as two readings could let the end
// pass between the test and the subtraction.
std::optional<TimeSpan> TimeLeft(const SQL::Occasions* occasion)
{
    const DateTime now = Time::UtcNow();
    const auto end = occasion ? EndOf(*occasion) : std::nullopt;
    return end && *end > now ? std::optional(*end - now) : std::nullopt;
}

} // namespace

REGISTER_ASSET(OccasionMetaData);
REGISTER_ASSET(OccasionsManager);

void OccasionGacha::Bind(Fields& f)
{
    f("m_CaseId", m_CaseId);
    f("m_GachaPrefab", m_GachaPrefab);
    f("m_GachaTitleTag", m_GachaTitleTag);
    f("m_DisplayIn", m_DisplayIn);
    f("m_HeroIds", m_HeroIds);
}

void OccasionSale::Bind(Fields& f)
{
    f("m_SaleId", m_SaleId);
    f("m_DisplayIn", m_DisplayIn);
    f("m_ShowInStoreBanners", m_ShowInStoreBanners);
    f("m_ShowInSalesPopup", m_ShowInSalesPopup);
    f("m_LocalizationTag", m_LocalizationTag);
    f("m_CaseSprite", m_CaseSprite);
}

void OccasionMetaData::Bind(Fields& f)
{
    f("m_OccasionId", m_OccasionId);
    f("m_GamePanelIcon", m_GamePanelIcon);
    f("m_GamePanelPopup", m_GamePanelPopup);
    f("m_Gachas", m_Gachas);
    f("m_Sales", m_Sales);
    f("m_MultiplayerScene", m_MultiplayerScene);
}

const OccasionGacha* OccasionMetaData::GetOccasionGacha(int caseId) const
{
    // When several entries carry the id, the last one in the list counts.
    return FindLast(m_Gachas, [caseId](const OccasionGacha& gacha) { return gacha.m_CaseId == caseId; });
}

const OccasionSale* OccasionMetaData::GetOccasionSale(int saleId) const
{
    return FindLast(m_Sales, [saleId](const OccasionSale& sale) { return sale.m_SaleId == saleId; });
}

std::shared_ptr<OccasionsManager> OccasionsManager::LoadSelf()
{
    return LoadVitalAsset<OccasionsManager>("Occasions/OccasionsManager", LogTypes::Store,
                                            "The resource Occasions/OccasionsManager is missing");
}

void OccasionsManager::Bind(Fields& f)
{
    f("m_OccasionsMetaData", m_OccasionsMetaData);
}

void OccasionsManager::Init(DesignDb connection)
{
    mSqliteConnection = std::move(connection);
    // PopulateOccasionFeatures keeps the row already stored under an id, so without clearing, a
    // second Init would go on serving the earlier features.
    mAllOccasions.clear();
    mOccasionFeatures.clear();
    PopulateOccasions();
    PopulateOccasionFeatures();
    RefreshActiveOccasions();
}

void OccasionsManager::PopulateOccasions()
{
    if (mSqliteConnection)
        mAllOccasions = mSqliteConnection.All<SQL::Occasions>();
}

void OccasionsManager::PopulateOccasionFeatures()
{
    for (const auto& feature : mSqliteConnection.All<SQL::OccasionFeatures>())
        mOccasionFeatures.try_emplace(feature.Id, feature);
}

void OccasionsManager::RefreshActiveOccasions()
{
    // The battle screen asks for this on every frame: each row is copied over the one before it, reusing its memory.
    std::size_t active = 0;
    mAllActiveRun.reset();
    const DateTime now = Time::UtcNow();
    for (const SQL::Occasions& occasion : mAllOccasions) {
        const auto runs = OccasionRunningTime(occasion.Start, occasion.End);
        if (!runs || !runs->Includes(now))
            continue;
        if (active < mActiveOccasions.size())
            mActiveOccasions[active] = occasion;
        else
            mActiveOccasions.push_back(occasion);
        ++active;
        // Keeps the time that all active runs share: the latest opening and the earliest closing.
        // Runs of days 1 to 10 and 5 to 8 give 5 to 8; after day 8 the next refresh drops the
        // second and the span becomes 1 to 10.
        mAllActiveRun = mAllActiveRun ? RunningTime{std::max(mAllActiveRun->opens, runs->opens),
                                                    std::min(mAllActiveRun->closes, runs->closes)}
                                      : *runs;
    }
    // Cuts off rows left over from a longer list. Since rows are overwritten in place, a pointer
    // taken before the refresh may now show another occasion or dangle.
    mActiveOccasions.erase(mActiveOccasions.begin() + static_cast<std::ptrdiff_t>(active), mActiveOccasions.end());
}

void OccasionsManager::Update()
{
    // With nothing active there is no span to leave, so an occasion that begins later shows up
    // only after a direct call of RefreshActiveOccasions or Init.
    if (mAllActiveRun && !mAllActiveRun->Includes(Time::UtcNow()))
        RefreshActiveOccasions();
}

bool OccasionsManager::IsActiveOccasion(const SQL::Occasions& occasion)
{
    return OccasionRunsAt(occasion.Start, occasion.End, Time::UtcNow());
}

const SQL::Occasions* OccasionsManager::GetActiveOccasionByIndex(int index) const
{
    return index >= 0 && index < std::ssize(mActiveOccasions) ? &mActiveOccasions[index] : nullptr;
}

const SQL::Occasions* OccasionsManager::GetActiveOccasionById(int occasionId) const
{
    return FindLast(mActiveOccasions, [occasionId](const SQL::Occasions& row) { return row.Id == occasionId; });
}

std::optional<TimeSpan> OccasionsManager::GetTimeLeftByIndex(int index) const
{
    return TimeLeft(GetActiveOccasionByIndex(index));
}

std::optional<TimeSpan> OccasionsManager::GetTimeLeftById(int occasionId) const
{
    return TimeLeft(GetActiveOccasionById(occasionId));
}

int OccasionsManager::GetActiveOccasionFeature(int occasionId, int featureTypeId) const
{
    // The dates are read now, not from the last refresh, as the server reads them for every request.
    const auto runs = [occasionId](const SQL::Occasions& row) { return row.Id == occasionId && IsActiveOccasion(row); };
    // The occasion must have a row in mAllOccasions that runs now; features of an unknown or
    // finished occasion are passed over.
    if (std::ranges::any_of(mAllOccasions, runs)) {
        for (const auto& [id, feature] : mOccasionFeatures) {
            if (feature.OccasionId == occasionId && feature.OccasionFeatureTypeId == featureTypeId)
                return feature.Param;
        }
    }
    // Reached both when the occasion is not running and when it lacks the feature: type 1 then
    // gives 100, type 2 gives 3 and type 9 gives 1.
    switch (featureTypeId) {
    case OCCASION_FEATURE_SUPERCHARGE_REDUCTION: return 100;
    case OCCASION_FEATURE_QUEST_TIMER: return 3;
    default: return 1;
    }
}

const OccasionMetaData* OccasionsManager::GetMetaDataByOccasionId(int occasionId) const
{
    return FindLastObject(m_OccasionsMetaData, [=](const auto& record) { return record.m_OccasionId == occasionId; })
        .get();
}

// Walks the active list and puts each record in front of the earlier ones, as many times as it
// lists the id. If occasion A lists sale 4 once and the later B lists it twice, the result is B,
// B, A. The pointers belong to m_OccasionsMetaData.
template <class Entry>
std::vector<const OccasionMetaData*> OccasionsManager::RecordsListing(std::vector<Entry> OccasionMetaData::*entries,
                                                                      int Entry::*key, int id) const
{
    std::vector<const OccasionMetaData*> records;
    for (const SQL::Occasions& occasion : mActiveOccasions) {
        if (const OccasionMetaData* record = GetMetaDataByOccasionId(occasion.Id))
            records.insert(records.begin(), std::ranges::count(record->*entries, id, key), record);
    }
    return records;
}

std::vector<const OccasionMetaData*> OccasionsManager::GetMetaDataByGachaId(int caseId) const
{
    return RecordsListing(&OccasionMetaData::m_Gachas, &OccasionGacha::m_CaseId, caseId);
}

std::vector<const OccasionMetaData*> OccasionsManager::GetMetaDataBySaleId(int saleId) const
{
    return RecordsListing(&OccasionMetaData::m_Sales, &OccasionSale::m_SaleId, saleId);
}

const OccasionSale* OccasionsManager::FindOccasionSale(int saleId) const
{
    // The first that GetMetaDataBySaleId would list, found without the list.
    for (const SQL::Occasions& occasion : Reversed(mActiveOccasions)) {
        const OccasionMetaData* record = GetMetaDataByOccasionId(occasion.Id);
        if (record && std::ranges::count(record->m_Sales, saleId, &OccasionSale::m_SaleId) > 0)
            return record->GetOccasionSale(saleId);
    }
    return nullptr;
}

OccasionSale::DisplayIn OccasionsManager::GetSaleDisplayPlacement(int saleId) const
{
    const OccasionSale* sale = FindOccasionSale(saleId);
    return sale ? sale->m_DisplayIn : Placement::None;
}

OccasionGacha::DisplayIn OccasionsManager::GetGachaDisplayPlacement(int caseId) const
{
    const auto records = GetMetaDataByGachaId(caseId);
    // A record is listed only when it holds the id, so GetOccasionGacha finds an entry in the
    // front one and its result needs no null check.
    return records.empty() ? Placement::None : records.front()->GetOccasionGacha(caseId)->m_DisplayIn;
}

} // namespace Quorvane::Occasions
