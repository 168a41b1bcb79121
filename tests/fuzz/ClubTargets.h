#pragma once

#include "tests/fuzz/Target.h"

/// The readers of what other players and the servers send about clubs, and of the answers that the screens get.
namespace fuzz {

/// The club screen of a club's owner, open on the view that the first byte picks; the rest are frames from the message
/// server (club and auction news, chat lines, the online set) or, when the first byte is odd, from the matchmaker. The
/// screen stays open from one input to the next, but for those whose first byte is 0, 1, 10, 11 and so on.
std::unique_ptr<Target> MakeClubPushes();

/// The screen that the first byte picks (the club screen, the shop or a meta screen) is opened and touched on the
/// controls that the next two bytes pick. Every request that it sends meanwhile, as many as the third byte says, is
/// answered with the status that the fourth picks and the rest as the body.
std::unique_ptr<Target> MakeScreenAnswers();

/// A request to the web API from one of four players: the owner, an officer, a member of one club, or a player of
/// none, as the first byte picks; its method by the same byte, its target up to the first line break, then its body.
/// Every request meets the same clubs: what one changes is undone before the next.
std::unique_ptr<Target> MakeClubRequests();

/// The same for the auction, chest and ladder endpoints, with auctions running in the club and beside it, a bid held
/// and a season's reward owed.
std::unique_ptr<Target> MakeAuctionRequests();

/// The club screen on the auctions, the ladder, the play view or the club's info as the first byte picks, touched and
/// answered as in MakeScreenAnswers. The screen stays open from one input to the next, but for those whose first byte
/// is 4 to 7, 24 to 27 and so on.
std::unique_ptr<Target> MakeClubAnswers();

} // namespace fuzz
