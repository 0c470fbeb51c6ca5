#pragma once
// The text form of one serialized file, as `vantu-content build` reads it and `dump` prints it:
//   {
//     "externals": ["sharedassets0.assets"],          other files, file IDs 1, 2, ... (optional)
//     "objects": [
//       {"pathID": 1, "class": "TimeManager", "fields": {"Fixed Timestep": 0.02, ...}},
//       ...
//     ]
//   }
// Objects are named by their registered class name and their fields by their serialized names
// (see TypeTreeJson.h for the values). A field the sources leave out keeps the class's
// default; "destroyed": true marks an entry that no longer exists.
namespace ContentFormat
{
constexpr const char* kExternals = "externals";
constexpr const char* kObjects = "objects";
constexpr const char* kPathID = "pathID";
constexpr const char* kClass = "class";
constexpr const char* kFields = "fields";
constexpr const char* kDestroyed = "destroyed";
} // namespace ContentFormat
