/*
 * Looks up unit ids in an authored list that LocalDataManager reaches through its own asset, which
 * LazyAsset loads by way of LoadSelf.
 */
#include "app/LocalDataManager.h"

namespace Quorvane::Data::Local {

REGISTER_ASSET(LocalAbilityUnits);
REGISTER_ASSET(LocalDataManager);

bool LocalAbilityUnits::Contains(std::string_view strAbilityUnitId) const
{
    // Matches the whole id, case included.
    return std::ranges::find(m_AbilityUnitIds, strAbilityUnitId) != m_AbilityUnitIds.end();
}

std::shared_ptr<LocalDataManager> LocalDataManager::LoadSelf()
{
    if (auto asset = Resources::TryLoad<LocalDataManager>("Data/Local/LocalDataManager"))
        return asset;
    LogManager::Error(LogTypes::Audio, "Please create a Local Data Manager in the Assets/Resources/Data/Local folder");
    throw std::runtime_error("Please create an Local Data Manager in the Assets/Resources/Data/Local folder");
}

bool LocalDataManager::Contains(std::string_view strResource) const
{
    // Without a list no unit counts as local, so the answer is false and not an error.
    return m_LocalAbilityUnits && m_LocalAbilityUnits->Contains(strResource);
}

} // namespace Quorvane::Data::Local
