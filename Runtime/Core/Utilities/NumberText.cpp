/*
 * Converts numbers to and from decimal text; text that holds no number reads as 0, with no error
 * reported.
 */
#include "Runtime/Core/Utilities/NumberText.h"

#include <cstdlib>

#include "Runtime/Core/Utilities/FormatString.h"

std::string FormatInt(int value)
{
    return FormatString("%i", value);
}

int32_t StringToInt(const char* text)
{
    // Wider than the result, so that large values can be clamped: "3000000000" gives 2147483647.
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

float ParseSimpleFloat(const char* text, int* consumed)
{
    const char* at = text;
    bool negative = false;
    if (*at == '+' || *at == '-')
        negative = *at++ == '-';
    // Summed in double and narrowed once at the end: "-1.25" builds 1, adds 2 × 0.1 and 5 × 0.01,
    // then is negated.
    double value = 0.0;
    while (*at >= '0' && *at <= '9')
        value = value * 10.0 + double(*at++ - '0');
    if (*at == '.')
    {
        ++at;
        double weight = 0.1;
        while (*at >= '0' && *at <= '9')
        {
            value += double(*at++ - '0') * weight;
            weight *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (consumed)
        *consumed = int(at - text);
    return float(value);
}
