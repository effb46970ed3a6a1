#include "serial/LogOnAnswer.h"
#include <cstdlib>

bool LogOnAnswerPasses(char (&Reply)[4], std::uint32_t Count, std::int32_t StationNumber)
{
    // Only the first two bytes carry the number; the third is never looked at.
    Reply[2] = 0;
    return Reply[3] == '\r' && std::atoi(Reply) == StationNumber && Count == 4;
}
