#include "platform/Http.h"
#include "platform/Platform.h"

#include <gmock/gmock.h>
#include <httplib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <thread>

namespace {

using namespace platform;
using namespace std::chrono_literals;

TEST(Http, GivesTheStatusLineAndErrorBodiesAndFailsWithoutAReply)
{
    httplib::Server server;
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 422;
        response.set_header("Retry-After", "30");
        response.set_content(request.get_header_value("Authorization") + '|' + request.body, "text/plain");
    });
    server.Get("/slow", [](const auto&, auto&) { std::this_thread::sleep_for(4s); });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.bind_to_any_port("127.0.0.1"));
    std::jthread serving([&] { server.listen_after_bind(); });

    const HttpTransfer refused({.url = base + "/echo",
                                .form = HttpFields{{"z", "a b&c"}, {"users[]", "2"}, {"users[]", "1"}},
                                .headers = {{"Authorization", "Bearer t"}}});
    const HttpTransfer stalled({.url = base + "/slow", .timeout = 1s});
    const HttpTransfer local("file:///etc/hostname");
    EXPECT_FALSE(local.IsDone());
    for (; HttpTransfer::InFlight() > 0; std::this_thread::sleep_for(1ms))
        Poll();
    server.stop();

    EXPECT_EQ(refused.Header("STATUS"), "HTTP/1.1 422 Unprocessable Entity");
    EXPECT_EQ(refused.Error(), "422 Unprocessable Entity");
    EXPECT_EQ(refused.Header("retry-after"), "30");
    EXPECT_EQ(refused.Body(), "Bearer t|z=a+b%26c&users%5B%5D=2&users%5B%5D=1");
    for (const HttpTransfer* failed : {&stalled, &local}) {
        EXPECT_TRUE(failed->Error());
        EXPECT_FALSE(failed->Header("STATUS"));
    }
}

/// A web server in a process of its own, forked while the test's process has no other thread, since a child can
/// inherit a lock that another thread held while its parent forked. "/now" answers at once, "/counted" too and counts
/// it; "/slow" tells that it has been asked, and answers once released.
class ServerProcess {
public:
    ServerProcess()
    {
        mServer.Get("/now",
                    [](const auto&, httplib::Response& response) { response.set_content("now", "text/plain"); });
        mServer.Get("/counted", [this](const auto&, httplib::Response& response) {
            const char note = 1;
            if (write(mCounted[1], &note, 1) == 1)
                response.set_content("counted", "text/plain");
        });
        mServer.Get("/slow", [this](const auto&, httplib::Response& response) {
            const char note = 1;
            char released = 0;
            if (write(mAsked[1], &note, 1) == 1 && read(mRelease[0], &released, 1) >= 0)
                response.set_content("late", "text/plain");
        });
        mServer.set_keep_alive_max_count(1);
        mPort = mServer.bind_to_any_port("127.0.0.1");
        if (pipe(mAsked.data()) != 0 || pipe(mRelease.data()) != 0 || pipe(mCounted.data()) != 0)
            throw std::runtime_error("no pipes");
        mPid = fork();
        if (mPid == 0) {
            mServer.listen_after_bind();
            std::_Exit(EXIT_SUCCESS);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess()
    {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        for (const int end : {mAsked[0], mAsked[1], mRelease[0], mRelease[1], mCounted[0], mCounted[1]})
            close(end);
    }

    std::string Url(std::string_view path) const
    {
        return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
    }

    bool WasAskedWithin(std::chrono::milliseconds wait) const
    {
        pollfd asked{.fd = mAsked[0], .events = POLLIN};
        return poll(&asked, 1, static_cast<int>(wait.count())) == 1;
    }

    /// How often "/counted" has been asked, with none more on its way.
    int Counted() const
    {
        int count = 0;
        char note = 0;
        for (pollfd counted{.fd = mCounted[0], .events = POLLIN}; poll(&counted, 1, 0) == 1; ++count)
            [[maybe_unused]] const auto taken = read(mCounted[0], &note, 1);
        return count;
    }

    void Release() const
    {
        const char note = 1;
        [[maybe_unused]] const auto written = write(mRelease[1], &note, 1);
    }

private:
    httplib::Server mServer;
    int mPort = 0;
    std::array<int, 2> mAsked{-1, -1};
    std::array<int, 2> mRelease{-1, -1};
    std::array<int, 2> mCounted{-1, -1};
    pid_t mPid = -1;
};

// A test that plays apart forks a process that may have transfers running. The parent goes on with them; the child
// must not hang on its copies, nor touch their connections, and its own transfers must work.
TEST(Http, AForkedChildFailsTheTransfersThatRanAndMakesItsOwn)
{
    const ServerProcess server;
    const auto pollUntilIdle = [] {
        for (const auto giveUp = std::chrono::steady_clock::now() + 30s;
             HttpTransfer::InFlight() > 0 && std::chrono::steady_clock::now() < giveUp;
             std::this_thread::sleep_for(1ms))
            HttpTransfer::PollAll();
    };

    // The slow answer is held back until the child is gone, so that the transfer runs throughout the fork.
    const HttpTransfer running(server.Url("/slow"));
    ASSERT_TRUE(server.WasAskedWithin(30s));
    // Made just before the fork, this one is often still to start in the child's copy, which must not send it again.
    const HttpTransfer once(server.Url("/counted"));
    const pid_t child = fork();
    if (child == 0) {
        const HttpTransfer own(server.Url("/now"));
        pollUntilIdle();
        const bool sound =
            running.IsDone() && running.Error() && running.Body().empty() && own.IsDone() && own.Body() == "now";
        std::_Exit(sound ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS);
    server.Release();
    pollUntilIdle();
    EXPECT_EQ(running.Body(), "late");
    EXPECT_EQ(once.Body(), "counted");
    EXPECT_EQ(server.Counted(), 1);
}

} // namespace
