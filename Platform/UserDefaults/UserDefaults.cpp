#include "Platform/UserDefaults/UserDefaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "Platform/Folders/SearchPathDirectory.h"

// File layout: the header line, then one record per key in key order:
//   "S <key bytes> <value bytes>\n" <key> <value> "\n"   for a string
//   "I <key bytes> <decimal value>\n" <key> "\n"         for an integer
//   "F <key bytes> <decimal bits>\n" <key> "\n"          for a float (its 32 bits, exact)
// Lengths make any byte (line feeds, "=") safe in keys and values.
namespace Platform
{
namespace
{
const char kHeader[] = "VantuUserDefaults 1\n";

typedef std::variant<std::string, int32_t, float> Value;

struct Store
{
    std::mutex mutex;
    std::map<std::string, Value> values;
    bool loaded = false;
    UserDefaultsStatus loadStatus = kUserDefaultsOK;
    // Something was set or removed since the file was read or written: only then is the file
    // rewritten, so a run that changed nothing never replaces it.
    bool changed = false;
    // The file at the path could not be read whole; it is moved aside before the first write.
    bool keepAside = false;
    std::string loadReport;
    bool loadReported = false;
};

Store& GetStore()
{
    static Store store;
    return store;
}

// Reads at most the first kMaxUserDefaultsFileSize bytes of a regular file; `cut` when there
// was more. False when the path is missing (`missing`) or is not a readable regular file.
bool ReadFile(const std::string& path, std::string& contents, bool& missing, bool& cut)
{
    missing = false;
    cut = false;
    // Only a regular file is read: a FIFO would block the open or the read, a device (a link to
    // /dev/zero) would never end. Not blocking on the open lets the check see what the path is.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        missing = errno == ENOENT;
        return false;
    }
    struct stat status;
    bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[4096];
    while (ok)
    {
        const ssize_t got = read(descriptor, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        // The file may be larger than its size said, or grow while it is read.
        const size_t room = size_t(kMaxUserDefaultsFileSize) - contents.size();
        contents.append(buffer, std::min(size_t(got), room));
        if (size_t(got) > room)
        {
            cut = true;
            break;
        }
    }
    close(descriptor);
    return ok;
}

// Reads a decimal number up to the delimiter; false on anything else or on overflow.
bool ReadNumber(const std::string& text, size_t& at, char delimiter, int64_t minimum, int64_t maximum,
                int64_t& number)
{
    bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    size_t start = at;
    uint64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    {
        if (at - start >= 18) // more digits than any length or 32-bit value needs
            return false;
        magnitude = magnitude * 10 + uint64_t(text[at] - '0');
        ++at;
    }
    if (at == start || at >= text.size() || text[at] != delimiter)
        return false;
    ++at;
    number = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return number >= minimum && number <= maximum;
}

// One record at `at`: its key and value, and where the next record starts. Nothing is copied
// before the whole record has been checked, so a trial at a damaged place costs only its first
// line.
bool ReadRecord(const std::string& text, size_t at, std::string& key, Value& value, size_t& next)
{
    if (text.size() - at < 2 || text[at + 1] != ' ')
        return false;
    const char type = text[at];
    at += 2;
    int64_t keyLength, number;
    if (!ReadNumber(text, at, ' ', 0, INT64_MAX, keyLength))
        return false;
    if (type == 'S' && !ReadNumber(text, at, '\n', 0, INT64_MAX, number))
        return false;
    if (type == 'I' && !ReadNumber(text, at, '\n', INT32_MIN, INT32_MAX, number))
        return false;
    if (type == 'F' && !ReadNumber(text, at, '\n', 0, UINT32_MAX, number))
        return false;
    if (type != 'S' && type != 'I' && type != 'F')
        return false;
    const uint64_t valueLength = type == 'S' ? uint64_t(number) : 0;
    const uint64_t left = text.size() - at;
    if (uint64_t(keyLength) > left || valueLength > left - uint64_t(keyLength) ||
        uint64_t(keyLength) + valueLength == left || text[at + size_t(keyLength + valueLength)] != '\n')
        return false;
    key.assign(text, at, size_t(keyLength));
    if (type == 'S')
        value = std::string(text, at + size_t(keyLength), size_t(valueLength));
    else if (type == 'I')
        value = int32_t(number);
    else
    {
        const uint32_t bits = uint32_t(number);
        float real;
        std::memcpy(&real, &bits, sizeof(real));
        value = real;
    }
    next = at + size_t(keyLength + valueLength) + 1;
    return true;
}

// A key as the report shows it: printable ASCII, other bytes as '?', long keys shortened.
std::string Printable(const std::string& key)
{
    std::string shown;
    for (size_t i = 0; i < key.size() && i < 64; ++i)
        shown += key[i] >= ' ' && key[i] <= '~' ? key[i] : '?';
    return key.size() > 64 ? shown + "..." : shown;
}

// What a damaged file lost.
struct Damage
{
    size_t stretches = 0;
    size_t bytes = 0;
    size_t firstOffset = 0;
    std::string keyBefore; // the last good record before the first damage ("" for none)
    bool keyBeforeKnown = false;
};

// False when the text is not a preferences file. A damaged stretch is skipped up to the next
// line feed that starts a well-formed record (or the end), and counted in `damage`.
bool Parse(const std::string& text, std::map<std::string, Value>& values, Damage& damage)
{
    const size_t headerLength = sizeof(kHeader) - 1;
    if (text.compare(0, headerLength, kHeader) != 0)
        return false;
    size_t at = headerLength;
    std::string key, lastKey;
    bool anyKey = false;
    Value value;
    while (at < text.size())
    {
        size_t next;
        if (ReadRecord(text, at, key, value, next))
        {
            values[key] = value;
            lastKey = key;
            anyKey = true;
            at = next;
            continue;
        }
        const size_t start = at;
        size_t resume = text.size();
        for (size_t scan = text.find('\n', at); scan != std::string::npos; scan = text.find('\n', scan + 1))
            if (scan + 1 < text.size() && ReadRecord(text, scan + 1, key, value, next))
            {
                resume = scan + 1;
                break;
            }
        if (damage.stretches++ == 0)
        {
            damage.firstOffset = start;
            damage.keyBefore = lastKey;
            damage.keyBeforeKnown = anyKey;
        }
        damage.bytes += resume - start;
        at = resume;
    }
    return true;
}

// `n` in decimal at `at`, after a space; `at` moves past it.
void PutNumber(char*& at, int64_t n)
{
    *at++ = ' ';
    if (n < 0)
        *at++ = '-';
    uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    char digits[20];
    int count = 0;
    do
    {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        *at++ = digits[--count];
}

// A record's first line ("S 3 5\n", "I 3 -7\n", "F 3 1065353216\n") into `line`; its length.
size_t RecordLine(const std::string& key, const Value& value, char (&line)[64])
{
    char* at = line;
    if (const std::string* string = std::get_if<std::string>(&value))
    {
        *at++ = 'S';
        PutNumber(at, int64_t(key.size()));
        PutNumber(at, int64_t(string->size()));
    }
    else if (const float* real = std::get_if<float>(&value))
    {
        uint32_t bits;
        std::memcpy(&bits, real, sizeof(bits));
        *at++ = 'F';
        PutNumber(at, int64_t(key.size()));
        PutNumber(at, bits);
    }
    else
    {
        *at++ = 'I';
        PutNumber(at, int64_t(key.size()));
        PutNumber(at, std::get<int32_t>(value));
    }
    *at++ = '\n';
    return size_t(at - line);
}

// The whole store as the file's text. Every save writes the whole store, so the text is sized
// for the longest record lines first and filled in place, then cut to what was written: one
// allocation and a copy of each key and value.
std::string Serialize(const std::map<std::string, Value>& values)
{
    char line[64];
    size_t size = sizeof(kHeader) - 1;
    for (const auto& entry : values)
    {
        size += sizeof(line) + entry.first.size() + 1;
        if (const std::string* string = std::get_if<std::string>(&entry.second))
            size += string->size();
    }
    std::string text(size, '\0');
    char* out = text.data();
    auto put = [&out](const char* bytes, size_t count)
    {
        std::memcpy(out, bytes, count);
        out += count;
    };
    put(kHeader, sizeof(kHeader) - 1);
    for (const auto& entry : values)
    {
        put(line, RecordLine(entry.first, entry.second, line));
        put(entry.first.data(), entry.first.size());
        if (const std::string* string = std::get_if<std::string>(&entry.second))
            put(string->data(), string->size());
        *out++ = '\n';
    }
    text.resize(size_t(out - text.data()));
    return text;
}

std::string BackupPath(const std::string& path)
{
    return path + ".backup";
}

std::string DescribeDamage(const Damage& damage, bool cut)
{
    std::string text;
    if (damage.stretches)
    {
        text = std::to_string(damage.bytes) + " damaged byte(s) in " + std::to_string(damage.stretches) +
               " place(s) were dropped, the first at offset " + std::to_string(damage.firstOffset) +
               (damage.keyBeforeKnown ? ", after the record of \"" + Printable(damage.keyBefore) + "\""
                                      : ", before the first record");
    }
    if (cut)
        text += std::string(text.empty() ? "" : "; ") + "what follows its first " +
                std::to_string(kMaxUserDefaultsFileSize >> 20) + " MB was dropped";
    return text;
}

// How many files kept aside are kept: the newest few tell what went wrong; a file damaged at
// every start would otherwise fill the folder, and a fixed set of names would run out.
constexpr size_t kKeptDamagedCopies = 5;

// The number of a copy kept aside: "<name>.damaged" is 0, "<name>.damaged.N" is N; -1 for any
// other name. Higher numbers are newer.
int64_t DamagedCopyNumber(const std::string& entry, const std::string& stem)
{
    if (entry.compare(0, stem.size(), stem) != 0)
        return -1;
    if (entry.size() == stem.size())
        return 0;
    const std::string digits = entry.substr(stem.size());
    if (digits.size() < 2 || digits.size() > 18 || digits[0] != '.' || digits[1] == '0')
        return -1;
    int64_t number = 0;
    for (size_t i = 1; i < digits.size(); ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
            return -1;
        number = number * 10 + (digits[i] - '0');
    }
    return number;
}

// The numbers of the copies kept aside in the file's folder, lowest (oldest) first.
std::vector<int64_t> ListDamagedCopies(const std::string& folder, const std::string& stem)
{
    std::vector<int64_t> numbers;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(directory))
        {
            const int64_t number = DamagedCopyNumber(entry->d_name, stem);
            if (number >= 0)
                numbers.push_back(number);
        }
        closedir(directory);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The numbers of the copies of the file at `path` kept aside, lowest (oldest) first.
std::vector<int64_t> ListDamagedCopies(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return ListDamagedCopies(folder, path.substr(slash == std::string::npos ? 0 : slash + 1) + ".damaged");
}

std::string DamagedCopyPath(const std::string& path, int64_t number)
{
    return path + ".damaged" + (number ? "." + std::to_string(number) : std::string());
}

// The backup's values of the keys the store lacks; their count.
size_t TakeFromBackup(const std::string& path, std::map<std::string, Value>& values)
{
    std::string contents;
    bool missing, cut;
    std::map<std::string, Value> backup;
    Damage damage;
    if (!ReadFile(BackupPath(path), contents, missing, cut) || !Parse(contents, backup, damage))
        return 0;
    size_t taken = 0;
    for (auto& entry : backup)
        taken += values.emplace(entry.first, std::move(entry.second)).second ? 1 : 0;
    return taken;
}

// The newest copy kept aside, unless the backup is newer (a later write repaired that damage and
// the backup was written after it); "" for none.
std::string NewestKeptCopy(const std::string& path)
{
    const std::vector<int64_t> numbers = ListDamagedCopies(path);
    if (numbers.empty())
        return std::string();
    const std::string copy = DamagedCopyPath(path, numbers.back());
    struct stat copyStatus, backupStatus;
    if (stat(copy.c_str(), &copyStatus) != 0)
        return std::string();
    if (stat(BackupPath(path).c_str(), &backupStatus) == 0 &&
        (copyStatus.st_mtim.tv_sec < backupStatus.st_mtim.tv_sec ||
         (copyStatus.st_mtim.tv_sec == backupStatus.st_mtim.tv_sec &&
          copyStatus.st_mtim.tv_nsec < backupStatus.st_mtim.tv_nsec)))
        return std::string();
    return copy;
}

// A missing main file beside a backup or a copy kept aside was lost, not never written (a write
// cut off after the damaged file had been moved aside): the newest of them is read in its place,
// the backup giving the keys a kept copy lacks, as it does for a damaged main file. Nothing there
// is a fresh start.
void LoadLostFile(Store& store, const std::string& path)
{
    const std::string copy = NewestKeptCopy(path);
    std::string contents;
    bool missing, cut;
    Damage damage;
    if (copy.empty() || !ReadFile(copy, contents, missing, cut) || !Parse(contents, store.values, damage))
        store.values.clear();
    const size_t fromCopy = store.values.size(), fromBackup = TakeFromBackup(path, store.values);
    if (fromCopy == 0 && fromBackup == 0)
        return;
    store.loadStatus = kUserDefaultsRecovered;
    if (fromCopy)
        store.loadReport = std::to_string(fromCopy) + " value(s) were taken from the copy kept aside " + copy;
    if (fromBackup)
        store.loadReport +=
            fromCopy
                ? " and " + std::to_string(fromBackup) + " from the backup " + BackupPath(path)
                : std::to_string(fromBackup) + " value(s) were taken from the backup " + BackupPath(path);
}

UserDefaultsStatus LoadLocked(Store& store)
{
    store.values.clear();
    store.loaded = true;
    store.changed = false;
    store.loadReport.clear();
    store.loadReported = false;
    std::string path = GetUserDefaultsFilePath();
    std::string contents;
    bool missing = false, cut = false;
    Damage damage;
    if (path.empty())
        store.loadStatus = kUserDefaultsOK;
    else if (!ReadFile(path, contents, missing, cut))
    {
        store.loadStatus = missing ? kUserDefaultsOK : kUserDefaultsIOError;
        if (missing)
            LoadLostFile(store, path);
    }
    else if (!Parse(contents, store.values, damage))
    {
        store.values.clear();
        store.loadStatus = kUserDefaultsCorrupt;
        store.loadReport = contents.empty() ? "the file is empty" : "the file is not a preferences file";
    }
    else if (damage.stretches || cut)
    {
        store.loadStatus = kUserDefaultsDamaged;
        store.loadReport = DescribeDamage(damage, cut);
    }
    else
        store.loadStatus = kUserDefaultsOK;
    if (store.loadStatus != kUserDefaultsOK && store.loadStatus != kUserDefaultsRecovered)
    {
        const size_t taken = TakeFromBackup(path, store.values);
        std::string outcome =
            taken ? std::to_string(taken) + " value(s) were taken from the backup " + BackupPath(path)
            : store.loadStatus == kUserDefaultsDamaged ? "the other records are kept"
                                                       : "the preferences start empty";
        if (taken && store.loadStatus == kUserDefaultsDamaged)
            outcome = "the other records are kept and " + outcome;
        store.loadReport += (store.loadReport.empty() ? "" : "; ") + outcome;
    }
    // With no file at the path there is nothing to keep aside, and the backup stays as it is until
    // a write has put a main file back.
    store.keepAside = store.loadStatus != kUserDefaultsOK && store.loadStatus != kUserDefaultsRecovered;
    return store.loadStatus;
}

// The store, loaded; the caller holds its lock.
Store& LoadedStore(std::unique_lock<std::mutex>& lock)
{
    Store& store = GetStore();
    lock = std::unique_lock<std::mutex>(store.mutex);
    if (!store.loaded)
        LoadLocked(store);
    return store;
}

// A value equal to the one already kept is no change.
void PutValue(Store& store, const std::string& key, const Value& value)
{
    auto found = store.values.find(key);
    if (found != store.values.end() && found->second == value)
        return;
    store.values[key] = value;
    store.changed = true;
}

bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The unreadable file (or whatever is at the path) is kept as "<path>.damaged", or as
// "<path>.damaged.N" numbered past every copy already there: an earlier damaged file is never
// overwritten. It is kept by a second name, so that the main path still holds it until its
// repaired copy replaces it; only what cannot take a second name (a folder) is moved. Only the
// newest copies are kept; failing to delete an old one never stops the keeping.
bool KeepAside(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    std::vector<int64_t> numbers = ListDamagedCopies(path);
    int64_t next = numbers.empty() ? 0 : numbers.back() + 1;
    bool kept = false;
    // A copy made by another process between the listing and the link takes the next number.
    for (int attempt = 0; attempt < 100 && !kept; ++attempt, ++next)
    {
        const std::string copy = DamagedCopyPath(path, next);
        if (link(path.c_str(), copy.c_str()) == 0)
            kept = true;
        else if (errno == EEXIST)
            continue;
        else if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0)
            kept = true;
        else if (errno != EEXIST)
            return false;
    }
    if (!kept)
        return false;
    numbers = ListDamagedCopies(path);
    for (size_t i = 0; i + kKeptDamagedCopies < numbers.size(); ++i)
    {
        const std::string old = DamagedCopyPath(path, numbers[i]);
        if (unlink(old.c_str()) != 0 && errno == EISDIR)
            rmdir(old.c_str());
    }
    return true;
}

// Writes a new file beside the old one and puts it in place in one rename, so that a write that
// fails or is cut off leaves the old file where it was. A good file it replaces becomes the backup
// first (a second name of the same file, so that the main path is never missing); a damaged one
// (`damaged`) is kept aside instead, and the backup stays the last good file. Without a file to
// replace the backup stays as it was.
bool WriteFileWhole(const std::string& path, const std::string& contents, bool damaged)
{
    std::string temporary = path + ".new";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    ok = fclose(file) == 0 && ok;
    if (ok && damaged)
        ok = KeepAside(path);
    else if (ok)
    {
        const std::string backup = BackupPath(path), linked = backup + ".new";
        remove(linked.c_str());
        if (link(path.c_str(), linked.c_str()) == 0 && rename(linked.c_str(), backup.c_str()) != 0)
            remove(linked.c_str());
    }
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    remove(temporary.c_str());
    return false;
}
} // namespace

std::string GetUserDefaultsFilePath()
{
    std::string library = GetSearchPathDirectory(kLibraryDirectory);
    return library.empty() ? std::string() : library + "/Preferences/UserDefaults";
}

void SetPreferenceString(const std::string& key, const std::string& value)
{
    std::unique_lock<std::mutex> lock;
    PutValue(LoadedStore(lock), key, value);
}

void SetPreferenceInt(const std::string& key, int32_t value)
{
    std::unique_lock<std::mutex> lock;
    PutValue(LoadedStore(lock), key, value);
}

std::string GetPreferenceString(const std::string& key, const std::string& defaultValue)
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    auto found = store.values.find(key);
    if (found == store.values.end())
        return defaultValue;
    const std::string* string = std::get_if<std::string>(&found->second);
    return string ? *string : defaultValue;
}

int32_t GetPreferenceInt(const std::string& key, int32_t defaultValue)
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    auto found = store.values.find(key);
    if (found == store.values.end())
        return defaultValue;
    const int32_t* number = std::get_if<int32_t>(&found->second);
    return number ? *number : defaultValue;
}

void SetPreferenceFloat(const std::string& key, float value)
{
    std::unique_lock<std::mutex> lock;
    PutValue(LoadedStore(lock), key, value);
}

float GetPreferenceFloat(const std::string& key, float defaultValue)
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    auto found = store.values.find(key);
    if (found == store.values.end())
        return defaultValue;
    const float* number = std::get_if<float>(&found->second);
    return number ? *number : defaultValue;
}

PreferenceKind GetPreferenceKind(const std::string& key)
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    auto found = store.values.find(key);
    if (found == store.values.end())
        return kPreferenceNone;
    if (std::holds_alternative<std::string>(found->second))
        return kPreferenceString;
    return std::holds_alternative<float>(found->second) ? kPreferenceFloat : kPreferenceInt;
}

void RemovePreference(const std::string& key)
{
    std::unique_lock<std::mutex> lock;
    if (LoadedStore(lock).values.erase(key) != 0)
        GetStore().changed = true;
}

UserDefaultsStatus SynchronizeUserDefaults()
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    if (!store.changed)
        return kUserDefaultsOK;
    std::string path = GetUserDefaultsFilePath();
    if (path.empty() || !MakeFolders(path.substr(0, path.rfind('/'))))
        return kUserDefaultsIOError;
    const std::string text = Serialize(store.values);
    // A file the reader would cut would lose the preferences past its limit the next time they
    // are read: the good file stays, and the change stays in memory for a later write.
    if (text.size() > kMaxUserDefaultsFileSize)
        return kUserDefaultsTooLarge;
    if (!WriteFileWhole(path, text, store.keepAside))
        return kUserDefaultsIOError;
    store.keepAside = false;
    store.changed = false;
    return kUserDefaultsOK;
}

UserDefaultsStatus LoadUserDefaults()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return LoadLocked(store);
}

namespace
{
std::string DescribeLoad(const Store& store)
{
    if (store.loadStatus == kUserDefaultsOK)
        return std::string();
    return "The preferences file " + GetUserDefaultsFilePath() +
           (store.loadStatus == kUserDefaultsIOError     ? " could not be read: "
            : store.loadStatus == kUserDefaultsRecovered ? " is missing: "
                                                         : " is damaged: ") +
           store.loadReport;
}
} // namespace

std::string GetUserDefaultsLoadReport()
{
    std::unique_lock<std::mutex> lock;
    return DescribeLoad(LoadedStore(lock));
}

std::string TakeUserDefaultsLoadReport()
{
    std::unique_lock<std::mutex> lock;
    Store& store = LoadedStore(lock);
    if (store.loadReported)
        return std::string();
    store.loadReported = true;
    return DescribeLoad(store);
}

UserDefaultsStatus GetUserDefaultsLoadStatus()
{
    std::unique_lock<std::mutex> lock;
    return LoadedStore(lock).loadStatus;
}
} // namespace Platform
