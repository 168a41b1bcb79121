/*
 * Throws EmptyRefError with the place where the empty reference was followed.
 */
#include "engine/core/Ref.h"

#include <string>

namespace engine {

void ThrowEmptyRef(const char* where)
{
    throw EmptyRefError(std::string("Followed an empty reference in ") + where);
}

} // namespace engine
