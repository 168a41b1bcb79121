#include "platform/Http.h"
#include "platform/Platform.h"

#include <gmock/gmock.h>
#include <httplib.h>
#include <sys/wait.h>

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

// A test that plays apart forks a process that may have transfers running. The parent goes on with them; the child
// must not hang on its copies, nor touch their connections, and its own transfers must work.
TEST(Http, AForkedChildFailsTheTransfersThatRanAndMakesItsOwn)
{
    httplib::Server server;
    server.Get("/slow", [](const auto&, httplib::Response& response) {
        std::this_thread::sleep_for(300ms);
        response.set_content("late", "text/plain");
    });
    server.Get("/now", [](const auto&, httplib::Response& response) { response.set_content("now", "text/plain"); });
    server.set_keep_alive_max_count(1);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.bind_to_any_port("127.0.0.1"));
    std::jthread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    const auto pollUntilIdle = [] {
        for (const auto giveUp = std::chrono::steady_clock::now() + 5s;
             HttpTransfer::InFlight() > 0 && std::chrono::steady_clock::now() < giveUp;
             std::this_thread::sleep_for(1ms))
            HttpTransfer::PollAll();
    };

    const HttpTransfer running(base + "/slow");
    std::this_thread::sleep_for(100ms);
    const pid_t child = fork();
    if (child == 0) {
        const HttpTransfer own(base + "/now");
        pollUntilIdle();
        const bool sound =
            running.IsDone() && running.Error() && running.Body().empty() && own.IsDone() && own.Body() == "now";
        std::_Exit(sound ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS);
    pollUntilIdle();
    server.stop();
    EXPECT_EQ(running.Body(), "late");
}

} // namespace
