/*
 * Picks the identifier's text from the state of the advertising service and returns it as a C
 * string the caller owns.
 */
#include "Classes/UserIdentifier.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/AdSupport/AdvertisingIdentifier.h"

extern "C" __attribute__((visibility("default"))) char* GetUserID()
{
    // Stays only when SharedManager returns null.
    std::string text = "OLD";
    if (Platform::AdvertisingIdentifierManager* manager =
            Platform::AdvertisingIdentifierManager::SharedManager())
    {
        text.clear();
        if (manager->IsAdvertisingTrackingEnabled())
            text = manager->AdvertisingIdentifierString();
    }
    // malloc, not the memory manager: the managed caller frees the copy with free.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    // The extra byte carries the terminator: "OLD" takes 4 bytes.
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
