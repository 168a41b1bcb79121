/*
 * Plays one session with the log types up to Web switched on, and checks that the account's token,
 * the store receipt and the match key are nowhere in the captured log. The purchase leaves a
 * receipt and a matchmaker run by the test hands out the key, so both secrets pass through saving
 * and sending before the log is searched. The searches come last, when there is a whole session to
 * look through.
 */
#include "app/LogManager.h"
#include "backend/net/SocketServer.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "platform/Settings.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "tests/online/OnlineGame.h"

namespace {

using Quorvane::Logging::LogManager;
using Quorvane::Logging::LogTypes;
using Secrets = OnlineGame;

TEST_F(Secrets, TokensReceiptsAndMatchKeysAppearInNoLog)
{
    // The capture opens before the start, so that the lines of the login fall inside it.
    const LogCapture log;
    Start([](backend::Backend& servers) {
        servers.OnNewAccount([](backend::Account& account) { account.lastLoginReward = Time::UtcNow().UnixSeconds(); });
    });
    for (int type = 0; type <= ToUnderlying(LogTypes::Web); ++type)
        LogManager::self->EnableLogType(static_cast<LogTypes>(type));
    game->WaitForBattle();
    ClosePopups();

    // A purchase that the server first fails to validate, so that its receipt is saved, loaded and sent again.
    game->Backend().AnswerRequestsWith("validate-transaction", 503);
    PurchasingManager::self->Purchase("com.quorvane.pelorin.bundle.1", {}, nullptr, 0, Store::ITEM_TYPE_PURCHASABLES,
                                      7);
    game->Tap("StoreSheet/Sheet/BuyBut");
    game->Run(1);
    const std::string receipt = GameSave::Load().mTransactions.at(0).mReceipt;
    Account().mPendingTransactions.at(0).mLastTransmission = -1;
    game->WaitUntil([] { return Account().mPendingTransactions.empty(); }, 10, "the purchase");

    // The matchmaker is given the token, and answers with a match key, which is saved and taken to the game server.
    const Bytes key(Protocols::Common::MATCH_KEY_SIZE, 'k');
    // The handler refers to the server it belongs to; that works because it first runs when a
    // message arrives, after Start.
    backend::SocketServer matchmaker({.identity = backend::Authority(game->Home() / "backend").Issue({"127.0.0.1"}),
                                      .onMessage = [&](backend::SocketServer::PeerId peer, Message&) {
                                          matchmaker.Send(peer, MessageOf(Wire(3, "127.0.0.1", "", 0, 9, key)));
                                      }});
    matchmaker.Start();
    platform::Settings::Current().production.matchmakerPort = matchmaker.Port();
    MatchmakerClient::self->ConnectAndCreateLobby();
    Await([&] { return NetMan::self->MatchKey() == key; });
    Account().SaveStatus();
    ASSERT_EQ(GameSave::Load().mKey, key);

    // Without these two counts an empty log would pass the search below.
    ASSERT_GT(log.Count("(Login)"), 0) << "the login is logged";
    ASSERT_GT(log.Count("mTransactions"), 0) << "saves are logged";
    // The key is binary, so it is looked for in the spellings that SpellingsOf gives, the token
    // and the receipt as they are.
    std::vector<std::string> secrets = SpellingsOf(key);
    secrets.push_back(game->Backend().GetAccount(kSelf).token);
    secrets.push_back(receipt);
    for (const std::string& secret : secrets)
        EXPECT_EQ(log.Count(secret), 0) << secret;
}

} // namespace
