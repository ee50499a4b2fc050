/*
 * Sends form POSTs through one libcurl multi handle and hands each answer to its callback. post()
 * only registers a request; frame() moves the transfers on in the Input phase, collects the
 * finished ones and calls deliver(). Requests to the embedded URL skip libcurl and wait in
 * embedded_ for the next Input phase.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "net/NetSettings.h"

namespace outpost::net {

// libcurl keeps pointers to body, fields and error during the transfer, so a Request must not
// move; the map therefore holds it by pointer.
struct HttpClient::Request {
  CURL* easy = nullptr;
  std::string body, fields;
  char error[CURL_ERROR_SIZE] = {0};
  Done done;
};

namespace {
// Called once for each piece of the body. Returning less than was offered would make libcurl abort
// the transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}
}  // namespace

HttpClient::HttpClient(World& w, std::shared_ptr<std::string> embeddedAnswer)
    : world_(w), embeddedAnswer_(std::move(embeddedAnswer)) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

// Each easy handle leaves the multi handle before either is cleaned up. Callbacks still waiting
// are dropped without being called.
HttpClient::~HttpClient() {
  for (auto& [easy, r] : requests_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
    curl_easy_cleanup(r->easy);
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::post(const std::string& url, const std::vector<std::pair<std::string, std::string>>& form, Done done) {
  if (url == kEmbedded) {
    embedded_.push_back(std::move(done));
    return;
  }
  auto r = std::make_unique<Request>();
  r->easy = curl_easy_init();
  r->done = std::move(done);
  for (auto& [k, v] : form) {
    // Escaping keeps separators inside a value apart from those of the form: the pair "a b" and
    // "1&2" becomes a%20b=1%262.
    char* ek = curl_easy_escape(r->easy, k.c_str(), static_cast<int>(k.size()));
    char* ev = curl_easy_escape(r->easy, v.c_str(), static_cast<int>(v.size()));
    if (!r->fields.empty()) r->fields += '&';
    r->fields += std::string(ek) + "=" + ev;
    curl_free(ek);
    curl_free(ev);
  }
  CURL* e = r->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // libcurl does not copy this string, which is why it lives in the Request. Setting it also makes
  // the request a POST.
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->fields.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r->body);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!caFile_.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile_.c_str());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  requests_[e] = std::move(r);
}

void HttpClient::deliver(const Done& done, const HttpResult& r) {
  // A waiting behaviour's fault is logged like a hook's, never let out of the frame.
  try {
    done(r);
  } catch (const std::exception& e) {
    world_.log().error(std::string("HTTP answer handler: ") + e.what());
  }
}

void HttpClient::frame(FramePhase phase, float) {
  if (phase != FramePhase::Input) return;
  // Answers of the embedded endpoint come a frame later, as a network's would.
  std::vector<Done> local = std::move(embedded_);
  // Emptied before the callbacks run, so a post() made from one of them is answered in the next
  // Input phase and not in this loop.
  embedded_.clear();
  for (auto& d : local) deliver(d, HttpResult{true, *embeddedAnswer_, ""});
  if (requests_.empty()) return;
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = requests_.find(m->easy_handle);
    if (it == requests_.end()) continue;
    // Taken out of the map first, so pending() no longer counts this request when its callback
    // runs.
    std::unique_ptr<Request> r = std::move(it->second);
    requests_.erase(it);
    HttpResult result;
    long status = 0;
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
    // m must be read before the handle is removed below, since removal invalidates it. The error
    // buffer can be empty, hence the general text as fallback.
    if (m->data.result != CURLE_OK) {
      result.error = r->error[0] ? r->error : curl_easy_strerror(m->data.result);
    } else if (status >= 400) {
      result.error = "HTTP " + std::to_string(status);
    } else {
      result.ok = true;
      result.body = std::move(r->body);
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
    curl_easy_cleanup(r->easy);
    deliver(r->done, result);
  }
}

}  // namespace outpost::net
