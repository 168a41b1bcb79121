#include "tools/baker/Atlas.h"

#include <gtest/gtest.h>

#include <map>

namespace {

/// A picture a little under half a page on a side, so that a page holds four. Each differs from every other, so that
/// none is packed as another's twin.
tools::Picture Quarter(const std::string& path)
{
    constexpr int kSide = 1020;
    static std::uint8_t count = 0;
    tools::Picture picture{.path = path, .bitmap = tools::Bitmap(kSide, kSide), .pixelsPerUnit = 1};
    picture.bitmap.At(0, 0) = {++count, 0, 0, 255};
    return picture;
}

/// The page that holds each sprite, by its path.
std::map<std::string, std::size_t> PagesOf(const engine::Json& index)
{
    std::map<std::string, std::size_t> pages;
    for (std::size_t page = 0; page < index.size(); ++page) {
        for (const engine::Json& sprite : index[page]["sprites"])
            pages[sprite["path"].get<std::string>()] = page;
    }
    return pages;
}

TEST(Atlas, KeepsTheFramesOfOneAnimationOnOnePageWhereTheyFit)
{
    std::vector<tools::Picture> pictures;
    for (const auto& [animation, frames] : {std::pair{"Idle", 3}, {"Dead", 3}, {"Stun", 1}, {"Walk", 5}}) {
        for (int frame = 0; frame < frames; ++frame)
            pictures.push_back(Quarter(std::string("Unit/") + animation + "/" + std::to_string(frame)));
    }
    const engine::Json index = tools::PackAtlas(pictures);
    const std::map<std::string, std::size_t> pages = PagesOf(index);
    ASSERT_EQ(pages.size(), pictures.size());
    // Idle leaves room for one more: Dead goes whole onto a page of its own, and Stun fills the room.
    EXPECT_EQ(pages.at("Unit/Idle/1.png"), 0u);
    EXPECT_EQ(pages.at("Unit/Idle/2.png"), 0u);
    EXPECT_EQ(pages.at("Unit/Stun/0.png"), 0u);
    for (const char* frame : {"Unit/Dead/0.png", "Unit/Dead/1.png", "Unit/Dead/2.png"})
        EXPECT_EQ(pages.at(frame), 1u) << frame;
    // More than a page takes goes where there is room, and onto as few new pages as it needs.
    EXPECT_EQ(pages.at("Unit/Walk/0.png"), 1u);
    EXPECT_EQ(pages.at("Unit/Walk/4.png"), 2u);
    EXPECT_EQ(index.size(), 3u);
}

} // namespace
