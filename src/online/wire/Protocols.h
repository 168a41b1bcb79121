/*
 * Gives the numbers that the client and two socket services put on the wire: versions, ports,
 * message codes and the values of one-byte fields. A message opens with a code from the ClientCode
 * or ServerCode of its protocol, and further enums here give meaning to bytes behind it. Each
 * protocol numbers its codes and errors by itself, so a code has to be read with its protocol and
 * direction in mind. Both ends must agree on the numbers, and the names ending in LAST stay one
 * above the highest value in use.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// What the socket protocols share.
namespace Protocols::Common {

/// Names the game in every hello. Its value is a setting.
using GameId = std::array<std::uint8_t, 16>;

inline constexpr std::uint32_t INVALID_ACCOUNT = 0;
inline constexpr std::uint32_t INVALID_ICON = 0;
inline constexpr int LOBBY_MAX = 4;
inline constexpr int HERO_MAX = 5;
inline constexpr int MATCH_KEY_SIZE = 64;
/// 2017-01-01 00:00:00 UTC in Unix seconds: the zero of timestamps on the wire.
inline constexpr std::int64_t PROTOCOL_TIME_BASE = 1'483'228'800;

// Has to fit the two bits of GUILDJOIN_RANK_MASK: a rank numbered 4 would read as GUILDJOIN_MOTD.
enum GuildRank : std::uint8_t {
    GUILDRANK_INVALID = 0,
    GUILDRANK_MEMBER = 1,
    GUILDRANK_OFFICER = 2,
    GUILDRANK_OWNER = 3,
};

// Runs in step with SV_LOBBY_CREATED to SV_LOBBY_DESTROYED, which lie 23 higher.
enum LobbyChange : std::uint8_t {
    LOBBYSTATE_CREATED = 0,
    LOBBYSTATE_UPDATED = 1,
    LOBBYSTATE_DESTROYED = 2,
};

} // namespace Protocols::Common

/// The session with the message server: the login, and everything the server pushes afterwards.
namespace Protocols::MessageServer {

inline constexpr std::uint8_t VERSION = 17;
inline constexpr std::uint16_t SERVER_PORT = 17340;
inline constexpr std::int64_t PREDOWNTIME_LOCKOUT = 600;

enum ClientCode : std::uint8_t {
    CL_HELLO = 0,
    CL_GUILD_MSG = 1,
    CL_NOP = 2,
    CL_LOG = 3,
    CL_LAST = 4,
};

// A new code takes the number of SV_LAST, which then moves up by one; renumbering would change
// what the other end reads.
enum ServerCode : std::uint8_t {
    SV_OK = 0,
    SV_ERROR = 1,
    SV_AUTH = 2,
    SV_GUILD_INVITE = 3,
    SV_GUILD_JOINED = 4,
    SV_GUILD_LEFT = 5,
    SV_GUILD_RANK = 6,
    SV_GUILD_MSG = 7,
    SV_GUILD_MSTATUS = 8,
    SV_GUILD_APPLIED = 9,
    SV_GUILD_ONLINE = 10,
    SV_DONATION_CREATE = 11,
    SV_DONATION_FILL = 12,
    SV_GUILD_INFO = 13,
    SV_TICKETS = 14,
    SV_SEASON_REWARDS = 15,
    SV_ADJUST_RESOURCE = 16,
    SV_GUILD_POINTS = 17,
    SV_QUEST = 18,
    SV_BULK_ONLINE = 19,
    SV_AUCTION_CREATE = 20,
    SV_AUCTION_UPDATE = 21,
    SV_AUCTION_CLOSE = 22,
    SV_LOBBY_CREATED = 23,
    SV_LOBBY_UPDATED = 24,
    SV_LOBBY_DESTROYED = 25,
    SV_LOBBY_INITIAL = 26,
    SV_MULTIPLAYER_BOSS = 27,
    SV_GUILD_ADJUST_VIP = 28,
    SV_GIFT = 29,
    SV_HERO_ADD = 30,
    SV_HERO_REMOVE = 31,
    SV_RENAME_USER = 32,
    SV_RENAME_GUILD = 33,
    SV_SEASON_START = 34,
    SV_SEASON_END = 35,
    SV_BANNED = 36,
    SV_VERIFY_AD = 37,
    SV_DOWNTIME = 38,
    SV_BRACKETS = 39,
    SV_CHECK_BUNDLES = 40,
    SV_GEOLOCATE = 41,
    SV_CANCEL_INVITE = 42,
    SV_CANCEL_APPLICATION = 43,
    SV_LAST = 44,
};

/// The byte of an SV_ERROR reply.
enum Error : std::uint8_t {
    // These numbers belong to this protocol: ERROR_VERSION is 4 here, while MM_ERR_VERSION is 5 in
    // the matchmaker's.
    ERROR_INVALID = 0,
    ERROR_GAMEID = 1,
    ERROR_AUTH = 2,
    ERROR_INTERNAL = 3,
    ERROR_VERSION = 4,
    ERROR_NOGUILD = 5,
    ERROR_EMPTYMSG = 6,
    ERROR_BADAPI = 7,
    ERROR_PERMISSION = 8,
    ERROR_DOWNTIME = 9,
    ERROR_TIMEWARP = 10,
    ERROR_TESTING = 11,
    ERROR_LAST = 12,
};

enum AuthResult : std::uint8_t {
    AUTH_OK = 0,
    AUTH_INVALID = 1,
    AUTH_FAIL = 2,
};

/// The first byte of SV_ADJUST_RESOURCE.
enum Resource : std::uint8_t {
    RESOURCE_GEMS = 0,
    RESOURCE_GOLD = 1,
    RESOURCE_TICKETS = 2,
    RESOURCE_FRAGMENTS = 3,
    RESOURCE_SOULSTONES = 4,
    RESOURCE_VIP_POINTS = 5,
    RESOURCE_POWERUPS = 6,
    RESOURCE_BOSS_PROGRESSION = 7,
    RESOURCE_AUCTION_POINTS = 8,
    RESOURCE_UNKNOWN = 255,
};

/// The flags byte of SV_GUILD_JOINED: the rank, and which optional fields follow.
enum GuildJoinFlags : std::uint8_t {
    // A mask, not a flag: 14 is 2 + 4 + 8, so the rank is GUILDRANK_OFFICER and both optional
    // fields follow.
    GUILDJOIN_RANK_MASK = 3,
    GUILDJOIN_MOTD = 4,
    GUILDJOIN_EXPIRY = 8,
};

} // namespace Protocols::MessageServer

/// The session with the matchmaker, which gathers club members into lobbies.
namespace Protocols::Matchmaker {

inline constexpr std::uint8_t VERSION = 4;
inline constexpr std::uint16_t SERVER_PORT = 14640;
// Keeps the low four bits, so MM_SS_ACTIVE, bit 7, falls outside it: 129 & 15 is 1.
inline constexpr std::uint8_t MASK_SLOTFLAGS = 15;
inline constexpr std::uint8_t MM_SS_ACTIVE = 128;
inline constexpr std::uint8_t MM_MS_AVAILABLE = 1;

// MMC_ marks what clients send and MMS_ what the server sends. Like names differ in number:
// MMC_LOBBY_BOSS is 14, MMS_LOBBY_BOSS is 12.
enum ClientCode : std::uint8_t {
    MMC_HELLO = 0,
    MMC_QUEUE = 1,
    MMC_LOBBY_CREATE = 2,
    MMC_LOBBY_KICK = 3,
    MMC_LOBBY_START = 4,
    MMC_LOBBY_SLOT = 5,
    MMC_LOBBY_SLOTFLAGS = 6,
    MMC_LOBBY_JOIN = 7,
    MMC_LOBBY_PART = 8,
    MMC_LOBBY_LIST = 9,
    MMC_MANAGER_UPDATE = 10,
    MMC_MANAGER_MATCH = 11,
    MMC_SETHEROES = 12,
    MMC_LOBBY_DIFFICULTY = 13,
    MMC_LOBBY_BOSS = 14,
    MMC_NOP = 15,
    MMC_LAST = 16,
};

/// There is no code 9.
enum ServerCode : std::uint8_t {
    MMS_OK = 0,
    MMS_ERROR = 1,
    MMS_LOBBY_UPDATE = 2,
    MMS_LOBBY_START = 3,
    MMS_LOBBY_KICKED = 4,
    MMS_LOBBY_PUBLISH = 5,
    MMS_MATCH_PREPARE = 6,
    MMS_MATCH_FAILED = 7,
    MMS_AUTH_RESULT = 8,
    MMS_HERO_RESULT = 10,
    MMS_PROGRESSION = 11,
    MMS_LOBBY_BOSS = 12,
    // The gap at 9 makes this one more than the count of codes, but a table indexed by code still
    // needs 13 places.
    MMS_LAST = 13,
};

/// The byte of an MMS_ERROR reply.
enum Error : std::uint8_t {
    MM_ERR_INVALID = 0,
    MM_ERR_GAMEID = 1,
    MM_ERR_AUTH = 2,
    MM_ERR_BADTYPE = 3,
    MM_ERR_INTERNAL = 4,
    MM_ERR_VERSION = 5,
    MM_ERR_NOTICKET = 6,
    MM_ERR_LOBBYNOTFULL = 7,
    MM_ERR_NOTLOBBYOWNER = 8,
    MM_ERR_NOSERVERS = 9,
    MM_ERR_LOBBYFULL = 10,
    MM_ERR_BADSLOT = 11,
    MM_ERR_NOLOBBY = 12,
    MM_ERR_ALREADY = 13,
    MM_ERR_NOGUILD = 14,
    MM_ERR_BANNED = 15,
    MM_ERR_NOHEROES = 16,
    MM_ERR_TRYLATER = 17,
    MM_ERR_LAST = 18,
};

enum ClientType : std::uint8_t {
    MM_TYPE_UNKNOWN = 0,
    MM_TYPE_PLAYER = 1,
    MM_TYPE_MANAGER = 2,
};

enum AuthResult : std::uint8_t {
    MM_AUTH_OK = 0,
    MM_AUTH_INVALID = 1,
    MM_AUTH_FAIL = 2,
};

enum HeroResult : std::uint8_t {
    HEROES_OK = 0,
    HEROES_REJECTED = 1,
    HEROES_FAILED = 2,
};

// Not numbered like HeroResult: 1 is BOSS_PENDING here and HEROES_REJECTED there, so the two bytes
// agree on 0 alone.
enum BossResult : std::uint8_t {
    BOSS_OK = 0,
    BOSS_PENDING = 1,
    BOSS_REJECTED = 2,
};

enum KickReason : std::uint8_t {
    // Zero is a real reason, so it can't stand for no reason given.
    LOBBY_KICKED_IDLE = 0,
    LOBBY_KICKED_DISBANDED = 1,
    LOBBY_KICKED_BANNED = 2,
};

} // namespace Protocols::Matchmaker
