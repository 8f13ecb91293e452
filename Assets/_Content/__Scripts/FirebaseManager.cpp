/*
 * Brings the game online in a fixed chain and then keeps two clip categories mirrored in memory.
 * Start checks the client's dependencies, registers the vote transactions and begins the anonymous
 * sign-in; a valid user starts the configuration steps, and their event makes Load create the
 * categories, which subscribe as they are built. From then on child events fill the mirrors, and
 * the getters answer from memory. Verdicts travel the other way, as durable transactions on the
 * vote record, and the new tally comes back through a child event. A database error marks a mirror
 * as cancelled, and it stays so until ListenAgain is called.
 */
#include "Assets/_Content/__Scripts/FirebaseManager.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PushNotificationManager.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/json/JsonUtility.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/JsonPath.h"
#include "engine/scene/GameObject.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(FirebaseManager);

namespace {

using engine::Log;
using engine::realtime::ChildChangedEventArgs;
using engine::realtime::MutableData;
using engine::realtime::TransactionResult;

// Used both as child names in a vote record and as the argument kept with a durable transaction.
// If the text changed, a transaction still pending under the old one would fail IsTally and be
// aborted.
constexpr const char* kLaughers = "laughers";
constexpr const char* kNotLaughers = "notLaughers";

// The category key replaces {0}, so 1709378831993 gives a path ending in
// en-US/1709378831993/videos.
std::string CataloguePath(const std::string& category) {
    return engine::Format("flamelink/environments/production/content/database/en-US/{0}/videos", category);
}

std::string VotesPath(const std::string& category) { return engine::Format("votes/{0}", category); }

// Dereferences databaseError without a check, so callers must have seen that it is set.
void LogError(const char* text, const std::string& category, const ChildChangedEventArgs& args) {
    Log::Error(text + category + " failed with error " + args.databaseError->message);
}

void LogInfo(const char* text, const std::string& category, const ChildChangedEventArgs& args) {
    Log::Info(text + category + " -> " + args.snapshot.Key() + " | " + args.snapshot.GetRawJsonValue());
}

// Turns the record of a child event into a Record. On failure it logs the reason, returns false
// and leaves out untouched, so callers can drop the event and keep what the mirror holds.
template <class Record>
bool Parse(const ChildChangedEventArgs& args, const std::string& category, Record& out) {
    // A streamed child comes parsed already.
    const engine::Json* value = args.snapshot.Value();
    auto read = value ? engine::JsonConvert::FromValue<Record>(*value)
                      : engine::JsonUtility::FromJson<Record>(args.snapshot.GetRawJsonValue());
    if (!read.value) {
        // A missing value with no error text means that the record was read but held nothing,
        // which gets its own wording in the log.
        Log::Error("FirebaseManager -> Ignoring the record " + args.snapshot.Key() + " of category " + category + ": " +
                   (read.error.empty() ? std::string("it is empty") : read.error));
        return false;
    }
    out = std::move(*read.value);
    return true;
}

void LogDuplicate(const char* text, const std::string& category, const std::string& key) {
    Log::Error(text + category + " failed: an item with the same key has already been added. Key: " + key);
}

// The tally child read as the mirror reads a tally: a number with an integral value is that
// integer (5 and 5.0 alike), and so is text that holds one. A missing child, or one that holds
// no 32-bit integer, counts as 0, so that a verdict on a damaged record still lands.
std::int64_t ReadTally(const MutableData& data, const std::string& tally) {
    // Strings give up their content and everything else is dumped, so 5 and "5" both become the
    // text 5 and go through the same parse. That parse is told not to throw: text such as abc
    // yields a discarded value, which is not a number and so counts as 0.
    nlohmann::json child = data.Child("/" + tally).Value();
    std::string text = child.is_string() ? child.get<std::string>() : child.dump();
    engine::Json value = engine::Json::parse(text, nullptr, false);
    std::int32_t number = 0;
    engine::JsonReadError ignored;
    return value.is_number() && engine::JsonCodec<std::int32_t>::Read(value, number, ignored) ? number : 0;
}

bool IsTally(const std::string& tally) { return tally == kLaughers || tally == kNotLaughers; }

// Held in 64 bits so that adding one to 2147483647 gives 2147483648, which can be compared with
// the limit instead of overflowing.
constexpr std::int64_t kTallyMax = std::numeric_limits<std::int32_t>::max();

// A tally at the 32-bit maximum takes no more: the write is given up rather than made unchanged.
TransactionResult IncrementTally(MutableData& data, const std::string& tally) {
    // The argument comes back from a stored transaction, so it is checked before it is used as a
    // child path. Any other text would create a stray child in the record.
    if (!IsTally(tally)) return TransactionResult::Abort();
    std::int64_t count = ReadTally(data, tally) + 1;
    if (count > kTallyMax) return TransactionResult::Abort();
    data.Child("/" + tally).SetValue(count);
    // The backend keeps only whole records of two integers; a damaged other tally is mended.
    const std::string other = tally == kLaughers ? kNotLaughers : kLaughers;
    // For example, laughers "4" and notLaughers 5.0 with a verdict for laughers become 5 and 5:
    // the first is read as 4 and raised, the second is not stored as an integer and is rewritten
    // as one.
    if (!data.Child("/" + other).Value().is_number_integer()) data.Child("/" + other).SetValue(ReadTally(data, other));
    return TransactionResult::Success(data);
}

// Writes the new record only where there is none yet: a record the mirror has not seen yet
// keeps its tallies and gets the verdict added.
TransactionResult CreateTally(MutableData& data, const std::string& tally) {
    // Checked here as well, because the choice below treats anything other than laughers as
    // notLaughers.
    if (!IsTally(tally)) return TransactionResult::Abort();
    if (!data.Value().is_null()) return IncrementTally(data, tally);
    FirebaseManager::Vote vote;
    (tally == kLaughers ? vote.laughers : vote.notLaughers) = 1;
    // A Vote starts with both tallies at 0 and one was just set to 1, so the first write is
    // already a whole record with both fields.
    data.SetValue(nlohmann::json::parse(vote.ToJson()));
    return TransactionResult::Success(data);
}

// Takes off the handlers of an ended subscription and drops what they were told, before a new
// subscription is sent every record again.
template <class Records>
void Forget(const engine::realtime::DatabaseReference& reference, std::vector<std::uint64_t>& subscriptions,
            Records& records) {
    // The handlers come off before the records are cleared. If the old ones stayed, each event
    // would be handled twice after the new subscription, and every added clip would be reported as
    // a duplicate.
    for (auto id : subscriptions) reference.Unsubscribe(id);
    subscriptions.clear();
    records.Clear();
}

// The invariant culture's general date-time form, in UTC: 12/22/2026 21:10:28.
std::string DateTimeText(std::chrono::system_clock::time_point time) {
    // The calendar struct counts months from 0 and years from 1900, hence the two corrections
    // below: month 11 and year 126 print as 12 and 2026. gmtime_r fills the caller's struct, so no
    // static buffer is shared with other threads.
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return engine::Format("{0,2:00}/{1,2:00}/{2,4:0000} {3,2:00}:{4,2:00}:{5,2:00}", utc.tm_mon + 1, utc.tm_mday,
                          utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace

std::string FirebaseManager::Vote::ToJson() const { return engine::JsonUtility::ToJson(*this); }

// The parameter shadows the member and has been moved from by the time the body runs, so the path
// must be built from this->category. The subscription comes last, when the reference it needs is
// set.
FirebaseManager::ReferenceVideos::ReferenceVideos(std::string category) : category(std::move(category)) {
    reference = engine::realtime::Database::DefaultInstance().GetReference(CataloguePath(this->category));
    Subscribe();
}

// The three handlers capture this, so the object must keep its address while they are attached.
// Copying is deleted, and the manager holds each category through a unique_ptr, so growth of the
// dictionary does not move it.
void FirebaseManager::ReferenceVideos::Subscribe() {
    subscriptions = {
        reference.SubscribeChildAdded([this](const ChildChangedEventArgs& e) { HandleVideoChildAdded(e); }),
        reference.SubscribeChildChanged([this](const ChildChangedEventArgs& e) { HandleVideoChildChanged(e); }),
        reference.SubscribeChildRemoved([this](const ChildChangedEventArgs& e) { HandleVideoChildRemoved(e); })};
}

// The game keeps its mirrors for the whole run; a manager torn down early (tests) must not
// leave handlers behind that point at it.
FirebaseManager::ReferenceVideos::~ReferenceVideos() {
    for (auto id : subscriptions) reference.Unsubscribe(id);
}

// Returns a copy, so the result stays valid when a later event changes or removes the entry. An
// unknown key gives a Video with empty strings.
FirebaseManager::Video FirebaseManager::ReferenceVideos::GetVideo(const std::string& video) const {
    const Video* found = videos.Find(video);
    return found ? *found : Video{};
}

// Copies the keys out, so a caller can walk the list while events go on changing the mirror.
std::vector<std::string> FirebaseManager::ReferenceVideos::GetVideos() const {
    std::vector<std::string> keys;
    keys.reserve(videos.Count());
    for (const auto& [key, video] : videos) keys.push_back(key);
    return keys;
}

// One clip is enough: this tells that the catalogue has begun to arrive, not that it is complete.
bool FirebaseManager::ReferenceVideos::IsReady() const { return videos.Count() > 0; }

// A record removed while the location was closed must not stay, so the mirror starts empty.
void FirebaseManager::ReferenceVideos::ListenAgainIfCancelled() {
    // The flag is cleared before the new subscription is made, so a cancellation reported for that
    // one sets it again and is not lost. Several handlers may have reported the same cancellation,
    // and they still lead to one new subscription.
    if (!std::exchange(cancelled, false)) return;
    Forget(reference, subscriptions, videos);
    Subscribe();
}

// The common front of the three video handlers. It returns true once the record is parsed and has
// a uniqueKey, so the handlers can use that key without checks of their own.
bool FirebaseManager::ReferenceVideos::Read(const ChildChangedEventArgs& args, const char* info, const char* error,
                                            Video& record) {
    if (args.databaseError) {
        LogError(error, category, args);
        // The error is just noted here. Listening again is left to ListenAgainIfCancelled, so a
        // location that stays closed is not asked for in a loop.
        cancelled = true;
        return false;
    }
    LogInfo(info, category, args);
    if (!Parse(args, category, record)) return false;
    // The mirror is keyed by this field, not by the node name. Without the check, all records
    // lacking it would share the empty key and replace each other.
    if (record.uniqueKey.empty()) {
        Log::Error("FirebaseManager -> Ignoring the record " + args.snapshot.Key() + " of category " + category +
                   ": it has no uniqueKey");
        return false;
    }
    return true;
}

void FirebaseManager::ReferenceVideos::HandleVideoChildAdded(const ChildChangedEventArgs& args) {
    Video record;
    if (!Read(args, "Adding Video for category ", "Adding Video for category: ", record)) return;
    // The first record under a uniqueKey wins. A second node with the same key is logged and
    // dropped, and the clip's stats are not registered again.
    if (!videos.TryAdd(record.uniqueKey, record)) {
        LogDuplicate("Adding Video for category: ", category, record.uniqueKey);
        return;
    }
    // Gives the clip an entry in the stored stats. The controller may be absent, and the clip is
    // then still in the mirror.
    if (GameController* controller = GameController::Instance()) controller->RefreshStats(category, record.uniqueKey);
}

// Indexing inserts when the key is absent, so a change to a record that was refused when added,
// for example for lack of a uniqueKey, brings the clip in once it is complete.
void FirebaseManager::ReferenceVideos::HandleVideoChildChanged(const ChildChangedEventArgs& args) {
    Video record;
    if (!Read(args, "Updating Video for category ", "Updating Video for category: ", record)) return;
    videos[record.uniqueKey] = record;
}

// The entry is found by the uniqueKey inside the removed record, so the record has to be readable
// for the removal to take effect.
void FirebaseManager::ReferenceVideos::HandleVideoChildRemoved(const ChildChangedEventArgs& args) {
    Video record;
    if (!Read(args, "Removing Video for category ", "Removing Video for category: ", record)) return;
    videos.Remove(record.uniqueKey);
}

FirebaseManager::ReferenceVotes::ReferenceVotes(std::string category) : category(std::move(category)) {
    reference = engine::realtime::Database::DefaultInstance().GetReference(VotesPath(this->category));
    Subscribe();
}

void FirebaseManager::ReferenceVotes::Subscribe() {
    subscriptions = {
        reference.SubscribeChildAdded([this](const ChildChangedEventArgs& e) { HandleVotesChildAdded(e); }),
        reference.SubscribeChildChanged([this](const ChildChangedEventArgs& e) { HandleVotesChildChanged(e); }),
        reference.SubscribeChildRemoved([this](const ChildChangedEventArgs& e) { HandleVotesChildRemoved(e); })};
}

// The game keeps its mirrors for the whole run; a manager torn down early (tests) must not
// leave handlers behind that point at it.
FirebaseManager::ReferenceVotes::~ReferenceVotes() {
    for (auto id : subscriptions) reference.Unsubscribe(id);
}

// A clip without a vote record yet reads as 0 and 0, so callers need not tell a missing record
// from an unused one.
FirebaseManager::Vote FirebaseManager::ReferenceVotes::GetVote(const std::string& video) const {
    const Vote* found = votes.Find(video);
    return found ? *found : Vote{};
}

void FirebaseManager::ReferenceVotes::ListenAgainIfCancelled() {
    if (!std::exchange(cancelled, false)) return;
    // The mirror is emptied, but the unsharable set is kept, so a clip already reported there is
    // not logged again after listening resumes.
    Forget(reference, subscriptions, votes);
    Subscribe();
}

void FirebaseManager::ReferenceVotes::AddLaugher(const std::string& video) { AddVerdict(video, kLaughers); }
void FirebaseManager::ReferenceVotes::AddNotLaugher(const std::string& video) { AddVerdict(video, kNotLaughers); }

// Both paths are stored transactions: a verdict that cannot be written now (no network,
// contention, server down) is kept and committed later, once.
void FirebaseManager::ReferenceVotes::AddVerdict(const std::string& video, const char* tally) {
    // Decides whether the verdict can be written and by which transaction. The mirror itself is
    // not changed here; its tally moves when the database reports the new value to the child
    // handlers.
    const Vote* vote = votes.Find(video);
    // The reasons are tried in order, and the tally is looked at only when a mirrored vote exists.
    // The tally name is compared as a string because comparing the two pointers would not compare
    // the text. At 2147483647 the transaction would abort anyway, so none is queued.
    const char* unshared = !engine::realtime::JsonPath::IsValidKey(video) ? "its key is not a valid database key"
                           : vote && (tally == std::string(kLaughers) ? vote->laughers : vote->notLaughers) >= kTallyMax
                               ? "its tally is at the 32-bit maximum"
                               : nullptr;
    if (unshared) {
        // The player did give the verdict: it stays counted here, and is said once per clip.
        if (unsharable.insert(video).second)
            Log::Error("FirebaseManager -> The verdict on " + video + " of category " + category +
                       " is counted but cannot be shared: " + unshared);
        return;
    }
    // The mirror may lag behind the server, so this picks the likelier transaction and need not be
    // right. CreateTally hands over to IncrementTally when it finds a record, and IncrementTally
    // reads a missing tally as 0.
    bool mirrored = vote != nullptr;
    engine::realtime::DatabaseReference child = reference.Child(video);
    // The transaction is passed by name, not as a function, so that it can be stored and run
    // later. The name must therefore have been registered with RegisterVoteTransactions.
    child.RunDurableTransaction(mirrored ? IncrementTallyTransaction : CreateTallyTransaction, tally);
}

void FirebaseManager::ReferenceVotes::Cancelled(const char* error, const ChildChangedEventArgs& args) {
    LogError(error, category, args);
    cancelled = true;
}

// A vote record does not name its clip, so the node name serves as the key, the same one
// AddVerdict passes to reference.Child.
void FirebaseManager::ReferenceVotes::HandleVotesChildAdded(const ChildChangedEventArgs& args) {
    if (args.databaseError) return Cancelled("Adding Vote for category: ", args);
    LogInfo("Adding Vote for category ", category, args);
    Vote vote;
    if (!Parse(args, category, vote)) return;
    if (!votes.TryAdd(args.snapshot.Key(), vote)) LogDuplicate("Adding Vote for category: ", category, args.snapshot.Key());
}

void FirebaseManager::ReferenceVotes::HandleVotesChildChanged(const ChildChangedEventArgs& args) {
    if (args.databaseError) return Cancelled("Updating Vote for category: ", args);
    LogInfo("Updating Vote for category ", category, args);
    Vote vote;
    if (Parse(args, category, vote)) votes[args.snapshot.Key()] = vote;
}

// The record is not parsed, since the node name is all that is needed. An unreadable record can
// therefore still be removed.
void FirebaseManager::ReferenceVotes::HandleVotesChildRemoved(const ChildChangedEventArgs& args) {
    if (args.databaseError) return Cancelled("Removing Vote for category: ", args);
    LogInfo("Removing Vote for category ", category, args);
    votes.Remove(args.snapshot.Key());
}

// Building a category opens six subscriptions, three for each mirror, so one should not be built
// just to be thrown away.
FirebaseManager::VideoCategory::VideoCategory(const std::string& category)
    : referenceVideos(category), referenceVotes(category) {}

FirebaseManager::FirebaseManager() {
    // These values are in force until a fetch has been activated. The types matter: the category
    // keys are texts although they consist of digits, and the sequences are comma-separated texts,
    // while the period and the queue size are read as integers.
    defaults = {{"category_specials", std::string("1718827733215")},
                {"category_videos", std::string("1709378831993")},
                {"loading_period", std::int64_t{30}},
                {"sequence_ad", std::string("7,2,3,5,3")},
                {"sequence_rate", std::string("13,17,19,23,29")},
                {"cache_queue_size", std::int64_t{3}}};
}

// Makes just the two overrides settable by name. The keys from the configuration stay out, as Load
// overwrites them.
void FirebaseManager::Reflect(engine::TypeBuilder<FirebaseManager>& type) {
    type.Field("forceCategorySpecials", &FirebaseManager::forceCategorySpecials)
        .Field("forceCategoryVideos", &FirebaseManager::forceCategoryVideos);
}

void FirebaseManager::RegisterVoteTransactions(engine::realtime::Database& database) {
    database.RegisterTransactionHandler(IncrementTallyTransaction, IncrementTally);
    database.RegisterTransactionHandler(CreateTallyTransaction, CreateTally);
}

// A non-empty override wins over the configured key. The result refers to a member, so a kept
// reference sees the new text after Load runs again.
const std::string& FirebaseManager::CategorySpecials() const {
    return forceCategorySpecials.empty() ? categorySpecials : forceCategorySpecials;
}

const std::string& FirebaseManager::CategoryVideos() const {
    return forceCategoryVideos.empty() ? categoryVideos : forceCategoryVideos;
}

// Ready means signed in, configuration loaded and at least one clip mirrored in both categories.
// If the two keys are equal, the same category is simply checked twice.
bool FirebaseManager::IsReady() const {
    if (!IsAuthenticated() || !configsFetched) return false;
    for (const std::string* key : {&CategorySpecials(), &CategoryVideos()}) {
        // Find yields a pointer to the unique_ptr that owns the category, hence the double
        // dereference below. A null means that Load has not created this key.
        const auto* category = videoCategories.Find(*key);
        if (!category || !(*category)->IsReady()) return false;
    }
    return true;
}

// A verdict for a category that was never loaded is dropped without a message. The getters below
// answer such a category with empty or zero values.
void FirebaseManager::AddLaugher(const std::string& category, const std::string& key) {
    if (auto* found = videoCategories.Find(category)) (*found)->AddLaugher(key);
}

void FirebaseManager::AddNotLaugher(const std::string& category, const std::string& key) {
    if (auto* found = videoCategories.Find(category)) (*found)->AddNotLaugher(key);
}

FirebaseManager::Vote FirebaseManager::GetVote(const std::string& category, const std::string& video) const {
    const auto* found = videoCategories.Find(category);
    return found ? (*found)->GetVote(video) : Vote{};
}

FirebaseManager::Video FirebaseManager::GetVideo(const std::string& category, const std::string& video) const {
    const auto* found = videoCategories.Find(category);
    return found ? (*found)->GetVideo(video) : Video{};
}

void FirebaseManager::ListenAgain() {
    for (auto& [key, category] : videoCategories) category->ListenAgainIfCancelled();
}

std::vector<std::string> FirebaseManager::GetVideos(const std::string& category) const {
    const auto* found = videoCategories.Find(category);
    return found ? (*found)->GetVideos() : std::vector<std::string>{};
}

// The first manager to wake becomes the instance. A later one, for example from a scene loaded
// again, destroys its own object and leaves the instance alone.
void FirebaseManager::Awake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine::Destroy(&gameObject());
    }
    engine::DontDestroyOnLoad(&gameObject());
}

void FirebaseManager::Start() { CheckDependency(); }

void FirebaseManager::CheckDependency() {
    // The completion may arrive after the manager is gone, so it holds a Ref and checks it instead
    // of capturing this.
    engine::Ref<FirebaseManager> self(this);
    engine::realtime::App::DefaultInstance().CheckAndFixDependenciesAsync().ContinueWith(
        [self](const engine::net::Task<engine::realtime::DependencyStatus>& task) {
            FirebaseManager* manager = self.get();
            if (!manager) return;
            auto status = task.Result();
            if (status != engine::realtime::DependencyStatus::Available) {
                Log::Error(engine::Format("Could not resolve all Firebase dependencies: {0}",
                                          engine::realtime::ToString(status)));
                // Ends the chain: without the dependencies there is no sign-in and no
                // configuration, IsReady stays false, and the game's loading wait runs out into
                // its error panel.
                return;
            }
            Log::Info("Firebase is Ready!");
            if (PushNotificationManager* push = PushNotificationManager::Instance()) {
                push->SubscribeToEvents();
                manager->pushSubscribed = true;
            }
            RegisterVoteTransactions(engine::realtime::Database::DefaultInstance());
            // Must come before the sign-in starts. The configuration steps that follow it raise
            // this event, and Load is what creates the categories.
            OnConfigCompleted.Subscribe(manager, &FirebaseManager::Load);
            manager->StartCoroutine(manager->Authenticating());
        });
}

// The sign-in state lives in the manager, not in the routine's frame: the completion may
// outlive a routine that ends with its component.
engine::Routine FirebaseManager::Authenticating() {
    auto& auth = engine::realtime::Auth::DefaultInstance();
    signIn = std::make_shared<SignInState>();
    // The loop never gives up, but a refusing server is asked again only after a pause.
    float pause = 0.5f;
    for (;;) {
        // Both flags are reset for each attempt. A failure left over from the last one would end
        // the wait below before the new attempt had answered.
        signIn->success.store(false, std::memory_order_relaxed);
        signIn->failure.store(false, std::memory_order_relaxed);
        auth.SignInAnonymouslyAsync().ContinueWith(
            [self = engine::Ref<FirebaseManager>(this),
             state = signIn](const engine::net::Task<std::shared_ptr<engine::realtime::User>>& task) {
                if (task.IsCompletedSuccessfully()) {
                    // The user is stored before the flag is set with release order. The acquire
                    // load in the wait pairs with it, so a routine that sees success also sees
                    // currentUser.
                    if (FirebaseManager* manager = self.get()) manager->currentUser = task.Result();
                    state->success.store(true, std::memory_order_release);
                } else if (task.IsFaulted()) {
                    Log::Error("SignInAnonymouslyAsync encountered an error: " + task.Error());
                    state->failure.store(true, std::memory_order_release);
                } else {
                    Log::Error("SignInAnonymouslyAsync was canceled.");
                    state->failure.store(true, std::memory_order_release);
                }
            });
        co_await engine::WaitUntil([this] { return signIn->success.load(std::memory_order_acquire) ||
                                                   signIn->failure.load(std::memory_order_acquire); });
        // The user decides, not the success flag: a sign-in that completes without a valid user is
        // tried again like a failed one.
        if (currentUser && currentUser->IsValid()) {
            Log::Info(engine::Format("User signed in successfully: {0} ({1})", currentUser->DisplayName(),
                                     currentUser->UserId()));
            StartCoroutine(FetchingConfigs());
            co_return;
        }
        co_await engine::WaitForSecondsRealtime(pause);
        // The pauses run 0.5, 1, 2, 4 and 8 seconds, then stay at 15, since doubling 8 would give
        // 16.
        pause = std::min(pause * 2, 15.0f);
    }
}

// Each step's task is kept in the manager and the routine waits on it through `this` alone:
// GCC 12 mishandles coroutine temporaries that own non-trivial state across a suspension.
engine::Routine FirebaseManager::FetchingConfigs() {
    auto& config = engine::realtime::RemoteConfig::DefaultInstance();
    Log::Info("FirebaseManager -> SetDefaultsAsync...");
    // Track wraps the task in configStep, which keeps a copy of it alive and lets the wait ask for
    // its status whatever its result type. Each step replaces the closure of the one before.
    Track(config.SetDefaultsAsync(defaults));
    co_await engine::WaitUntil([this] { return configStep() != engine::net::TaskStatus::Running; });
    if (configStep() != engine::net::TaskStatus::Completed) co_return;
    // Lets the game load its categories from the defaults now. If the fetch or the activation then
    // fails, the routine ends and these values remain in force.
    OnConfigCompleted.Raise();

    Log::Info("FirebaseManager -> FetchAsync...");
    Track(config.FetchAsync(std::chrono::seconds(0)));
    co_await engine::WaitUntil([this] { return configStep() != engine::net::TaskStatus::Running; });
    if (configStep() != engine::net::TaskStatus::Completed) co_return;

    Log::Info("FirebaseManager -> ActivateAsync...");
    Track(config.ActivateAsync());
    co_await engine::WaitUntil([this] { return configStep() != engine::net::TaskStatus::Running; });
    if (configStep() != engine::net::TaskStatus::Completed) co_return;

    Log::Info(engine::Format("FirebaseManager -> Remote data loaded and ready for use. Last fetch time {0}.",
                             DateTimeText(config.LastFetchTime())));
    OnConfigCompleted.Raise();
}

// Runs at each raise of the event, so normally twice. Categories are added and never dropped: if
// the fetched keys differ from the defaults, the earlier mirrors stay subscribed beside the new
// ones.
void FirebaseManager::Load() {
    auto& config = engine::realtime::RemoteConfig::DefaultInstance();
    categorySpecials = config.GetValue("category_specials").StringValue();
    categoryVideos = config.GetValue("category_videos").StringValue();
    Log::Info(engine::Format("FirebaseManager -> Configs: categorySpecials: {0} | categoryVideos: {1}", categorySpecials,
                             categoryVideos));
    for (const std::string& key : {CategorySpecials(), CategoryVideos()}) {
        // The check comes before make_unique because building a category already subscribes it. It
        // also covers two equal keys, where the second pass finds the first one's entry.
        if (!videoCategories.ContainsKey(key)) videoCategories.TryAdd(key, std::make_unique<VideoCategory>(key));
    }
    // Set last, so that IsReady does not look for the categories before they exist.
    configsFetched = true;
}

void FirebaseManager::OnDestroy() {
    // Only the manager that attached the push handlers takes them off again: a duplicate that
    // destroys itself at start must not leave the live one deaf.
    if (pushSubscribed) {
        if (PushNotificationManager* push = PushNotificationManager::Instance()) push->UnsubscribeToEvents();
        pushSubscribed = false;
    }
    // The event is static and outlives the manager, so the handler has to be taken off here or a
    // later raise would call into a destroyed object.
    OnConfigCompleted.Unsubscribe(this, &FirebaseManager::Load);
}

}  // namespace com::Brackenlow::Snortlock
