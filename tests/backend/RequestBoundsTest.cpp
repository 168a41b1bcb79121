#include "backend/net/HttpsServer.h"
#include "platform/Http.h"
#include "platform/desktop/TestStore.h"
#include "tests/backend/BackendRules.h"
#include "tests/support/TlsPeer.h"

#include <openssl/ssl.h>

#include <thread>

namespace backend {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// A form of this many fields, whose values are padded so that names and values come to this many bytes.
platform::HttpFields Form(std::size_t fields, std::size_t bytes)
{
    platform::HttpFields form;
    for (std::size_t field = 0; field < fields; ++field)
        form.emplace_back(Format("quests[{0}]", 1000 + field), "1");
    std::size_t used = 0;
    for (const auto& [name, value] : form)
        used += name.size() + value.size();
    form.back().second += std::string(bytes - used, '0');
    return form;
}

TEST_F(BackendRules, ARequestPastItsBoundsIsTurnedAwayWholeAndOneAtThemIsServed)
{
    const std::string token = "Bearer " + Stored().token;
    const auto ask = [&](const std::string& path, platform::HttpFields form, platform::HttpFields query = {}) {
        return api.Handle({.method = "POST",
                           .path = path,
                           .query = std::move(query),
                           .form = std::move(form),
                           .authorization = token});
    };
    const Json before = ToJson(Stored());
    const std::string refused = R"({"e":[1]})";
    for (const auto& [fields, bytes] : {std::pair{kMostFields + 1, std::size_t{4000}}, {10, kLongestFields + 1}}) {
        const HttpAnswer answer = ask("user-checkin", Form(fields, bytes));
        EXPECT_EQ(answer.status, 413) << fields << " fields of " << bytes << " bytes";
        EXPECT_EQ(answer.body, refused);
    }
    // The query counts with the form, and a route that needs no token is bounded too.
    EXPECT_EQ(ask("user-checkin", Form(2, kLongestFields / 2), Form(2, kLongestFields / 2 + 1)).status, 413);
    EXPECT_EQ(api.Handle({.method = "POST", .path = "ad-callback", .form = Form(1, kLongestFields + 1)}).status, 413);
    EXPECT_EQ(ToJson(Stored()), before);

    EXPECT_EQ(ask("user-checkin", Form(kMostFields, kLongestFields)).status, 200);
    EXPECT_EQ(ask("user-checkin", Form(2, kLongestFields / 2), Form(2, kLongestFields / 2)).status, 200);
}

TEST_F(BackendRules, TheIdsThatAnAccountKeepsAreNeitherBlankNorLong)
{
    for (const std::string& id : {std::string(), std::string(" \t"), std::string(kLongestId + 1, 'u')})
        Refuses(ApiError::Invalid, "store-facebook", {{"user_id", id}});
    Accepts("store-facebook", {{"user_id", std::string(kLongestId, 'u')}});
    EXPECT_EQ(Stored().topics.at("socialId"), std::string(kLongestId, 'u'));
}

struct Answer {
    int status = 0;
    Clock::duration took{};
};

bool IsWhole(std::string_view answer)
{
    const auto head = answer.find("\r\n\r\n");
    const auto length = answer.find("Content-Length: ");
    return answer.starts_with("HTTP/1.1 ") && head != std::string_view::npos && length < head &&
           answer.size() - head - 4 >= std::stoul(std::string(answer.substr(length + 16, head - length)));
}

/// A POST to the web API, as a client sends it.
std::string Request(const std::string& token, const std::string& path, const std::string& body)
{
    return Format("POST /{0} HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {1}\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {2}\r\n\r\n",
                  path, token, body.size()) +
           body;
}

/// Sends the request over a connection of its own, and times it from the end of the handshake to the whole answer,
/// which the server would otherwise follow with a moment's wait for the close.
Answer Send(std::uint16_t port, const std::string& request)
{
    try {
        TlsPeer peer(port);
        const auto start = Clock::now();
        peer.Send(request);
        std::string answer;
        for (const auto until = Clock::now() + 10s; !IsWhole(answer) && Clock::now() < until;) {
            const std::string more = peer.ReadSome(until - Clock::now());
            if (more.empty())
                break;
            answer += more;
        }
        return {IsWhole(answer) ? std::atoi(answer.c_str() + 9) : 0, Clock::now() - start};
    } catch (const std::exception&) {
        return {};
    }
}

Clock::duration Median(std::vector<Clock::duration> times)
{
    std::ranges::nth_element(times, times.begin() + std::ssize(times) / 2);
    return times[times.size() / 2];
}

// The realm's lock is held through each request, so one that is slow to serve holds up everyone's. Four connections
// buy with receipt ids of 100 KiB, each up to twenty times a second, while another player checks in. Each connection
// costs the server a handshake whatever it carries, so the check-ins are also timed beside the same connections asking
// with an unknown token, which is turned away at once; the two take turns, so that a change in the machine's load
// touches both alike, and what is compared is what the purchases cost the player.
TEST(BackendLoad, OneAccountsOversizedPurchasesHoldUpNoOtherPlayer)
{
    RunningBackend running;
    const auto tokenOf = [&](const std::string& device) {
        return running.servers.GetAccount(running.servers.EditAccount(device, PastTheTutorial)).token;
    };
    const std::string buyer = tokenOf("buyer");
    const std::string player = tokenOf("player");
    const std::string& url = running.settings.production.webUrl;
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));

    std::atomic<bool> buying = false;
    std::atomic<bool> stop = false;
    std::atomic<int> purchases = 0;
    std::atomic<int> refused = 0;
    std::vector<std::jthread> peers;
    for (int connection = 0; connection < 4; ++connection) {
        peers.emplace_back([&, connection] {
            for (int purchase = 0; !stop; ++purchase, std::this_thread::sleep_for(50ms)) {
                if (!buying) {
                    Send(port, Request("unknown", "user-checkin", "gold=10"));
                    continue;
                }
                std::string id = Format("{0}-{1}-", connection, purchase);
                id.resize(100 << 10, 'x');
                const std::string product = "com.quorvane.pelorin.gems.1";
                const Answer answer = Send(port, Request(buyer, "validate-transaction",
                                                         "transaction_id=" + id +
                                                             "&payload=" + platform::test_store::Payload(product, id) +
                                                             "&product_id=" + product + "&store=Fake"));
                refused += answer.status == 413;
                ++purchases;
            }
        });
    }

    // Granted, forty of the purchases would make the buyer's record 4 MB, which every request of the buyer reads and
    // writes.
    std::vector<Clock::duration> beside;
    std::vector<Clock::duration> busy;
    for (const auto until = Clock::now() + 15s; beside.size() < 48 && Clock::now() < until;) {
        for (auto* times : {&beside, &busy}) {
            buying = times == &busy;
            std::this_thread::sleep_for(100ms);
            for (int checkin = 0; checkin < 6; ++checkin) {
                const Answer answer = Send(port, Request(player, "user-checkin", "gold=10"));
                EXPECT_EQ(answer.status, 200);
                times->push_back(answer.took);
            }
        }
    }
    stop = true;
    peers.clear();

    EXPECT_EQ(refused, purchases);
    const auto ms = [](const std::vector<Clock::duration>& times) {
        return std::chrono::duration<double, std::milli>(Median(times)).count();
    };
    EXPECT_LT(ms(busy), ms(beside) + 5) << Format(
        "a check-in took {0:F1} ms beside peers that were turned away and {1:F1} ms beside {2} purchases", ms(beside),
        ms(busy), purchases.load());
}

double Milliseconds(Clock::duration time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

/// The first message of a TLS client, made once, so that a peer can send it again and again at no cost of its own while
/// the server still does its share of each handshake. It offers the key exchange that costs the server most among those
/// that a system may allow, and a cheap one besides.
std::string ClientHello()
{
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    SSL_CTX_set1_groups_list(tls.get(), "P-384:X25519");
    const std::unique_ptr<SSL, decltype(&SSL_free)> client(SSL_new(tls.get()), SSL_free);
    BIO* sent = BIO_new(BIO_s_mem());
    SSL_set_bio(client.get(), BIO_new(BIO_s_mem()), sent);
    SSL_connect(client.get());
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(sent, &bytes);
    return {bytes, static_cast<std::size_t>(length)};
}

/// Sends the client's first message over a connection of its own, and closes it once the server has answered.
void OpenHandshake(std::uint16_t port, const std::string& hello)
{
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    asio::error_code error;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
    if (!error)
        asio::write(socket, asio::buffer(hello), error);
    std::array<char, 4096> answer{};
    if (!error)
        socket.read_some(asio::buffer(answer), error);
}

// A peer can open connections as fast as it likes without ever being known, and each costs the server its share of a
// handshake. Four of such a peer's connections at a time start handshakes while another player checks in. What the
// peer's handshakes on the player's own server hold the check-ins up by is told from what the peer's load on the
// machine costs them by pointing the same peer, in turns, at another server in this process.
TEST(BackendLoad, APeerThatOpensConnectionsWithoutPauseHoldsUpNoOtherPlayer)
{
    RunningBackend running;
    const std::string player = running.servers.GetAccount(running.servers.EditAccount("player", PastTheTutorial)).token;
    const std::string& url = running.settings.production.webUrl;
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    const tools::TempFolder folder;
    const HttpsServer elsewhere(Authority(folder.Path()).Issue({kLoopback}), 0,
                                [](const HttpCall&) { return HttpAnswer{.status = 401, .body = "{}"}; });

    std::atomic<std::uint16_t> target = elsewhere.Port();
    std::atomic<bool> stop = false;
    std::atomic<int> connections = 0;
    std::vector<std::jthread> peers;
    const std::string hello = ClientHello();
    ASSERT_FALSE(hello.empty());
    for (int peer = 0; peer < 4; ++peer) {
        peers.emplace_back([&] {
            while (!stop) {
                OpenHandshake(target, hello);
                ++connections;
            }
        });
    }

    std::vector<Clock::duration> apart;
    std::vector<Clock::duration> beside;
    for (const auto until = Clock::now() + 15s; beside.size() < 48 && Clock::now() < until;) {
        for (auto* times : {&apart, &beside}) {
            target = times == &beside ? port : elsewhere.Port();
            std::this_thread::sleep_for(100ms);
            for (int checkin = 0; checkin < 6; ++checkin) {
                const Answer answer = Send(port, Request(player, "user-checkin", "gold=10"));
                EXPECT_EQ(answer.status, 200);
                times->push_back(answer.took);
            }
        }
    }
    stop = true;
    peers.clear();

    const double whenApart = Milliseconds(Median(apart));
    const double whenBeside = Milliseconds(Median(beside));
    EXPECT_LT(whenBeside, whenApart + 5) << Format(
        "a check-in took {0:F1} ms while the peer's connections went to another server and {1:F1} ms while they "
        "came to the player's; the peer made {2} connections",
        whenApart, whenBeside, connections.load());
}

} // namespace
} // namespace backend
