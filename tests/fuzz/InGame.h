#pragma once

// What the targets inside the running game share: a game that starts once, and a stand-in for a client's socket thread.

#include "engine/net/InProcessTransport.h"
#include "multiplayer/NetMan.h"
#include "online/MessageClient.h"
#include "online/wire/ServiceClient.h"
#include "online/wire/Session.h"
#include "platform/Folders.h"
#include "tests/fuzz/Target.h"
#include "tools/script/Driver.h"
#include "ui/UIMan.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace fuzz {

/// Each input is a row of frames, as on a service's stream. A bad header ends it.
inline std::vector<Message> MessagesOf(Input input)
{
    Message::Bytes stream(input.begin(), input.end());
    std::vector<Message> messages;
    try {
        while (auto message = Message::CutFrame(stream))
            messages.push_back(std::move(*message));
    } catch (const ClientException&) {
        return messages;
    }
    return messages;
}

/// Stands in for a client's socket thread, so that a message has had its effect when the call returns.
class Socket : ServiceClient {
public:
    static bool IsOpen(ServiceClient& client)
    {
        const auto lock = (client.*&Socket::Lock)();
        const auto& session = client.*&Socket::mSession;
        return session && session->CanSend();
    }

    static void AwaitOpen(ServiceClient& client)
    {
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); !IsOpen(client);) {
            if (std::chrono::steady_clock::now() > giveUp)
                throw std::runtime_error("the client does not connect");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    static void Deliver(ServiceClient& client, Message message)
    {
        const auto lock = (client.*&Socket::Lock)();
        try {
            if (IsOpen(client))
                (client.*&Socket::OnReceive)(message);
        } catch (const MessageException&) {
            (client.*&Socket::OnError)();
        }
    }

    /// Waits for the login that the client has under way; false when the server does not take it.
    static bool AwaitLogin(MessageClient& client)
    {
        AwaitOpen(client);
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); client.AwaitsLogin();) {
            if (std::chrono::steady_clock::now() > giveUp)
                throw std::runtime_error("the server does not answer the login");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return client.Connected();
    }

    template <class Client>
    static void DeliverAll(Client& client, Input input)
    {
        AwaitOpen(client);
        for (const Message& message : MessagesOf(input)) {
            Deliver(client, message);
            client.FrameUpdate();
        }
    }
};

/// Starts the game once. What an input does to it stays for the next.
class InGame : public Target {
protected:
    InGame()
    {
        mGame.WaitForBattle();
        // Whatever address an input names, nothing leaves the process.
        NetMan::self->MakeMatchTransport = [] { return std::make_unique<InProcessTransport>(); };
    }

    /// Runs a frame, and throws away what would pile up.
    void Settle()
    {
        mGame.Step();
        mGame.TakeFaults();
        if (UIMan::self) {
            UIMan::self->ClearMenuPopups();
            UIMan::self->ClearRewardPopups(0);
        }
    }

    tools::Driver mGame{{.home = platform::Folders::Home(), .now = Time::UtcNow().Date().AddHours(12)}};
};

} // namespace fuzz
