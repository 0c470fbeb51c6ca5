// Fuzz target of the remote notification parser: any bytes taken as a push payload. Text that
// is not JSON is refused by the JSON reader; any JSON value parses into a record (entries of
// the wrong kind are ignored). Never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "FuzzEngine.h"
#include "Runtime/iOS/Notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    const Platform::RemoteNotificationPayload payload =
        Platform::RemoteNotificationPayload::parse(data, data + size, nullptr, false);
    if (payload.is_discarded())
        return 0;
    RemoteNotification record;
    ParseRemoteNotification(record, payload);
    if (record.userInfo && record.userInfo->contains("aps"))
        __builtin_trap(); // "aps" never reaches the user info
    return 0;
}
