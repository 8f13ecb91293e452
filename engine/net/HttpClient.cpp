/*
 * Runs HTTP requests, streams and delayed work on one network thread built around a libcurl multi
 * handle. Calls from other threads only put a transfer, a canceled id or a timer under the mutex
 * and wake the worker; the worker alone touches the easy handles and the active map until it is
 * joined. A transfer goes from Submit through Start into the active map, is fed by OnHeader and
 * OnWrite, and leaves through Complete, by way of Finish unless it was canceled. Plain completions
 * and timer work are posted to the main thread, while stream handlers run on the network thread
 * and so hold up the other transfers while they work.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <set>
#include <thread>
#include <unordered_map>

#include "engine/core/MainThread.h"

namespace engine::net {
namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string_view text) {
    // std::tolower is undefined for negative values, which bytes above 127 are where char is
    // signed, hence the cast.
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

void InitCurlOnce() {
    // libcurl's global setup must come before its other calls and run once, however many clients
    // are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
    // OnHeader stores the names in lower case, so the lookup has to lower its argument as well. A
    // missing header and an empty one both give an empty string.
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

std::string HttpResponse::Describe() const {
    // A transport error wins over the status. Otherwise a 404 with the body "gone" reads "HTTP
    // 404: gone", with at most 200 bytes of the body, and a successful answer reads as its status
    // alone.
    if (!error.empty()) return error;
    std::string text = "HTTP " + std::to_string(status);
    if (!Ok() && !body.empty()) text += ": " + body.substr(0, 200);
    return text;
}

struct HttpClient::Impl {
    struct Transfer {
        RequestId id = 0;
        HttpRequest request;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        HttpResponse response;
        Completion done;     // main thread; plain requests
        DataHandler onData;  // network thread; streams
        Completion onEnd;    // network thread; streams
        bool stream = false;
        // Set by Start and renewed by each header line and body chunk, so connecting and waiting
        // for the answer count as idle time too.
        Clock::time_point lastActivity;
        // Our own reason for ending the transfer; Finish prefers it to libcurl's message, which
        // would only speak of a failed write.
        std::string abortReason;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Impl* owner = nullptr;
    };

    struct Timer {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> work;
        // With std::greater the queue keeps the earliest timer on top. Timers due at the same
        // instant fire in the order they were added, as the lower order number comes first.
        bool operator>(const Timer& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    CURLM* multi = nullptr;
    std::thread worker;
    mutable std::mutex mutex;
    // The mutex guards this flag, toAdd, canceled, timers and timerOrder.
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> toAdd;
    std::set<RequestId> canceled;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
    std::uint64_t timerOrder = 0;
    std::atomic<RequestId> nextId{1};
    std::atomic<std::size_t> activeCount{0};
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> active;  // network thread only

    Impl() {
        InitCurlOnce();
        multi = curl_multi_init();
        worker = std::thread([this] { Run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        // Ends the worker's poll at once; without it the join could wait until the poll times out,
        // up to a second.
        curl_multi_wakeup(multi);
        worker.join();
        // The worker has been joined, so this thread may touch the map. Transfers still active or
        // queued here are dropped without their completions being called.
        for (auto& [id, t] : active) Release(*t);
        curl_multi_cleanup(multi);
    }

    void Wake() { curl_multi_wakeup(multi); }

    bool IsCanceled(RequestId id) const {
        std::lock_guard lock(mutex);
        return canceled.count(id) != 0;
    }

    RequestId Submit(std::unique_ptr<Transfer> t) {
        t->id = nextId.fetch_add(1);
        t->owner = this;
        // Once the transfer is queued the worker may run and free it, so the id is copied out
        // first.
        RequestId id = t->id;
        // Counted before queuing, so that the worker's decrement in Complete can't come first and
        // wrap the unsigned count.
        activeCount.fetch_add(1);
        {
            std::lock_guard lock(mutex);
            toAdd.push_back(std::move(t));
        }
        Wake();
        return id;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t length = size * count;
        t->lastActivity = Clock::now();
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // Only a 2xx answer reaches the stream's reader. The body of another status is gathered
        // below like a plain one, so that onEnd can describe the error.
        if (t->stream && status >= 200 && status < 300) {
            // Returning fewer bytes than were given makes libcurl end the transfer with a write
            // error, which then arrives in Finish.
            if (t->owner->IsCanceled(t->id)) return 0;
            if (!t->onData(std::string_view(data, length))) {
                t->abortReason = "the stream was ended by its reader";
                return 0;
            }
            return length;
        }
        // Catches bodies whose length was not announced. With a limit of 1000 and 900 bytes held,
        // a chunk of 100 is still taken and one of 101 ends the transfer.
        if (t->response.body.size() + length > t->request.maxBodyBytes) {
            t->response.tooLarge = true;
            return 0;
        }
        t->response.body.append(data, length);
        return length;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t length = size * count;
        t->lastActivity = Clock::now();
        std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            t->response.headers.clear();  // a new answer (redirect, 100 Continue)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->response.headers[Lower(Trim(line.substr(0, colon)))] = std::string(Trim(line.substr(colon + 1)));
        }
        return length;
    }

    void Start(std::unique_ptr<Transfer> t) {
        CURL* easy = curl_easy_init();
        t->easy = easy;
        const HttpRequest& r = t->request;
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        // The raw pointer stays valid when the unique_ptr moves into the active map, as the
        // Transfer itself doesn't move. Run gets it back from the finished handle.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        // Keeps libcurl from using signals for its timeouts, which don't work in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed for GET alone; other methods get the 3xx answer itself.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.method == "GET" ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        // libcurl sends a request again by itself only when a reused connection dies before
        // any answer; a connection of its own rules that out.
        if (!r.resendable) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        if (r.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else if (r.method != "GET") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        if (r.method != "GET" && r.method != "HEAD") {
            // The explicit size lets a body contain zero bytes. libcurl doesn't copy the data, so
            // request.body must stay unchanged until Release.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
        }
        // Naming the method HEAD isn't enough: without this libcurl would wait for the body that
        // the answer's length announces.
        if (r.method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        // An answer whose length says it is too large is refused before its body is fetched.
        if (!t->stream) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
        for (const auto& h : r.headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
        // No 100-continue round trip: our peers answer bodies directly.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
        t->lastActivity = Clock::now();
        curl_multi_add_handle(multi, easy);
        RequestId id = t->id;
        active.emplace(id, std::move(t));
    }

    void Release(Transfer& t) {
        // The handle must leave the multi before its cleanup, and the header list must outlive the
        // handle that uses it.
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headerList);
        t.easy = nullptr;
        t.headerList = nullptr;
    }

    // Collects the result while the easy handle still exists, then releases it and completes the
    // transfer. An HTTP error such as 404 still has the code CURLE_OK, so error stays empty and
    // the status tells.
    void Finish(RequestId id, CURLcode code) {
        auto it = active.find(id);
        if (it == active.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        HttpResponse& response = t->response;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
        // Brings libcurl's refusal of an announced length together with the limit in OnWrite, so
        // both give the same message.
        if (code == CURLE_FILESIZE_EXCEEDED) response.tooLarge = true;
        if (response.tooLarge)
            t->abortReason = "the response is larger than " + std::to_string(t->request.maxBodyBytes) + " bytes";
        if (code != CURLE_OK) {
            if (!t->abortReason.empty()) {
                response.error = t->abortReason;
            } else {
                response.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
            }
            long sent = 0;
            curl_easy_getinfo(t->easy, CURLINFO_REQUEST_SIZE, &sent);
            // Zero request bytes means the failure came before the request went out, as with a
            // refused connection.
            response.notSent = sent == 0;
        }
        Release(*t);
        Complete(std::move(t));
    }

    // The last step of each transfer, started or not. Erasing the id both tests for a cancel and
    // forgets it, and a canceled transfer ends without a callback. The lock is released before
    // onEnd runs, as a handler that submits or cancels takes the same mutex.
    void Complete(std::unique_ptr<Transfer> t) {
        activeCount.fetch_sub(1);
        bool wasCanceled;
        {
            std::lock_guard lock(mutex);
            wasCanceled = canceled.erase(t->id) != 0;
        }
        if (wasCanceled) return;
        if (t->stream) {
            t->onEnd(t->response);
        } else if (t->done) {
            MainThread::Post([done = std::move(t->done), response = std::move(t->response)] { done(response); });
        }
    }

    void AbortIdle() {
        auto now = Clock::now();
        // Finish erases from the active map, which would break the loop over it, so the ids are
        // gathered first. An idleTimeout of 0 turns the watch off.
        std::vector<RequestId> idle;
        for (auto& [id, t] : active) {
            auto limit = t->request.idleTimeout;
            if (limit.count() > 0 && now - t->lastActivity > limit) idle.push_back(id);
        }
        for (RequestId id : idle) {
            auto& t = active[id];
            t->abortReason = "no data for " + std::to_string(t->request.idleTimeout.count()) + " ms";
            Finish(id, CURLE_OPERATION_TIMEDOUT);
        }
    }

    bool HasIdleWatch() const {
        return std::any_of(active.begin(), active.end(),
                           [](const auto& entry) { return entry.second->request.idleTimeout.count() > 0; });
    }

    // Returns the time until the next timer (capped), after posting the due ones.
    std::chrono::milliseconds FireTimers() {
        std::chrono::milliseconds wait{1000};
        std::lock_guard lock(mutex);
        auto now = Clock::now();
        while (!timers.empty() && timers.top().due <= now) {
            MainThread::Post(timers.top().work);
            timers.pop();
        }
        if (!timers.empty()) {
            // Rounded up, so that 0.4 ms left waits 1 ms; rounded down to 0, the loop would spin
            // until the timer is due.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(timers.top().due - now);
            wait = std::min(wait, left);
        }
        return wait;
    }

    // Each pass takes the queued work under the lock, then starts, drops and drives transfers
    // without holding it, and at last sleeps in curl_multi_poll until there is traffic, a wake or
    // a deadline.
    void Run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> adding;
            std::vector<RequestId> dropping;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                adding.swap(toAdd);
                // A canceled id is either active, about to start or already finished. Active ones
                // are dropped below, starting ones keep their entry for the check before Start,
                // and the rest are erased so the set doesn't grow.
                std::set<RequestId> starting;
                for (auto& t : adding) starting.insert(t->id);
                for (auto it = canceled.begin(); it != canceled.end();) {
                    if (active.count(*it)) {
                        dropping.push_back(*it);
                    } else if (!starting.count(*it)) {
                        it = canceled.erase(it);  // it had already finished
                        continue;
                    }
                    ++it;
                }
            }
            for (auto& t : adding) {
                if (IsCanceled(t->id)) {
                    // Never started, so there is no easy handle to release.
                    Complete(std::move(t));
                } else {
                    Start(std::move(t));
                }
            }
            for (RequestId id : dropping) {
                auto it = active.find(id);
                std::unique_ptr<Transfer> t = std::move(it->second);
                active.erase(it);
                Release(*t);
                Complete(std::move(t));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                // The message is no longer valid once Finish removes the handle, so its result is
                // passed by value.
                Finish(t->id, message->data.result);
            }
            AbortIdle();
            auto wait = FireTimers();
            // Idle limits are checked only once per pass, so a silent connection needs the loop to
            // wake at least every 100 ms or so.
            if (HasIdleWatch()) wait = std::min(wait, std::chrono::milliseconds(100));
            // A wake that comes before this call makes it return at once, so work queued since the
            // lock was released isn't left waiting.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
    }
};

HttpClient& HttpClient::Default() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
HttpClient::~HttpClient() = default;

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion done) {
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    return impl_->Submit(std::move(t));
}

HttpClient::RequestId HttpClient::Get(std::string url, Completion done) {
    HttpRequest request;
    request.url = std::move(url);
    return Send(std::move(request), std::move(done));
}

// Hands over an empty string for a successful answer, else its description.
HttpClient::RequestId HttpClient::Probe(std::string url, std::function<void(const std::string&)> done) {
    return Get(std::move(url), [done = std::move(done)](const HttpResponse& response) {
        done(response.Ok() ? std::string() : response.Describe());
    });
}

Task<std::string> HttpClient::GetText(std::string url) {
    TaskSource<std::string> source;
    // The completion runs from the main thread's queue, so the task is settled there.
    Get(std::move(url), [source](const HttpResponse& response) {
        if (response.Ok()) {
            source.SetResult(response.body);
        } else {
            source.SetError(response.Describe());
        }
    });
    return source.GetTask();
}

HttpClient::RequestId HttpClient::Stream(HttpRequest request, DataHandler onData, Completion onEnd) {
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->stream = true;
    t->onData = std::move(onData);
    t->onEnd = std::move(onEnd);
    return impl_->Submit(std::move(t));
}

void HttpClient::Cancel(RequestId id) {
    {
        std::lock_guard lock(impl_->mutex);
        // Only marks the id; the worker drops the transfer on its next pass. A plain completion
        // that was already posted to the main thread still runs.
        impl_->canceled.insert(id);
    }
    impl_->Wake();
}

void HttpClient::After(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->timers.push(Impl::Timer{Clock::now() + delay, impl_->timerOrder++, std::move(work)});
    }
    impl_->Wake();
}

// Counts from Submit to Complete, so requests still waiting to start are included.
std::size_t HttpClient::ActiveCount() const { return impl_->activeCount.load(); }

}  // namespace engine::net
