/*
 * Carries UDP datagrams between a client and a server through one loopback socket and one worker
 * thread. A turn of the thread waits up to 5 ms for input, takes in at most one datagram, then
 * sends on the queued ones that have fallen due. Once the thread runs, it alone touches the queue,
 * the random numbers and the client's address, so these need no lock.
 */
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <random>
#include <thread>
#include <vector>

/// Stands between one UDP client and its server on loopback. In both directions it drops one packet in ten and delays
/// the rest by 100 ms.
class LossyRelay {
public:
    explicit LossyRelay(std::uint16_t serverPort) : mServer(Loopback(serverPort))
    {
        // Port 0 lets the system pick a free port, which getsockname then reads back.
        sockaddr_in own = Loopback(0);
        socklen_t size = sizeof own;
        if (bind(mSocket, Generic(own), size) != 0 || getsockname(mSocket, Generic(own), &size) != 0)
            throw std::runtime_error("The relay has no port");
        mPort = ntohs(own.sin_port);
        mThread = std::jthread([this](const std::stop_token& stop) {
            while (!stop.stop_requested())
                Turn();
            close(mSocket);
        });
    }

    std::uint16_t Port() const { return mPort; }

private:
    using Clock = std::chrono::steady_clock;

    struct Packet {
        Clock::time_point due;
        sockaddr_in to;
        std::vector<char> bytes;
    };

    static sockaddr_in Loopback(std::uint16_t port) { return {AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}}; }
    static sockaddr* Generic(sockaddr_in& address) { return reinterpret_cast<sockaddr*>(&address); }

    void Turn()
    {
        if (pollfd ready{mSocket, POLLIN}; poll(&ready, 1, 5) > 0)
            Receive();
        // Packets share one delay and a steady clock, so the queue stays in order of due time and
        // its front is enough to look at.
        for (; !mQueue.empty() && mQueue.front().due <= Clock::now(); mQueue.pop_front()) {
            Packet& packet = mQueue.front();
            sendto(mSocket, packet.bytes.data(), packet.bytes.size(), 0, Generic(packet.to), sizeof packet.to);
        }
    }

    void Receive()
    {
        std::vector<char> bytes(4096);
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t length = recvfrom(mSocket, bytes.data(), bytes.size(), 0, Generic(from), &size);
        if (length <= 0 || mRandom() % 10 == 0)
            return;
        bytes.resize(length);
        // Both sides are on loopback, so the port alone tells the directions apart.
        const bool isFromServer = from.sin_port == mServer.sin_port;
        if (!isFromServer)
            mClient = from;
        mQueue.push_back({Clock::now() + std::chrono::milliseconds(100), isFromServer ? mClient : mServer, bytes});
    }

    const int mSocket = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in mServer;
    sockaddr_in mClient{};
    std::uint16_t mPort = 0;
    std::mt19937 mRandom{mSocket + 0u};
    std::deque<Packet> mQueue;
    // Declared last so that it is destroyed first: the thread stops and joins before the queue it
    // uses goes.
    std::jthread mThread;
};
