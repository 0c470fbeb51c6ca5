#pragma once
// Values of the game's level definitions (script objects of class Game.LevelDefinition) that the
// game could not play as given, refused when the content is built.
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

// The largest cost a level may come to at the smallest price of 1, the largest multiplier: the
// game keeps a cost in a 32-bit integer. The level definition does not say which price of the
// game's table it is played at (that table is in the game's settings, in another file), so the
// tool bounds the multiplier and the game holds the cost it works out to its capped maximum.
constexpr double kLevelMaxPriceMultiplier = 2147483647.0;

// True when the fields of a script object of class fullClassName hold nothing the game refuses;
// otherwise false with the field's name and a message that names the level.
bool CheckGameLevelFields(const std::string& fullClassName, const Json& fields, std::string& field,
                          std::string& error);
