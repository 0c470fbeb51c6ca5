/*
 * Refuses a level definition whose price multiplier is not finite, is negative or is above the
 * limit; other classes and levels without a multiplier pass.
 */
#include "Tools/ContentTool/GameLevelChecks.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Core/Utilities/FormatString.h"

namespace
{
// An empty title, or one that is not a string, gives way to m_Name; with neither, the message
// shows empty quotes.
std::string LevelName(const Json& fields)
{
    for (const char* key : {"title", "m_Name"})
    {
        const auto found = fields.find(key);
        if (found != fields.end() && found->is_string() && !found->get_ref<const std::string&>().empty())
            return found->get<std::string>();
    }
    return "";
}
} // namespace

bool CheckGameLevelFields(const std::string& fullClassName, const Json& fields, std::string& field,
                          std::string& error)
{
    if (fullClassName != "Game.LevelDefinition" || !fields.is_object())
        return true;
    const auto multiplier = fields.find("priceMultiplier");
    if (multiplier == fields.end())
        return true;
    // Set before the value is judged, so field has a meaning only when the result is false.
    field = "priceMultiplier";
    const std::string level = "level \"" + LevelName(fields) + "\": ";
    double value = 0.0;
    if (multiplier->is_number())
        value = multiplier->get<double>();
    else if (multiplier->is_string())
        value = NAN; // "NaN", "Infinity" and "-Infinity" are the text's words for them
    else
        return true; // the field's own encoding reports what is not a number
    // 1e39 is finite as a double but beyond FLT_MAX, so it is refused here and not by the limit
    // below.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return error = level + "the price multiplier must be a finite number", false;
    if (value < 0.0)
        return error = level + FormatString("the price multiplier %g is below 0", value), false;
    // The limit itself passes: 2147483647 is accepted, 3000000000 is refused.
    if (value > kLevelMaxPriceMultiplier)
        return error =
                   level + FormatString("the price multiplier %g makes a cost beyond %.0f at a price of 1",
                                        value, kLevelMaxPriceMultiplier),
               false;
    return true;
}
