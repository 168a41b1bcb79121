#pragma once

#include "backend/Realm.h"

namespace backend {

/// State that many accounts share, such as the ladder or the auctions, kept as one JSON record per name beside the
/// accounts, and so changed in the same transactions as they are.
class Shared {
public:
    Shared(Realm& realm, std::string name);

    Json& operator*() { return mRecord; }
    Json* operator->() { return &mRecord; }
    void Save();

private:
    Realm& mRealm;
    std::string mName;
    Json mRecord;
};

} // namespace backend
