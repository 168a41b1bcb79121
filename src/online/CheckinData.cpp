/*
 * Turns the progress gathered since the last check-in into form fields, merges it with an older
 * record and writes it over the account data of a login. Every step shares one notion of absence:
 * gold not above 0, a negative round or an empty map has nothing to contribute. Rounds count from
 * 0 in the record but from 1 in the form and in the account data.
 */
#include "online/CheckinData.h"

#include "engine/core/Json.h"

namespace {

void AddFields(platform::HttpFields& form, std::string_view name, const auto& values)
{
    // Hero 7 at level 30 under the name "heroes" becomes the field heroes[7] with the value 30.
    for (const auto& [id, value] : values)
        form.emplace_back(Format("{0}[{1}]", name, id), Format("{0}", value));
}

/// The member when it is an object, for writing; else null.
Json* ObjectAt(Json* parent, const char* key)
{
    // A null parent passes through as null, so calls can be nested. The type is checked first
    // because the writable operator[] would create a missing key.
    return parent && json::Member(*parent, key).is_object() ? &(*parent)[key] : nullptr;
}

} // namespace

bool CheckinData::Empty() const
{
    // The negated comparison also counts a NaN as no gold.
    return !(mSendGold > 0) && mSendRound < 0 && mSendHeroLevels.empty() && mSendAchievements.empty() &&
           mSendQuests.empty();
}

platform::HttpFields CheckinData::Form() const
{
    platform::HttpFields form;
    if (mSendGold > 0)
        form.emplace_back("gold", Format("{0}", mSendGold));
    // Widened before the addition, so that the largest int cannot overflow.
    if (mSendRound >= 0)
        form.emplace_back("round", Format("{0}", std::int64_t{mSendRound} + 1));
    AddFields(form, "heroes", mSendHeroLevels);
    AddFields(form, "achievements", mSendAchievements);
    AddFields(form, "quests", mSendQuests);
    return form;
}

void CheckinData::FillFrom(const CheckinData& older)
{
    if (!(mSendGold > 0))
        mSendGold = older.mSendGold;
    if (mSendRound < 0)
        mSendRound = older.mSendRound;
    // insert keeps the entry of a key that is already present: 5:10 here and 5:8, 6:3 in the older
    // record give 5:10, 6:3.
    mSendHeroLevels.insert(older.mSendHeroLevels.begin(), older.mSendHeroLevels.end());
    mSendAchievements.insert(older.mSendAchievements.begin(), older.mSendAchievements.end());
    mSendQuests.insert(older.mSendQuests.begin(), older.mSendQuests.end());
}

void CheckinData::ApplyTo(Json& account) const
{
    // Gold is left alone: it comes from the status save.
    if (mSendRound >= 0 && json::Has(account, "round"))
        account["round"] = std::int64_t{mSendRound} + 1;

    if (Json* heroes = ObjectAt(&account, "heroes"); heroes && json::Member(*heroes, "data").is_array()) {
        for (Json& hero : (*heroes)["data"]) {
            // Heroes are matched by id, and one that the account does not list is not added.
            if (const int* level = FindValue(mSendHeroLevels, json::Int(hero, "id")); level && hero.is_object())
                hero["current_level"] = *level;
        }
    }
    if (Json* achievements = ObjectAt(ObjectAt(&account, "achievements"), "data")) {
        for (const auto& [id, quantity] : mSendAchievements) {
            // Creates the entry if the account has none. The new object is built before it is
            // assigned, so the old "last" is still there to be read.
            Json& progress = (*achievements)[std::to_string(id)];
            progress = {{"quantity", quantity}, {"last", json::Int(progress, "last")}};
        }
    }
    if (Json* quests = ObjectAt(ObjectAt(ObjectAt(&account, "quests"), "data"), "current")) {
        for (const auto& [id, quantity] : mSendQuests) {
            // Unlike an achievement, a quest that is not among the current ones is skipped.
            if (const auto quest = quests->find(std::to_string(id)); quest != quests->end())
                *quest = quantity;
        }
    }
}
