/*
 * Runs game centre calls on worker threads, as blocking HTTP exchanges where the service is
 * needed, and hands the result to a completion handler there. A call reads the endpoint and its
 * own fields on the caller's thread, Launch starts the work, Exchange fetches the body, and a
 * reader turns its tab-separated lines into typed values. Handlers run on the worker and get
 * pointers to its locals, so they must copy what they want to keep. The signed-in player is shared
 * between threads behind g_PlayerMutex, and Authenticate has to succeed before LoadFriends will
 * send its request.
 */
#include "Platform/GameCenter/GameKit.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/Threads/CountedThreads.h"
#include "Platform/Web/AnswerText.h"
#include "Platform/Web/CurlTransfer.h"

namespace Platform
{
const char* const kGameKitErrorDomain = "GKErrorDomain";
const char* const kNotConfiguredText = "The game centre service is not configured.";

namespace
{
// Every outside service's request ends within 20 s; the kit's do too.
std::atomic<double> g_Timeout{20.0};

// The requests still running, so that tests can wait for their completions.
CountedThreads g_Requests;

// Guards g_LocalPlayer, which Authenticate writes on a worker while the getters may read it
// elsewhere. The mutex is not recursive, so it must not be held while a handler runs: a handler
// may call the getters.
std::mutex g_PlayerMutex;
struct LocalPlayerState
{
    bool authenticated = false;
    bool underage = false;
    std::string alias, playerID;
} g_LocalPlayer;

// ok is true only after a complete transfer with a 2xx status. Otherwise error holds the text for
// the handler, and body may hold part of an answer, which the callers do not read.
struct Answer
{
    bool ok = false;
    std::string body;
    GameKitError error;
};

// curl's write callback; it may run many times for one answer, so the limit is checked against the
// total so far. A body of exactly kMaximumAnswerBytes still passes. Returning fewer bytes than
// were offered makes curl stop with CURLE_WRITE_ERROR, which Exchange reports as an answer that is
// too large.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    std::string& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (body.size() + bytes > kMaximumAnswerBytes)
        return 0; // ends the transfer: the answer is too large
    body.append(data, bytes);
    return bytes;
}

// The escaped text is curl's allocation: it is copied into the result and then given back with
// curl_free, which accepts null as well.
std::string Escape(CURL* curl, const std::string& text)
{
    char* escaped = curl_easy_escape(curl, text.data(), int(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// One exchange with the service, on the calling (worker) thread.
Answer Exchange(const std::string& endpoint, const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& query, bool post)
{
    Answer answer;
    if (endpoint.empty())
    {
        answer.error.localizedDescription = kNotConfiguredText;
        return answer;
    }
    if (endpoint.rfind("http://", 0) != 0 && endpoint.rfind("https://", 0) != 0)
    {
        answer.error.localizedDescription = "The game centre service's address is not an http or https URL.";
        return answer;
    }
    InitializeCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        answer.error.localizedDescription = "The game centre request could not be made.";
        return answer;
    }
    // Only values are escaped; names go in as they are and must therefore be plain literals. The
    // pairs category = "a b" and value = "5" become "category=a%20b&value=5", which serves as the
    // query of a GET or the form body of a POST.
    std::string fields;
    for (const auto& [name, value] : query)
        fields += (fields.empty() ? "" : "&") + name + "=" + Escape(curl, value);
    std::string url = endpoint;
    // The paths begin with a slash, so trailing ones are dropped from the endpoint: one ending in
    // "/v1//" joined with "/scores" ends in "/v1/scores".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += path;
    if (!post && !fields.empty())
        url += "?" + fields;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this curl may use signals for its timeouts, which does not work in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // curl takes whole milliseconds, so 20.0 seconds become 20000. The limit covers the whole
    // transfer, not just the connection.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(GetGameKitTimeout() * 1000.0));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (post)
    {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl keeps its own copy of the form. The option is set for an empty form too, as in
        // ResetAchievements: without it curl would try to read the body from its read callback.
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, fields.c_str());
    }
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // The transfer's own result is looked at before the status, because a failed transfer may have
    // no status or one that came with a cut-off body. Redirects are not followed, so a 302 counts
    // as a refusal.
    if (result == CURLE_OPERATION_TIMEDOUT)
        answer.error.localizedDescription = "The request timed out.";
    else if (result == CURLE_WRITE_ERROR)
        answer.error.localizedDescription = "The game centre service's answer is too large.";
    else if (result != CURLE_OK)
        answer.error.localizedDescription =
            std::string("The game centre service could not be reached: ") + curl_easy_strerror(result);
    else if (status < 200 || status > 299)
        answer.error.localizedDescription =
            "The game centre service refused the request (status " + std::to_string(status) + ").";
    else
        answer.ok = true;
    return answer;
}

// Runs the work on a thread of its own, counted until it has ended.
void Launch(std::function<void()> work)
{
    g_Requests.Launch(std::move(work));
}

GameKitError Unreadable(const std::string& reason)
{
    GameKitError error;
    error.localizedDescription = "The game centre service's answer could not be read: " + reason;
    return error;
}

// Accepts integers from 0 to 1 and refuses "2", "true" or an empty field. The flag keeps its old
// value on failure.
bool ReadFlag(const std::string& text, bool& flag)
{
    int64_t value = 0;
    if (!ParseGameKitInteger(text, 0, 1, value))
        return false;
    flag = value != 0;
    return true;
}
} // namespace

double GetGameKitTimeout()
{
    return g_Timeout.load();
}

void SetGameKitTimeout(double seconds)
{
    g_Timeout.store(seconds);
}

// Waits on the counter that Launch feeds, so the calls that answer without the network, such as
// LoadPhoto, count as well.
bool WaitForGameKitRequests(double seconds)
{
    return g_Requests.WaitForAll(seconds);
}

// An unset variable gives an empty string, which Exchange turns into kNotConfiguredText. The calls
// read it before they launch, so a request keeps the endpoint that was set when it was made.
std::string GetGameKitEndpoint()
{
    const char* setting = getenv("VANTU_GAME_CENTER_URL");
    return setting ? setting : "";
}

// Splits an answer into lines and each line into tab-separated fields, the first being the
// record's kind. A null kind accepts any, leaving that check to the caller. It is all or nothing:
// a bad line empties records and sets reason. An empty body is valid and gives no records, so a
// caller that needs one must count them, as ReadAuthenticationAnswer does.
bool ParseGameKitRecords(const char* bytes, size_t length, const char* kind, size_t minFields,
                         size_t maxFields, std::vector<GameKitRecord>& records, std::string& reason)
{
    records.clear();
    if (length > kMaximumAnswerBytes)
    {
        reason = "it is too large";
        return false;
    }
    size_t start = 0;
    size_t line = 0;
    while (start < length)
    {
        ++line;
        const char* found = static_cast<const char*>(memchr(bytes + start, '\n', length - start));
        size_t end = found ? size_t(found - bytes) : length;
        // Taken before a carriage return is trimmed, so that the next line starts after the
        // newline. For a last line without a newline this is length + 1, which ends the loop.
        const size_t next = end + 1;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        if (end == start)
        {
            // Only a last empty line may end the answer.
            if (next < length)
            {
                reason = "line " + std::to_string(line) + " is empty";
                records.clear();
                return false;
            }
            break;
        }
        // Tested before the line is split, so exactly kMaximumAnswerRecords records pass and the
        // next line with content fails the answer.
        if (records.size() == kMaximumAnswerRecords)
        {
            reason = "it holds too many records";
            records.clear();
            return false;
        }
        GameKitRecord record;
        size_t field = start;
        while (true)
        {
            // The search stops at the line's end, so a tab there leaves one more, empty field:
            // "friend", a tab and nothing else gives two fields, the second "".
            const char* tab = static_cast<const char*>(memchr(bytes + field, '\t', end - field));
            const size_t stop = tab ? size_t(tab - bytes) : end;
            record.emplace_back(bytes + field, stop - field);
            // Stops at the first field that is refused or is one too many. A line with thousands
            // of tabs thus costs at most maxFields + 1 fields, and the check below sees the
            // offending field as the last one.
            if (!IsPlainAnswerText(record.back()) || record.size() > maxFields)
                break;
            if (!tab)
                break;
            field = stop + 1;
        }
        if (record.empty() || (kind && record[0] != kind) || record.size() < minFields ||
            record.size() > maxFields || !IsPlainAnswerText(record.back()))
        {
            reason = "line " + std::to_string(line) + " is not a " + (kind ? kind : "known") + " record";
            records.clear();
            return false;
        }
        records.push_back(std::move(record));
        start = next;
    }
    return true;
}

// Reads a whole decimal integer within the inclusive range. Spaces, a plus sign and trailing text
// are refused, and value is written only on success.
bool ParseGameKitInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value)
{
    // The longest 64-bit value, -9223372036854775808, has 20 characters with its sign.
    if (text.empty() || text.size() > 20)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    // strtoll sets errno on overflow but never clears it, so a leftover ERANGE would fail a good
    // number. 9999999999999999999 has only 19 digits and passes the length check, yet is caught by
    // ERANGE.
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

// Reads a finite decimal number; value is written only on success. The character check keeps out
// forms that strtod would take, such as "inf", "nan", hexadecimal and leading spaces.
bool ParseGameKitNumber(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    char* end = nullptr;
    const double parsed = strtod(text.c_str(), &end);
    // The characters may be allowed and still form no number: "1-2" stops at the minus and "e" at
    // its start, so *end is not the terminator. "1e999" parses to infinity and fails the second
    // test.
    if (*end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Expects one record: player, identifier, alias, underage flag. The player is filled in only once
// everything has passed. The fourth field has another meaning here than in ReadPlayersAnswer,
// where it tells whether the player is a friend.
bool ReadAuthenticationAnswer(const std::string& body, GKPlayer& player, bool& underage, std::string& reason)
{
    std::vector<GameKitRecord> records;
    if (!ParseGameKitRecords(body.data(), body.size(), "player", 4, 4, records, reason))
        return false;
    if (records.size() != 1)
    {
        reason = "it must hold exactly one player record";
        return false;
    }
    // Indices up to 3 are valid because the parser was asked for exactly 4 fields. An empty alias
    // is let through here, an empty identifier is not.
    if (records[0][1].empty() || !ReadFlag(records[0][3], underage))
    {
        reason = "the player record is not complete";
        return false;
    }
    player.playerID = records[0][1];
    player.alias = records[0][2];
    player.isFriend = false;
    return true;
}

// The identifiers are moved out of the parsed records, which end with this function. No friends is
// a valid answer and gives an empty list.
bool ReadFriendsAnswer(const std::string& body, std::vector<std::string>& identifiers, std::string& reason)
{
    std::vector<GameKitRecord> records;
    identifiers.clear();
    if (!ParseGameKitRecords(body.data(), body.size(), "friend", 2, 2, records, reason))
        return false;
    for (GameKitRecord& record : records)
        identifiers.push_back(std::move(record[1]));
    return true;
}

// One incomplete record refuses the whole answer and empties players, so a caller never gets part
// of a list.
bool ReadPlayersAnswer(const std::string& body, std::vector<GKPlayer>& players, std::string& reason)
{
    std::vector<GameKitRecord> records;
    players.clear();
    if (!ParseGameKitRecords(body.data(), body.size(), "player", 4, 4, records, reason))
        return false;
    for (GameKitRecord& record : records)
    {
        GKPlayer player;
        if (record[1].empty() || !ReadFlag(record[3], player.isFriend))
        {
            reason = "a player record is not complete";
            players.clear();
            return false;
        }
        player.playerID = std::move(record[1]);
        player.alias = std::move(record[2]);
        players.push_back(std::move(player));
    }
    return true;
}

namespace
{
// Takes the full 64-bit range and leaves the unit to the caller.
bool ReadDate(const std::string& text, int64_t& date)
{
    return ParseGameKitInteger(text, INT64_MIN, INT64_MAX, date);
}

// CATEGORY VALUE DATE FORMATTED PLAYERID RANK, after the kind.
bool ReadScore(const GameKitRecord& record, GKScore& score)
{
    // The caller must have checked that the record has 7 fields, since index 6 is read. The rank
    // is bounded by INT32_MAX so that the cast below cannot cut it. On failure score may already
    // hold a value and date, and must be dropped.
    int64_t rank = 0;
    if (record[1].empty() || !ParseGameKitInteger(record[2], INT64_MIN, INT64_MAX, score.value) ||
        !ReadDate(record[3], score.date) || !ParseGameKitInteger(record[6], 0, INT32_MAX, rank))
        return false;
    score.category = record[1];
    score.formattedValue = record[4];
    score.playerID = record[5];
    score.rank = int32_t(rank);
    return true;
}

// Gives "a,b" for a and b, and "" for an empty list. The commas are escaped later, with the rest
// of the value, in Exchange.
std::string JoinIdentifiers(const std::vector<std::string>& identifiers)
{
    std::string list;
    for (const std::string& identifier : identifiers)
        list += (list.empty() ? "" : ",") + identifier;
    return list;
}

// 17 significant digits bring any double back unchanged when it is read again: 100 is written as
// "100" and 0.1 as "0.10000000000000001". The longest result is far below 64 characters.
std::string FormatNumber(double value)
{
    char text[64];
    snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// A request whose answer holds no records: the handler gets the error or none.
void Post(const char* path, std::vector<std::pair<std::string, std::string>> form,
          std::function<void(GameKitErrorPtr error)> handler)
{
    // path is captured as a bare pointer and read on the worker, so it must be a string literal or
    // live as long. The form and handler are moved into the lambda and do not depend on the
    // caller's object.
    Launch(
        [path, form = std::move(form), handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, path, form, true);
            handler(answer.ok ? nullptr : &answer.error);
        });
}
} // namespace

bool ReadAchievementDescriptionsAnswer(const std::string& body,
                                       std::vector<GKAchievementDescription>& descriptions,
                                       std::string& reason)
{
    std::vector<GameKitRecord> records;
    descriptions.clear();
    if (!ParseGameKitRecords(body.data(), body.size(), "description", 7, 7, records, reason))
        return false;
    for (GameKitRecord& record : records)
    {
        GKAchievementDescription description;
        int64_t points = 0;
        // The points are bounded to 0 through INT32_MAX, so the cast below keeps their value. The
        // title and both texts are not checked for being empty.
        if (record[1].empty() || !ReadFlag(record[5], description.hidden) ||
            !ParseGameKitInteger(record[6], 0, INT32_MAX, points))
        {
            reason = "a description record is not complete";
            descriptions.clear();
            return false;
        }
        description.identifier = std::move(record[1]);
        description.title = std::move(record[2]);
        description.achievedDescription = std::move(record[3]);
        description.unachievedDescription = std::move(record[4]);
        description.maximumPoints = int32_t(points);
        descriptions.push_back(std::move(description));
    }
    return true;
}

bool ReadAchievementsAnswer(const std::string& body, std::vector<GKAchievement>& achievements,
                            std::string& reason)
{
    std::vector<GameKitRecord> records;
    achievements.clear();
    if (!ParseGameKitRecords(body.data(), body.size(), "achievement", 5, 5, records, reason))
        return false;
    for (GameKitRecord& record : records)
    {
        GKAchievement achievement;
        // Fields are identifier, percentage, hidden flag and date. The percentage only has to be
        // finite: it is not limited to 0 through 100 here.
        if (record[1].empty() || !ParseGameKitNumber(record[2], achievement.percentComplete) ||
            !ReadFlag(record[3], achievement.hidden) || !ReadDate(record[4], achievement.lastReportedDate))
        {
            reason = "an achievement record is not complete";
            achievements.clear();
            return false;
        }
        achievement.identifier = std::move(record[1]);
        achievements.push_back(std::move(achievement));
    }
    return true;
}

// Reads an answer that mixes three kinds of record in any order: "score" may repeat, while "local"
// and "board" may each appear once and may be absent. Any other kind refuses the answer.
bool ReadScoresAnswer(const std::string& body, GKLeaderboard::Results& results, std::string& reason)
{
    std::vector<GameKitRecord> records;
    results = GKLeaderboard::Results();
    // The limits span the shortest kind, board with 3 fields, and the longest, score and local
    // with 7. A score with 5 fields passes here, so the branches below check the exact size again.
    if (!ParseGameKitRecords(body.data(), body.size(), nullptr, 3, 7, records, reason))
        return false;
    bool hasBoard = false;
    for (const GameKitRecord& record : records)
    {
        // Stays false when no branch matches, which covers an unknown kind, a wrong field count
        // and a second "local" or "board" alike.
        bool read = false;
        if (record[0] == "score" && record.size() == 7)
        {
            GKScore score;
            read = ReadScore(record, score);
            if (read)
                results.scores.push_back(std::move(score));
        }
        else if (record[0] == "local" && record.size() == 7 && !results.hasLocalPlayerScore)
            read = results.hasLocalPlayerScore = ReadScore(record, results.localPlayerScore);
        else if (record[0] == "board" && record.size() == 3 && !hasBoard)
        {
            int64_t size = 0;
            // One result goes to both flags: a readable size marks the board as seen, an
            // unreadable one leaves read false, and the whole of results is reset below.
            read = hasBoard = ParseGameKitInteger(record[2], 0, INT32_MAX, size);
            results.title = record[1];
            results.maxRange = int32_t(size);
        }
        if (!read)
        {
            reason = "a " + record[0] + " record is not complete or repeated";
            results = GKLeaderboard::Results();
            return false;
        }
    }
    return true;
}

void GKAchievementDescription::LoadAchievementDescriptions(LoadHandler handler)
{
    Launch(
        [handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, "/achievements/descriptions", {}, false);
            if (!answer.ok)
                return handler(nullptr, &answer.error);
            std::vector<GKAchievementDescription> descriptions;
            std::string reason;
            if (!ReadAchievementDescriptionsAnswer(answer.body, descriptions, reason))
            {
                const GameKitError error = Unreadable(reason);
                return handler(nullptr, &error);
            }
            handler(&descriptions, nullptr);
        });
}

void GKAchievementDescription::LoadImage(
    std::function<void(const void* image, GameKitErrorPtr error)> handler) const
{
    // The outcome is known at once, but the handler still runs through Launch. Callers thus get it
    // on a worker thread, as with the other loads, and never from inside their own call.
    Launch(
        [handler = std::move(handler)]
        {
            GameKitError error;
            error.code = kNoPhotoCode;
            error.localizedDescription = "The achievement has no image.";
            handler(nullptr, &error);
        });
}

void GKAchievement::LoadAchievements(LoadHandler handler)
{
    Launch(
        [handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, "/achievements", {}, false);
            if (!answer.ok)
                return handler(nullptr, &answer.error);
            std::vector<GKAchievement> achievements;
            std::string reason;
            if (!ReadAchievementsAnswer(answer.body, achievements, reason))
            {
                const GameKitError error = Unreadable(reason);
                return handler(nullptr, &error);
            }
            handler(&achievements, nullptr);
        });
}

void GKAchievement::ReportAchievement(std::function<void(GameKitErrorPtr error)> handler) const
{
    // The fields are turned into text before the worker starts, so the achievement may change or
    // go away while the request runs.
    Post("/achievements/report",
         {{"id", identifier},
          {"percent", FormatNumber(percentComplete)},
          {"banner", showsCompletionBanner ? "1" : "0"}},
         std::move(handler));
}

void GKAchievement::ResetAchievements(std::function<void(GameKitErrorPtr error)> handler)
{
    Post("/achievements/reset", {}, std::move(handler));
}

void GKScore::ReportScore(std::function<void(GameKitErrorPtr error)> handler) const
{
    Post("/scores/report", {{"category", category}, {"value", std::to_string(value)}}, std::move(handler));
}

bool GKLeaderboard::IsLoading() const
{
    return m_Loading->load();
}

void GKLeaderboard::LoadScores(std::function<void(const Results* results, GameKitErrorPtr error)> handler)
{
    // exchange sets the flag and tells its old value in one step, so of two calls at the same time
    // only one goes on. The other must not clear the flag, since it belongs to the running load.
    if (m_Loading->exchange(true))
    {
        Launch(
            [handler = std::move(handler)]
            {
                GameKitError error;
                error.localizedDescription = "The leaderboard is already loading.";
                handler(nullptr, &error);
            });
        return;
    }
    // The query is a snapshot taken on the caller's thread; later changes to the leaderboard do
    // not reach this request.
    std::vector<std::pair<std::string, std::string>> query = {{"category", category},
                                                              {"timeScope", std::to_string(timeScope)},
                                                              {"playerScope", std::to_string(playerScope)},
                                                              {"from", std::to_string(rangeLocation)},
                                                              {"length", std::to_string(rangeLength)}};
    if (!playerIDs.empty())
        query.emplace_back("players", JoinIdentifiers(playerIDs));
    // The lambda holds its own copy of m_Loading rather than this. A range length of zero or less
    // becomes 0, which drops all scores; a negative one cast directly to size_t would be huge and
    // cut nothing. With a length of 25, an answer of 30 scores keeps its first 25.
    Launch(
        [query = std::move(query), handler = std::move(handler), loading = m_Loading,
         length = size_t(rangeLength > 0 ? rangeLength : 0), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, "/scores", query, false);
            Results results;
            std::string reason;
            GameKitError unreadable;
            const bool read = answer.ok && ReadScoresAnswer(answer.body, results, reason);
            // A service that answers more than the range asked for is cut to it.
            if (read && results.scores.size() > length)
                results.scores.resize(length);
            if (answer.ok && !read)
                unreadable = Unreadable(reason);
            // Cleared before any handler runs, on failure as well as success, so that a handler
            // can start the next LoadScores. After this the worker uses only its own locals.
            loading->store(false);
            if (!answer.ok)
                return handler(nullptr, &answer.error);
            if (!read)
                return handler(nullptr, &unreadable);
            handler(&results, nullptr);
        });
}

void GKPlayer::LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, LoadHandler handler)
{
    std::string list;
    for (const std::string& identifier : identifiers)
        list += (list.empty() ? "" : ",") + identifier;
    // An empty list is still sent, as an empty "ids" value.
    Launch(
        [list, handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, "/players", {{"ids", list}}, false);
            if (!answer.ok)
                return handler(nullptr, &answer.error);
            std::vector<GKPlayer> players;
            std::string reason;
            if (!ReadPlayersAnswer(answer.body, players, reason))
            {
                const GameKitError error = Unreadable(reason);
                return handler(nullptr, &error);
            }
            handler(&players, nullptr);
        });
}

void GKPlayer::LoadPhoto(std::function<void(const void* photo, GameKitErrorPtr error)> handler) const
{
    Launch(
        [handler = std::move(handler)]
        {
            GameKitError error;
            error.code = kNoPhotoCode;
            error.localizedDescription = "The player has no photo.";
            handler(nullptr, &error);
        });
}

GKLocalPlayer& GKLocalPlayer::Shared()
{
    // Constructed on first use, which C++ makes safe when several threads get here together.
    static GKLocalPlayer player;
    return player;
}

bool GKLocalPlayer::IsAuthenticated() const
{
    std::lock_guard<std::mutex> hold(g_PlayerMutex);
    return g_LocalPlayer.authenticated;
}

std::string GKLocalPlayer::GetAlias() const
{
    std::lock_guard<std::mutex> hold(g_PlayerMutex);
    return g_LocalPlayer.alias;
}

std::string GKLocalPlayer::GetPlayerID() const
{
    std::lock_guard<std::mutex> hold(g_PlayerMutex);
    return g_LocalPlayer.playerID;
}

bool GKLocalPlayer::IsUnderage() const
{
    std::lock_guard<std::mutex> hold(g_PlayerMutex);
    return g_LocalPlayer.underage;
}

void GKLocalPlayer::SignOut()
{
    std::lock_guard<std::mutex> hold(g_PlayerMutex);
    g_LocalPlayer = LocalPlayerState();
}

// Replaces the shared player only after the answer has been read in full. A failed attempt leaves
// the earlier state, signed in or not, as it was.
void GKLocalPlayer::Authenticate(std::function<void(GameKitErrorPtr error)> handler)
{
    Launch(
        [handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            const Answer answer = Exchange(endpoint, "/authenticate", {}, false);
            GKPlayer player;
            bool underage = false;
            std::string reason;
            if (answer.ok && !ReadAuthenticationAnswer(answer.body, player, underage, reason))
            {
                const GameKitError error = Unreadable(reason);
                return handler(&error);
            }
            if (!answer.ok)
                return handler(&answer.error);
            {
                // All four fields change under one lock, so a getter never sees one half written.
                // The block ends before the handler is called, which lets the handler use
                // IsAuthenticated or GetAlias without deadlock.
                std::lock_guard<std::mutex> hold(g_PlayerMutex);
                g_LocalPlayer.authenticated = true;
                g_LocalPlayer.underage = underage;
                g_LocalPlayer.alias = player.alias;
                g_LocalPlayer.playerID = player.playerID;
            }
            handler(nullptr);
        });
}

void GKLocalPlayer::LoadFriends(
    std::function<void(const std::vector<std::string>* identifiers, GameKitErrorPtr error)> handler)
{
    Launch(
        [handler = std::move(handler), endpoint = GetGameKitEndpoint()]
        {
            // Checked on the worker, so what counts is the state when the work runs, not when
            // LoadFriends was called. Without a signed-in player no request is sent.
            if (!GKLocalPlayer::Shared().IsAuthenticated())
            {
                GameKitError error;
                error.code = kGameKitErrorNotAuthenticated;
                error.localizedDescription = "The local player is not authenticated.";
                return handler(nullptr, &error);
            }
            const Answer answer = Exchange(endpoint, "/friends", {}, false);
            if (!answer.ok)
                return handler(nullptr, &answer.error);
            std::vector<std::string> identifiers;
            std::string reason;
            if (!ReadFriendsAnswer(answer.body, identifiers, reason))
            {
                const GameKitError error = Unreadable(reason);
                return handler(nullptr, &error);
            }
            handler(&identifiers, nullptr);
        });
}
} // namespace Platform
