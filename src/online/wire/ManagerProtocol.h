#pragma once

#include <cstdint>

/// The link between a game server and the match manager on its machine.
namespace Protocols::Manager {

inline constexpr std::uint8_t VERSION = 3;
inline constexpr std::uint16_t SERVER_PORT = 16440;
inline constexpr std::uint16_t FIRST_SERVER_PORT = 10000;
inline constexpr std::uint16_t LAST_SERVER_PORT = 60000;

enum ClientCode : std::uint8_t { CL_HELLO, CL_UPDATE, CL_MATCH, CL_PROXY, CL_LAST };
enum ServerCode : std::uint8_t { SV_OK, SV_ERROR, SV_SHUTDOWN, SV_PREPARE, SV_CANCEL, SV_PROXY, SV_LAST };

/// The byte of an SV_ERROR reply.
enum Error : std::uint8_t { ERROR_INVALID, ERROR_GAMEID, ERROR_INTERNAL, ERROR_VERSION, ERROR_LAST };

/// The first byte of CL_UPDATE. The shutdown bit is added to one of the others.
enum Status : std::uint8_t { SS_NONE = 0, SS_IDLE = 1, SS_ACTIVE = 2, SS_SHUTDOWN = 128 };

enum ProxyFlags : std::uint8_t { PROXYFLAG_POST = 1, PROXYFLAG_ADDUSERS = 2 };

} // namespace Protocols::Manager
