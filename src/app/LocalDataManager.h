#pragma once

#include "app/LazyAsset.h"
#include "app/Prelude.h"

namespace Quorvane::Data::Local {

/// The ids of the units whose templates are packaged with the client, such as "Hero1", "Grunt3" and "Boss9".
class LocalAbilityUnits : public Asset {
public:
    std::vector<std::string> m_AbilityUnitIds;

    bool Contains(std::string_view strAbilityUnitId) const;
    void Bind(Fields& f) override { f("m_AbilityUnitIds", m_AbilityUnitIds); }
};

/// Tells which units can be loaded without a download.
class LocalDataManager : public Asset {
public:
    static inline LazyAsset<LocalDataManager> self;
    static std::shared_ptr<LocalDataManager> LoadSelf();

    /// May be null.
    std::shared_ptr<LocalAbilityUnits> m_LocalAbilityUnits;

    /// Calling it loads the asset.
    void Init() {}
    bool Contains(std::string_view strResource) const;
    void Bind(Fields& f) override { f("m_LocalAbilityUnits", m_LocalAbilityUnits); }
};

} // namespace Quorvane::Data::Local

using Quorvane::Data::Local::LocalDataManager;
