# Writes today's date to OUT, but only when it has changed, so that what follows the date is redone once a day.
string(TIMESTAMP today "%Y-%m-%d" UTC)
set(known "")
if(EXISTS "${OUT}")
    file(READ "${OUT}" known)
endif()
if(NOT known STREQUAL today)
    file(WRITE "${OUT}" "${today}")
endif()
