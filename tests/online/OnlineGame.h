#pragma once

#include "backend/Account.h"
#include "backend/Backend.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "online/MessageClient.h"
#include "online/Shortcuts.h"
#include "online/wire/Message.h"
#include "tests/support/Support.h"
#include "tools/script/Driver.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

#include <thread>

using Bytes = Message::Bytes;
using LocaleIds::kStrings;

/// Spells out a payload without the codec: a number is one byte, a text is its length and its bytes.
template <class... Parts>
Bytes Wire(const Parts&... parts)
{
    Bytes bytes;
    const auto append = [&]<class Part>(const Part& part) {
        if constexpr (std::is_same_v<Part, Bytes>) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        } else if constexpr (std::is_convertible_v<Part, std::string_view>) {
            const std::string_view text = part;
            bytes.push_back(static_cast<std::uint8_t>(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
        } else {
            bytes.push_back(static_cast<std::uint8_t>(part));
        }
    };
    (append(parts), ...);
    return bytes;
}

inline Message MessageOf(const Bytes& payload)
{
    return Message().WriteBuffer(payload);
}

/// The real game against its backend, which a test can make say anything.
class OnlineGame : public testing::Test {
protected:
    /// The first account that a backend makes.
    static constexpr std::uint32_t kSelf = 1;

    void Start(std::function<void(backend::Backend&)> arrange = {})
    {
        // Noon of a day in the calendars that the build wrote, far from any daily boundary.
        game.emplace(tools::Driver::Options{.now = Time::UtcNow().Date().AddHours(12), .arrange = std::move(arrange)});
    }

    void StartBattle(std::function<void(backend::Account&)> edit = [](backend::Account&) {})
    {
        Start([&](backend::Backend& servers) { servers.OnNewAccount(edit); });
        game->WaitForBattle();
        ClosePopups();
    }

    /// Offers and the report of what was earned while away would take a test's taps.
    void ClosePopups()
    {
        game->Run(2);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }

    /// Waits for something that a socket brings, which takes real time however fast the frames run.
    void Await(const std::function<bool()>& condition, double seconds = 30)
    {
        game->WaitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return condition();
            },
            seconds);
    }

    /// Pushes a message and runs until it has had its effect.
    template <class... Parts>
    void Push(const Parts&... parts)
    {
        const std::string marker = std::to_string(++mMarkers);
        ASSERT_EQ(game->Backend().Push(MessageOf(Wire(parts...))), 1);
        game->Backend().Push(MessageOf(Wire(41, marker)));
        Await([&] { return GameValues::self->m_Country == marker; });
        game->Run(0.3);
    }

    template <class... Args>
    static std::string Say(kStrings id, const Args&... args)
    {
        return Locale::self->GetString(id, args...);
    }

    /// The text of the next popup of this name, which is then closed.
    std::string TakePopup(const std::string& name, const std::string& child = "Text");

    static UserData& Account() { return *Online::Account(); }
    static MessageClient& Client() { return *MessageClient::self; }

    std::optional<tools::Driver> game;

private:
    int mMarkers = 0;
};

inline std::string OnlineGame::TakePopup(const std::string& name, const std::string& child)
{
    const Ref<Node> popup = game->Wait("Canvas/" + name);
    const std::string text = game->TextOf("Canvas/" + name + "/" + child);
    // A toast goes by itself.
    if (name != "Achievement") {
        game->Run(1.1);
        game->Tap(Vec2(360, 640));
    }
    game->WaitUntil([&] { return !popup; }, 10, "the popup to close");
    return text;
}
