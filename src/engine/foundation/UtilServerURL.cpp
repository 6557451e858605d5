// Util: the server URL lists. Four kinds of server (game, upload, client,
// download), each a list of base URLs: the host's default, or the ";"-list
// stored for this device in the per-user store.
#include <algorithm>
#include <cctype>

#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"

namespace {

using pf::Value;

// The stored list text; "" when absent or not a text.
std::string storedList(const std::string& key) {
    const Value stored = SaveLogic::getInstance().getObject(key);
    return stored.isString() ? stored.toString() : std::string();
}

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void tell(const std::vector<pf::Fn>& listeners) {
    // The last registered first; a listener's error ends the update.
    const std::vector<pf::Fn> copy = listeners;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) it->call({});
}

// Steps 1 and 3 of the choice: the current list follows the stored one, or
// the default when nothing is stored. True when the listeners are to be told.
bool choose(Value& current, const Value& fallback, const std::string& key, std::string_view updateType) {
    const std::string stored = storedList(key);
    if (stored.empty()) {
        if (current == fallback) return false;
        current = fallback;
        return true;
    }
    if (current.isNullish() || updateType == key) {
        current = Util::getURLArr(stored);
        return true;
    }
    return false;
}

}  // namespace

void Util::addServerURLModifyListener(const pf::Fn& fun) {
    if (std::find(serverURLMovifyV_.begin(), serverURLMovifyV_.end(), fun) == serverURLMovifyV_.end())
        serverURLMovifyV_.push_back(fun);
}

void Util::addClientURLModifyListener(const pf::Fn& fun) {
    if (std::find(clientURLMovifyV_.begin(), clientURLMovifyV_.end(), fun) == clientURLMovifyV_.end())
        clientURLMovifyV_.push_back(fun);
}

void Util::clearClientURLListeners() { clientURLMovifyV_.clear(); }

void Util::updateSaveServerURL(std::string_view updateType) {
    if (choose(serverURLArr, serverURL, "serverURL", updateType)) tell(serverURLMovifyV_);
    const std::string upload = storedList("uploadURL");
    uploadURLArr = upload.empty() ? uploadURL : getURLArr(upload);
    if (choose(clientURLArr, clientURL, "clientURL", updateType)) {
        tell(clientURLMovifyV_);
        if (HttpConnect::client) HttpConnect::client->setConnects(clientURLArr);
    }
    const std::string download = storedList("downloadURL");
    downloadURLArr = download.empty() ? downloadURL : getURLArr(download);
}

Value Util::getURLArr(std::string_view str, bool /*isDownload*/) {
    std::vector<Value> urls;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = str.find(';', start);
        std::string piece(str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        const std::string lower = lowerAscii(piece);
        // A piece without a scheme is reached over TLS.
        if (!lower.starts_with("http://") && !lower.starts_with("https://")) piece = "https://" + piece;
        urls.emplace_back(std::move(piece));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return Value::array(std::move(urls));
}

std::string Util::formatDownloadURL(const std::string& urlStr) {
    if (vtype.empty() || vtype == "demo") return urlStr;
    std::string url = urlStr;
    if (!url.ends_with('/') && !url.ends_with('\\')) url += "/";
    return url + lowerAscii(vtype) + "/";
}
