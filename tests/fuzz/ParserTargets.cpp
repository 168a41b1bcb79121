/*
 * Feeds raw bytes to the parsers that work without a running game, and checks rules on what they
 * return. Refusals that a parser may give are caught by their own exception types and end the
 * input quietly. Require throws std::logic_error, which those handlers let through, so a broken
 * rule leaves Feed as a failure. BundleContent wraps its text in a fresh archive and then takes
 * the same path as Bundle.
 */
#include "tests/fuzz/ParserTargets.h"

#include "content/BundleList.h"
#include "engine/assets/AssetBundle.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Markup.h"
#include "engine/text/TextLayout.h"
#include "online/wire/Message.h"

#include <zip.h>

#include <map>

namespace fuzz {
namespace {

void ReadField(Message& message)
{
    // A first byte of 23 gives 3 and reads a double; a remainder of 9 takes the rest of the
    // message. The choosing byte itself is used up, so the loop in Frames::Feed moves on even when
    // a field is empty.
    switch (message.ReadByte() % 10) {
    case 0: message.ReadShort(); break;
    case 1: message.ReadInt(); break;
    case 2: message.ReadLong(); break;
    case 3: message.ReadDouble(); break;
    case 4: message.ReadVarUlong(); break;
    case 5: message.ReadVarLong(); break;
    case 6: message.ReadString(); break;
    case 7: message.ReadBuffer(message.ReadVarUlong()); break;
    case 8: message.ReadTimestamp(); break;
    default: message.ReadVarUintsToEnd();
    }
}

std::vector<std::uint8_t> Zip(const std::map<std::string, std::string_view>& files)
{
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> buffer(
        zip_source_buffer_create(nullptr, 0, 0, nullptr), &zip_source_free);
    // A successful open hands the source to the archive, and zip_close releases it. This second
    // reference keeps the written bytes readable until the unique_ptr drops it.
    zip_source_keep(buffer.get());
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
    for (const auto& [name, bytes] : files) {
        // The last 0 of zip_source_buffer leaves the bytes with the caller. They are read during
        // zip_close, so the views in the map must stay valid until then.
        const auto index =
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
        zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
    zip_stat_t whole;
    // The entries reach the buffer only in zip_close, so the size is asked for after it.
    Require(zip_close(archive) == 0 && zip_source_stat(buffer.get(), &whole) == 0, "the archive is written");
    std::vector<std::uint8_t> bytes(whole.size);
    zip_source_open(buffer.get());
    Require(zip_source_read(buffer.get(), bytes.data(), bytes.size()) == std::ssize(bytes), "the archive is read");
    zip_source_close(buffer.get());
    return bytes;
}

} // namespace

void Frames::Feed(Input input)
{
    Message::Bytes stream(input.begin(), input.end());
    try {
        while (auto message = Message::CutFrame(stream)) {
            while (message->UnreadBytes() != 0)
                ReadField(*message);
        }
    } catch (const ClientException&) {
        return;
    } catch (const MessageException&) {
        // One unreadable field ends the whole input, along with the frames behind it.
        return;
    }
}

void BundleInfo::Feed(Input input)
{
    CachedBundles::FromJson(AsText(input)).ToDictionary();
    for (const BundleList::Line& line : BundleList::Parse(AsText(input)).value_or(BundleList()).lines) {
        const std::filesystem::path file = std::filesystem::path("/cache") / line.name;
        // The path is worked out without the disk. "../x" becomes "/x" with the parent "/", and
        // "a/b" has the parent "/cache/a", so both fail. An absolute name replaces "/cache"
        // altogether.
        Require(file.lexically_normal().parent_path() == "/cache", "a bundle's name stays in its folder");
    }
}

void Bundle::Feed(Input input)
{
    try {
        const auto bundle = engine::AssetBundle::FromBytes(std::string(AsText(input)), "fuzzed");
        for (const std::string& path : bundle->Paths(engine::AssetKind::Document))
            bundle->TryLoad<engine::Node>(path);
        bundle->Close(true);
    } catch (const engine::ContentError&) {
        return;
    }
    engine::Frame::Step();
}

void BundleContent::Feed(Input input)
{
    const std::string_view text = AsText(input);
    // The first character picks the entry: "[" makes the text the sprite index, and other text,
    // even an empty one, becomes the document.
    Bundle::Feed(Zip({{text.starts_with('[') ? "sprites.json" : "Fuzzed.xml", text}, {"page.png", "png"}}));
}

void TaggedText::Feed(Input input)
{
    using engine::RichText;
    const RichText text = RichText::Parse(AsText(input));
    // With two links, an index of 2 fails; a character without a link passes.
    for (const engine::RichChar& letter : text.chars)
        Require(!letter.link || *letter.link < std::ssize(text.links), "a character's link exists");
    const auto layout = engine::TextLayout::Of(text, {.size = {200, 80}, .minFontSize = 20});
    Require(layout.places.size() == text.chars.size(), "every character has a place");

    std::u32string shown;
    for (const engine::RichChar& letter : RichText::Parse(RichText::Escape(AsText(input))).chars) {
        Require(!letter.sprite && !letter.color && !letter.link, "escaped words carry no tags");
        shown += letter.code;
    }
    // Only the numbers of characters are compared: the escaped words read with tags against the
    // raw words read with the flag off.
    Require(shown.size() == RichText::Parse(AsText(input), false).chars.size(), "escaped words are all shown");
}

} // namespace fuzz
