/*
 * Reads the server's bundle list and converts the record of known versions to and from JSON.
 * BundleList::Parse splits the text into lines, takes the two header lines, and hands the others
 * to ParseLine, which checks the name and leaves the values to BundleEntry::Parse. Bad input
 * mostly ends as an empty optional or a default. CachedBundles holds names and versions in two
 * parallel lists, which mean something only while their lengths agree.
 */
#include "content/BundleList.h"

#include "engine/core/Format.h"
#include "engine/core/Json.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <stdexcept>

using namespace engine;

namespace {

/// A line ends at a line feed, a carriage return, or both.
std::vector<std::string> Lines(std::string_view text)
{
    // The pair has to be replaced first, or "\r\n" would become two line feeds and leave an empty
    // line after each entry.
    std::vector<std::string> lines = Split(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"), '\n');
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::optional<BundleList::Line> ParseLine(std::string_view text)
{
    // In "hero=3,1=x" the name is "hero" and the values are "3,1"; whatever follows a second
    // equals sign is dropped.
    const auto [name, rest] = SplitOnce(text, '=');
    std::optional<BundleEntry> entry = BundleEntry::Parse(SplitOnce(rest, '=').first, BundleList::kFormatVersion);
    if (!entry || !IsValidBundleName(name))
        return std::nullopt;
    return BundleList::Line{std::string(name), std::move(*entry)};
}

} // namespace

bool IsValidBundleName(std::string_view name)
{
    const auto leadsElsewhere = [](char letter) { return letter == '/' || letter == '\\' || letter == '\0'; };
    // Two dots are refused anywhere, so "a..b" is invalid too, while "a.b" passes.
    return !name.empty() && name != "." && !Contains(name, "..") && std::ranges::none_of(name, leadsElsewhere);
}

std::optional<BundleEntry> BundleEntry::Parse(std::string_view values, int bundleInfoVersion)
{
    if (bundleInfoVersion != BundleList::kFormatVersion)
        throw std::logic_error("Unknown BundleInfo version");

    const std::vector<std::string> fields = Split(values, ',');
    if (fields.size() < 2)
        return std::nullopt;
    const std::optional<int> version = ParseNumber<int>(fields[0]);
    const std::optional<int> pack = ParseNumber<int>(fields[1]);
    if (!version || !pack)
        return std::nullopt;
    // "3,1,common,fx" gives version 3, pack 1 and two dependencies. The size check above keeps
    // begin() + 2 within the vector, and "3,1" simply has no dependencies.
    return BundleEntry{*version, *pack, {fields.begin() + 2, fields.end()}};
}

void BundleEntry::WriteInfo(std::string& info) const
{
    info += Format("{0},{1}", mVersion, mPack);
    for (const std::string& dependency : mDependencies)
        info += Format(",{0}", dependency);
}

std::optional<BundleList> BundleList::Parse(std::string_view text)
{
    const std::vector<std::string> lines = Lines(text);
    const std::optional<int> version = lines.empty() ? std::nullopt : ParseNumber<int>(lines[0]);
    if (!version)
        return std::nullopt;

    BundleList list;
    list.formatVersion = *version;
    if (lines.size() > 1)
        list.totalSize = ParseNumber<int>(lines[1]).value_or(0);
    // Testing the format here keeps the header of an unknown format but none of its entries. A
    // malformed line is set aside, so it does not cost the rest of the list.
    for (std::size_t i = 2; i < lines.size() && *version == kFormatVersion; ++i) {
        if (std::optional<Line> line = ParseLine(lines[i]))
            list.lines.push_back(std::move(*line));
        else
            list.malformedLines.push_back(lines[i]);
    }
    return list;
}

// Both lists are created even when there are no bundles, so an empty record still counts as valid,
// unlike a default one.
CachedBundles::CachedBundles(const BundleVersions& bundles) : mBundles(std::in_place), mVersions(std::in_place)
{
    for (const auto& [name, version] : bundles) {
        mBundles->push_back(name);
        mVersions->push_back(version);
    }
}

CachedBundles CachedBundles::FromJson(std::string_view text)
{
    const Json root = json::Parse(text).value_or(Json());
    CachedBundles record;
    if (const Json& names = json::Member(root, "mBundles"); names.is_array()) {
        // An element that is no string becomes an empty name instead of being skipped, since
        // skipping would pair the later names with the wrong versions.
        std::ranges::transform(names, std::back_inserter(record.mBundles.emplace()),
                               [](const Json& name) { return json::AsString(name).value_or(""); });
    }
    if (const Json& versions = json::Member(root, "mVersions"); versions.is_array()) {
        std::ranges::transform(versions, std::back_inserter(record.mVersions.emplace()),
                               [](const Json& version) { return json::AsInt(version); });
    }
    return record;
}

std::string CachedBundles::ToJson() const
{
    Json root = Json::object();
    if (mBundles)
        root["mBundles"] = *mBundles;
    if (mVersions)
        root["mVersions"] = *mVersions;
    return json::Dump(root);
}

BundleVersions CachedBundles::ToDictionary() const
{
    BundleVersions versions;
    // IsValid is tested before either list is touched, as both may be unset. If a name occurs
    // twice, its later version stays.
    for (std::size_t i = 0; IsValid() && i < mBundles->size(); ++i)
        versions[(*mBundles)[i]] = (*mVersions)[i];
    return versions;
}
