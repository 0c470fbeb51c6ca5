#pragma once
// UTF-8 text of the platform's string objects.
#include <string>

#include "Platform/Foundation/PlatformString.h"

// The string's UTF-8 text; "" for null or when the string has no UTF-8 form.
std::string CFStringToString(Platform::StringRef string);
