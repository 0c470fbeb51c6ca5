#pragma once
// The application's key-value preferences, as the phone's user defaults keep them: each key
// holds a string, an integer or a float. They live in memory, are read from a file in the library
// folder (<library>/Preferences/UserDefaults) on first use, and are written back by
// SynchronizeUserDefaults. Keys and string values may hold any bytes. Safe from any thread.
//
// The platform layer cannot log: loading and writing answer a status that the caller reports,
// and GetUserDefaultsLoadReport tells what a load dropped or recovered.
// A damaged record costs that record only: the reader keeps every record before it and resumes
// at the next well-formed record. Only a regular file is read, and of it at most its first 16 MB
// (what follows is damage). Each write keeps the file it replaces as "<path>.backup" (the last
// good file): a main file that is damaged or cannot be read at all gives the keys it lacks the
// backup's values. A file that was not read whole is never lost: it is kept aside as
// "<path>.damaged" (or "<path>.damaged.N", numbered past the copies already there) when its
// repaired copy replaces it, and stays at the path until then; only the newest five copies are
// kept. A missing file beside a backup or a kept copy was lost: the newest of them is read in its
// place. The writer never writes a file that its own reader would refuse or cut.
#include <cstdint>
#include <string>

namespace Platform
{
enum UserDefaultsStatus
{
    kUserDefaultsOK = 0,        // done; a missing file of which nothing was kept loads as empty
    kUserDefaultsCorrupt = 1,   // the file is not a preferences file; loaded as empty (or as the backup)
    kUserDefaultsIOError = 2,   // the file or its folder could not be read or written
    kUserDefaultsDamaged = 3,   // some records were damaged and dropped; the others were kept
    kUserDefaultsTooLarge = 4,  // a write only: the file would pass the reader's limit; nothing was written
    kUserDefaultsRecovered = 5, // the file was missing; loaded from its copy kept aside or its backup
};

// The largest file the reader takes whole, and so the largest the writer writes.
constexpr uint64_t kMaxUserDefaultsFileSize = 16u << 20;

void SetPreferenceString(const std::string& key, const std::string& value);
void SetPreferenceInt(const std::string& key, int32_t value);
// The string under the key, or the default when the key holds nothing or an integer.
std::string GetPreferenceString(const std::string& key, const std::string& defaultValue);
// The integer under the key, or the default when the key holds nothing or a string.
int32_t GetPreferenceInt(const std::string& key, int32_t defaultValue);

// Floats, and what a key holds, for stores that read numbers by their type.
enum PreferenceKind
{
    kPreferenceNone = 0,
    kPreferenceString = 1,
    kPreferenceInt = 2,
    kPreferenceFloat = 3,
};
void SetPreferenceFloat(const std::string& key, float value);
// The float under the key, or the default when the key holds nothing or another kind.
float GetPreferenceFloat(const std::string& key, float defaultValue);
PreferenceKind GetPreferenceKind(const std::string& key);
void RemovePreference(const std::string& key);

// Writes every preference to the file (replacing it whole, so a crash leaves the old one) when
// something was set or removed since the last load or write; otherwise the file is left alone.
UserDefaultsStatus SynchronizeUserDefaults();
// Forgets the preferences in memory and reads the file again.
UserDefaultsStatus LoadUserDefaults();
// The status of the last load, loading first when nothing was loaded yet.
UserDefaultsStatus GetUserDefaultsLoadStatus();
// The last load's problem as one line for the log: what it dropped and what it kept or took from
// the backup ("The preferences file P is damaged: the file is empty; the preferences start
// empty"); "" after a clean load.
std::string GetUserDefaultsLoadReport();
// The same line the first time it is asked for after a load, "" after that: the one report of a
// load, whichever of the engine's readers comes first.
std::string TakeUserDefaultsLoadReport();
// Where the preferences are kept; "" when there is no library folder.
std::string GetUserDefaultsFilePath();
} // namespace Platform
