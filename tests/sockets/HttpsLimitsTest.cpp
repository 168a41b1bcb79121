/*
 * Talks to an HttpsServer over raw TLS connections, so that the tests decide on each byte of a
 * request and when it is sent. Most use a fixture whose handler answers with the path it was
 * given, which shows in one look that a request was parsed and reached it. They cover slow peers,
 * bodies, malformed or ambiguous heads and size limits. The last test builds a server on a folder
 * instead and checks which targets it serves. Answers are read until the connection ends, so a
 * server that left it open would show up too.
 */
#include "backend/net/HttpsServer.h"
#include "engine/core/Files.h"
#include "tests/support/Support.h"
#include "tests/support/TlsPeer.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kRequest = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The members build on each other in this order: the authority uses the folder and the server a
// certificate from the authority. They are destroyed in reverse, so the server goes first. Port 0
// lets the system pick a free port, which the tests ask for with Port(). The limit of one second
// for a head keeps the test of slow peers short.
class HttpsLimits : public testing::Test {
protected:
    TempFolder folder;
    backend::Authority authority{folder.Path()};
    backend::HttpsServer server{authority.Issue({"127.0.0.1"}),
                                0,
                                [](const backend::HttpCall& call) { return backend::HttpAnswer{.body = call.path}; },
                                {.head = 1s}};
};

// Each of them sends a byte of a request's head now and then, as they would to hold a server's workers.
TEST_F(HttpsLimits, PeersThatTrickleTheirRequestsHoldUpNoOtherAndAreDroppedInTime)
{
    // All 64 connections are open and have sent their first byte before the real request starts,
    // so a server that gave each a worker would have none to spare.
    std::vector<std::unique_ptr<TlsPeer>> slow;
    for (int peer = 0; peer < 64; ++peer)
        slow.push_back(std::make_unique<TlsPeer>(server.Port()));
    const auto trickle = [&](std::size_t byte) {
        for (const auto& peer : slow)
            peer->Send(kRequest.substr(byte, 1));
    };
    trickle(0);

    // The clock starts before the connection is made, so the second allowed covers the handshake
    // as well as the answer.
    const auto start = Clock::now();
    TlsPeer real(server.Port());
    real.Send(kRequest);
    const std::optional<std::string> answer = real.ReadToEnd(1s);
    EXPECT_LT(Clock::now() - start, 1s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_THAT(*answer, testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    // The handler sees the path without its leading slash, hence "hello" for "/hello".
    EXPECT_THAT(*answer, testing::EndsWith("\r\n\r\nhello"));

    // A byte each 200 ms would have kept every one of them for ever.
    for (std::size_t byte = 1; byte < 8; ++byte) {
        std::this_thread::sleep_for(200ms);
        trickle(byte);
    }
    // Seven more bytes at 200 ms take 1.4 seconds, past the limit of 1 second for the whole head.
    // No gap between bytes comes near that limit, so a timer restarted by each byte would not have
    // closed these.
    for (const auto& peer : slow)
        EXPECT_TRUE(peer->IsClosedWithin(500ms));
}

TEST_F(HttpsLimits, ABodyIsReadWhoeverWaitsForTheGoAheadAndAMalformedHeadIsRefused)
{
    const std::string body = "a=1&b=" + std::string(5000, 'x');
    // The first two cases send the same form with and without asking for the go-ahead, and the
    // interim answer may appear only in the first. The last announces 2,000,000 bytes and sends
    // none, so the refusal has to come from the head alone.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nExpect: 100-continue\r\n\r\n",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"},
        {"POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         "HTTP/1.1 200 OK\r\n"},
        {"GET /hello\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"DELETE /hello HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n"},
        {"POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: 2000000\r\n\r\n", "HTTP/1.1 413 Content Too Large\r\n"},
    };
    for (const auto& [head, start] : cases) {
        TlsPeer peer(server.Port());
        peer.Send(head);
        if (head.find("100-continue") != std::string::npos) {
            // The pause lets the server meet the head without its body, so that it has to send the
            // go-ahead before it can read on.
            std::this_thread::sleep_for(50ms);
            peer.Send(body);
        }
        const std::optional<std::string> answer = peer.ReadToEnd(5s);
        ASSERT_TRUE(answer.has_value()) << head;
        EXPECT_THAT(*answer, testing::StartsWith(start)) << head;
    }
}

// A head that two readers could take in two ways, or that names what this server does not speak, is answered with why.
TEST_F(HttpsLimits, AnAmbiguousOrUnspokenHeadIsRefusedWithItsReason)
{
    struct Case {
        std::string head;
        std::string_view start;
        std::string_view reason;
    };
    const std::string form = "POST /form HTTP/1.1\r\nHost: h\r\n";
    // The two lengths come in both orders, so that neither taking the first nor taking the last
    // would pass. The NUL is added as a string of its own because a literal would end there when
    // converted.
    const std::vector<Case> cases{
        {form + "Content-Length: 3\r\nContent-Length: 10\r\n\r\nabc", "HTTP/1.1 400 Bad Request\r\n", "Content-Length"},
        {form + "Content-Length: 10\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 400 Bad Request\r\n", "Content-Length"},
        {form + "Content-Length: +3\r\n\r\nabc", "HTTP/1.1 400 Bad Request\r\n", "Content-Length"},
        {"GET /hello HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", "Host"},
        {"GET /hello HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", "Host"},
        {"GET /hello HTTP/1.9\r\nHost: h\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported\r\n", "HTTP/1.1"},
        {"GET /hello HTTP/1.1\r\nHost: h\r\nX-Note: a" + std::string(1, '\0') + "b\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", "control character"},
        {"GET /hello HTTP/1.1\r\nHost: h\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 400 Bad Request\r\n",
         "control character"},
        // What the standard lets a client send is still taken.
        {"GET /hello HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK\r\n", "hello"},
        {form + "Content-Length:  3 \r\n\r\nabc", "HTTP/1.1 200 OK\r\n", "form"},
    };
    for (const auto& [head, start, reason] : cases) {
        TlsPeer peer(server.Port());
        peer.Send(head);
        const std::optional<std::string> answer = peer.ReadToEnd(2s);
        ASSERT_TRUE(answer.has_value()) << head;
        EXPECT_THAT(*answer, testing::StartsWith(std::string(start))) << head;
        // The reason is looked for in the body only, since a word such as Content-Length also
        // occurs among the answer's own header fields. With no blank line, find gives npos and
        // substr would throw; the min turns that into an empty text, which fails with the head
        // printed.
        const auto bodyAt = answer->find("\r\n\r\n");
        EXPECT_THAT(answer->substr(std::min(bodyAt, answer->size())), testing::HasSubstr(std::string(reason))) << head;
    }
}

TEST_F(HttpsLimits, AHeadOrTargetOverTheLimitIsAnsweredThenClosed)
{
    // Adds whole lines until the size is reached, so the result exceeds it by less than one line
    // of a little over 100 bytes. The numbers keep the field names distinct, so that size is the
    // one thing wrong.
    const auto fields = [](std::size_t size) {
        std::string text;
        for (int field = 0; text.size() < size; ++field)
            text += "X-Filler-" + std::to_string(field) + ": " + std::string(90, 'f') + "\r\n";
        return text;
    };
    // 20 KiB of fields is refused and 15 KiB is taken, which puts the limit in between. The target
    // of 1 MiB checks that the refusal still arrives when far more was sent than the limit:
    // closing with unread input can reset a connection and lose the answer.
    const std::vector<std::pair<std::string, std::string_view>> cases{
        {"GET /" + std::string(20 << 10, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 414 URI Too Long\r\n"},
        {"GET /" + std::string(1 << 20, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 414 URI Too Long\r\n"},
        {"GET /hello HTTP/1.1\r\nHost: h\r\n" + fields(20 << 10) + "\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {"GET /hello HTTP/1.1\r\nHost: h\r\n" + fields(15 << 10) + "\r\n", "HTTP/1.1 200 OK\r\n"},
    };
    for (const auto& [head, start] : cases) {
        TlsPeer peer(server.Port());
        peer.Send(head);
        const std::optional<std::string> answer = peer.ReadToEnd(2s);
        // The expected start names the case here, as the head itself can be a megabyte long.
        ASSERT_TRUE(answer.has_value()) << start;
        EXPECT_THAT(*answer, testing::StartsWith(std::string(start)));
    }
}

TEST(HttpsContent, ServesTheFilesOfItsFolderAndNothingOutsideIt)
{
    const TempFolder folder;
    const backend::Authority authority(folder.Path() / "authority");
    ASSERT_TRUE(engine::ReplaceFile(folder.Path() / "root/pages/news.html", "<p>news</p>"));
    ASSERT_TRUE(engine::ReplaceFile(folder.Path() / "secret.txt", "secret"));
    // The link lies inside the root but leads to the file outside it, so comparing the path's text
    // with the root would not be enough to refuse it.
    std::filesystem::create_symlink(folder.Path() / "secret.txt", folder.Path() / "root/link.txt");
    const backend::HttpsServer server(authority.Issue({"127.0.0.1"}), 0, folder.Path() / "root");
    // No answer within the time becomes an empty text, which fails the match on the status line.
    const auto get = [&](const std::string& target) {
        TlsPeer peer(server.Port());
        peer.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return peer.ReadToEnd(5s).value_or("");
    };
    EXPECT_THAT(get("/pages/news.html"), testing::AllOf(testing::StartsWith("HTTP/1.1 200 OK\r\n"),
                                                        testing::HasSubstr("Content-Type: text/html\r\n"),
                                                        testing::EndsWith("\r\n\r\n<p>news</p>")));
    // The encoded dots have to be judged after decoding: from pages, two steps up lead out of the
    // root to secret.txt. A target outside gets the same 404 as a missing file, so the status does
    // not tell the two apart.
    for (const char* outside : {"/../secret.txt", "/pages/%2E%2E/%2E%2E/secret.txt", "/link.txt", "/missing.html"})
        EXPECT_THAT(get(outside), testing::StartsWith("HTTP/1.1 404 Not Found\r\n")) << outside;
}

} // namespace
