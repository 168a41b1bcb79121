#include "platform/Http.h"

#include <gmock/gmock.h>
#include <httplib.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::HttpTransfer;
using Clock = std::chrono::steady_clock;

/// A web server on loopback: "/echo?n=N" answers N at once, "/slow" answers after a while. It counts what it is asked.
class LocalServer {
public:
    LocalServer()
    {
        mServer.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            ++mAsked;
            response.set_content(request.get_param_value("n"), "text/plain");
        });
        mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            ++mAsked;
            std::this_thread::sleep_for(200ms);
            response.set_content("slow", "text/plain");
        });
        // Connections are not kept, so that stopping need not wait for idle ones.
        mServer.set_keep_alive_max_count(1);
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mServing = std::jthread([this] { mServer.listen_after_bind(); });
        while (!mServer.is_running())
            std::this_thread::sleep_for(1ms);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer() { mServer.stop(); }

    std::string Url(std::string_view path) const
    {
        return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
    }
    int Asked() const { return mAsked; }

private:
    httplib::Server mServer;
    int mPort = 0;
    std::atomic<int> mAsked = 0;
    std::jthread mServing;
};

/// Polls as a frame loop does, until nothing is in flight; false when that takes longer than `limit`.
bool PollUntilIdle(Clock::duration limit = 10s)
{
    const auto giveUp = Clock::now() + limit;
    while (HttpTransfer::InFlight() > 0 && Clock::now() < giveUp) {
        HttpTransfer::PollAll();
        std::this_thread::sleep_for(1ms);
    }
    return HttpTransfer::InFlight() == 0;
}

TEST(HttpThread, ATransferRunsWhileNobodyPollsAndIsHandedOverOnlyByAPoll)
{
    const LocalServer server;
    const HttpTransfer transfer(server.Url("/echo?n=7"));
    for (const auto giveUp = Clock::now() + 5s; server.Asked() == 0 && Clock::now() < giveUp;)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.Asked(), 1) << "the request waited for a poll";
    // Time enough for the answer to arrive, which must still wait for the poll.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(transfer.IsDone());
    EXPECT_EQ(HttpTransfer::InFlight(), 1U);

    ASSERT_TRUE(PollUntilIdle());
    EXPECT_TRUE(transfer.IsDone());
    EXPECT_EQ(transfer.Error(), std::nullopt);
    EXPECT_EQ(transfer.Body(), "7");
    EXPECT_EQ(transfer.Progress(), 1);
}

// Transfers are abandoned at every stage: before the transfer thread takes them, while they run, and once they have
// finished but before a poll has handed them over. Each of the others still ends with its own answer, once.
TEST(HttpThread, TransfersAbandonedAtAnyMomentLeaveTheOthersWhole)
{
    const LocalServer server;
    std::mt19937 random(7);
    std::vector<std::unique_ptr<HttpTransfer>> kept;
    std::vector<std::unique_ptr<HttpTransfer>> doomed;
    for (int round = 0; round < 8; ++round) {
        for (int n = 0; n < 6; ++n)
            kept.push_back(std::make_unique<HttpTransfer>(server.Url("/echo?n=" + std::to_string(round * 6 + n))));
        for (int n = 0; n < 4; ++n)
            doomed.push_back(std::make_unique<HttpTransfer>(server.Url(n % 2 ? "/slow" : "/echo?n=-1")));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 30)(random)));
        if (round % 3 == 0)
            HttpTransfer::PollAll();
        std::shuffle(doomed.begin(), doomed.end(), random);
        doomed.resize(doomed.size() / 2);
    }
    doomed.clear();

    ASSERT_TRUE(PollUntilIdle());
    for (std::size_t n = 0; n < kept.size(); ++n) {
        EXPECT_TRUE(kept[n]->IsDone());
        EXPECT_EQ(kept[n]->Error(), std::nullopt) << n;
        EXPECT_EQ(kept[n]->Body(), std::to_string(n));
    }
}

// Abandoned the moment the server has its request, a transfer often finishes on the transfer thread before that thread
// sees it abandoned. It must then be neither handed over nor counted out a second time.
TEST(HttpThread, ATransferAbandonedAsItsAnswerArrivesIsCountedOutOnce)
{
    const LocalServer server;
    for (int n = 0; n < 300; ++n) {
        const int asked = server.Asked();
        auto transfer = std::make_unique<HttpTransfer>(server.Url("/echo?n=1"));
        for (const auto giveUp = Clock::now() + 5s; server.Asked() == asked && Clock::now() < giveUp;)
            std::this_thread::yield();
        // The answer is on its way; the moment of abandoning it sweeps across its arrival.
        for (const auto until = Clock::now() + std::chrono::microseconds(n % 30 * 10); Clock::now() < until;)
            std::this_thread::yield();
        transfer.reset();
    }
    // A poll hands over whatever has finished, here a last transfer that is kept.
    const HttpTransfer kept(server.Url("/echo?n=2"));
    ASSERT_TRUE(PollUntilIdle());
    EXPECT_EQ(kept.Body(), "2");
}

} // namespace
