#pragma once
#include <cstdint>

// The station's answer test: position 2 is overwritten with a zero byte, then, in order,
// a carriage return at position 3, the first two bytes read by atoi equal to the station
// number, and four bytes delivered by the deciding read.
bool LogOnAnswerPasses(char (&Reply)[4], std::uint32_t Count, std::int32_t StationNumber);
