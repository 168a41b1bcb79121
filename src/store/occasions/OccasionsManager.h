#pragma once

#include "app/LazyAsset.h"
#include "content/design/SQL.h"
#include "store/DesignDb.h"
#include "store/Turnover.h"
#include "store/occasions/OccasionMetaData.h"

namespace Quorvane::Occasions {

/// Knows which timed events are running, what they change and how they are shown. Lookups give null for nothing;
/// a row stays valid until the next refresh.
class OccasionsManager : public Asset {
public:
    /// The occasion whose features and event button the game reads.
    static constexpr int ACTIVE_OCCASION = 13;
    static constexpr int OCCASION_FEATURE_SUPERCHARGE_REDUCTION = 1;
    static constexpr int OCCASION_FEATURE_QUEST_TIMER = 2;

    static inline LazyAsset<OccasionsManager> self;
    static std::shared_ptr<OccasionsManager> LoadSelf();

    std::vector<std::shared_ptr<OccasionMetaData>> m_OccasionsMetaData;

    void Init(DesignDb connection);
    /// Drops occasions that have ended. One that has begun waits for the next refresh.
    void Update();
    void PopulateOccasions();
    void PopulateOccasionFeatures();
    void RefreshActiveOccasions();

    /// From 10:00 UTC of its start to 10:00 UTC of its end, both included.
    static bool IsActiveOccasion(const SQL::Occasions& occasion);
    const std::vector<SQL::Occasions>& GetActiveOccasions() const { return mActiveOccasions; }
    const SQL::Occasions* GetActiveOccasionByIndex(int index) const;
    const SQL::Occasions* GetActiveOccasionById(int occasionId) const;
    std::optional<TimeSpan> GetTimeLeftByIndex(int index) const;
    std::optional<TimeSpan> GetTimeLeftById(int occasionId) const;
    /// The feature's parameter while the occasion runs now and has it, else the feature's default.
    int GetActiveOccasionFeature(int occasionId, int featureTypeId) const;

    const OccasionMetaData* GetMetaDataByOccasionId(int occasionId) const;
    /// The records of running occasions, the last first, each once for every time it lists the id.
    std::vector<const OccasionMetaData*> GetMetaDataByGachaId(int caseId) const;
    std::vector<const OccasionMetaData*> GetMetaDataBySaleId(int saleId) const;
    OccasionSale::DisplayIn GetSaleDisplayPlacement(int saleId) const;
    OccasionGacha::DisplayIn GetGachaDisplayPlacement(int caseId) const;
    /// How the last running occasion that lists the sale shows it.
    const OccasionSale* FindOccasionSale(int saleId) const;

    void Bind(Fields& f) override;

private:
    template <class Entry>
    std::vector<const OccasionMetaData*> RecordsListing(std::vector<Entry> OccasionMetaData::*entries, int Entry::*key,
                                                        int id) const;

    DesignDb mSqliteConnection;
    std::vector<SQL::Occasions> mAllOccasions;
    std::vector<SQL::Occasions> mActiveOccasions;
    /// While every active occasion runs, which Update asks every frame: their dates are read once per refresh.
    std::optional<RunningTime> mAllActiveRun;
    OrderedMap<int, SQL::OccasionFeatures> mOccasionFeatures;
};

} // namespace Quorvane::Occasions

using Quorvane::Occasions::OccasionsManager;
