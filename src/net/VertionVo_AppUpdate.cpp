// VertionVo_App: downloading one resource by type, and typed-text tables.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "core/Config.h"
#include "core/MyLoaderBitmap.h"
#include "net/AppStorage.h"
#include "net/NetSettings.h"
#include "net/NetTrace.h"
#include "net/Net_UpdataSource.h"
#include "net/VertionVo.h"
#include "net/VertionVo_App.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

using Bytes = VertionVo_App::Bytes;
using Got = std::function<void(std::optional<pf::Value>)>;
// A signed download and its signature.
using GotSigned = std::function<void(std::optional<pf::Value>, Bytes signature)>;

void download(const std::string& kind, const std::string& url, Got done, double perStart = 0, double perEnd = 1) {
    if (VertionVo::UpdateClass) return VertionVo::UpdateClass(kind, url, std::move(done), perStart, perEnd);
    Net_UpdataSource::start(
        kind, url,
        [kind, done](std::optional<Net_UpdataSource::Data> data) {
            if (!data) return done(std::nullopt);
            if (kind == Net_UpdataSource::kText) return done(pf::Value(std::string(data->bytes.begin(), data->bytes.end())));
            if (kind == Net_UpdataSource::kPicture) {
                if (!data->picture) return done(std::nullopt);
                return done(pf::Value(std::make_shared<MyLoaderBitmap>(data->picture)));
            }
            done(pf::Value(std::make_shared<pf::ByteArray>(std::move(data->bytes))));
        },
        perStart, perEnd);
}

// The bytes a downloaded value carries: a text's UTF-8, a byte array's bytes.
std::optional<Bytes> bytesOf(const pf::Value& value) {
    if (value.isString()) {
        const std::string_view text = *value.asText();
        return Bytes(text.begin(), text.end());
    }
    if (value.isByteArray()) return value.asByteArray()->bytes();
    return std::nullopt;
}

// Code the app runs: the download, then "NAME.sig" beside it; only a value
// whose signature verifies with the build's module key goes on.
void downloadSigned(const std::string& kind, const std::string& val, const std::string& suffix, GotSigned done) {
    download(kind, val + suffix, [val, suffix, done](std::optional<pf::Value> got) {
        std::optional<Bytes> bytes = got ? bytesOf(*got) : std::nullopt;
        if (!bytes) return done(std::nullopt, {});
        download(Net_UpdataSource::kBytes, val + ".sig" + suffix,
                 [got = *got, bytes = std::move(*bytes), done](std::optional<pf::Value> sig) {
                     std::optional<Bytes> signature = sig ? bytesOf(*sig) : std::nullopt;
                     const auto& key = NetSettings::updateKey();
                     if (!signature || !key || !key->verify(bytes, *signature)) {
                         Config::Log("签名无效");
                         return done(std::nullopt, {});
                     }
                     done(got, std::move(*signature));
                 });
    });
}

// A failed write: full storage has its own text.
pf::Value writeFailure() { return errno == ENOSPC ? pf::Value("空间不足无法更新！") : pf::Value(false); }

}  // namespace

void VertionVo_App::upData(const std::string& Type, const std::string& sourceID, double ver, const pf::Value& Val,
                           Report f, const pf::Value& group) {
    Config::Log("更新：", Type, sourceID);
    const std::string id = sourceID;
    const std::string val = Val.isString() ? Val.toString() : std::string();
    const std::string suffix = "?V" + AppStorage::versionText(ver);
    std::weak_ptr<bool> alive = alive_;
    auto report = [f](const pf::Value& result) {
        if (f) f(result);
    };
    // Runs `step` on this store when it still exists; else the update failed.
    auto guarded = [alive, report, this](std::function<pf::Value()> step) {
        if (alive.expired()) return report(pf::Value(false));
        report(step());
    };
    auto record = [this, id, ver, group](bool written) {
        if (!written) return writeFailure();
        changeVersion(id, ver, group);
        return pf::Value(true);
    };

    if (Type == "数据") {
        if (ver == 0) {
            changeDataSource(id, pf::Value::null());
            changeVersion(id, 0, group);
            return report(pf::Value(true));
        }
        auto store = [this, record, id](const pf::Value& table) { return record(changeDataSource(id, table)); };
        if (!Val.isString()) return report(store(Val));
        if (val.starts_with("{") || val.starts_with("[")) {
            std::optional<pf::Value> table = pf::Json::parse(val);
            return report(table ? store(*table) : pf::Value("json解析失败"));
        }
        if (val.starts_with("http"))
            return download(Net_UpdataSource::kText, val, [guarded, store](std::optional<pf::Value> text) {
                guarded([&] {
                    if (!text) return pf::Value(false);
                    std::optional<pf::Value> table = pf::Json::parse(text->toString());
                    return table ? store(*table) : pf::Value("json解析失败");
                });
            });
        return report(store(onParseStringToObject(Val)));
    }
    if (Type == "AS") {
        if (ver == 0) {
            changeScriptSource(id, std::nullopt);
            changeVersion(id, 0, group);
            return report(pf::Value(true));
        }
        return downloadSigned(Net_UpdataSource::kText, val, suffix, [this, guarded, record, id](std::optional<pf::Value> text, Bytes) {
            guarded([&] { return text ? record(changeScriptSource(id, text->toString())) : pf::Value(false); });
        });
    }
    if (Type == "AS_Swf") {
        if (ver == 0) return report(pf::Value(true));
        return downloadSigned(Net_UpdataSource::kBytes, val, suffix, [this, guarded, record, id](std::optional<pf::Value> got, Bytes sig) {
            guarded([&] {
                if (!got) return pf::Value(false);
                // The module loader checks the signature kept beside the module.
                const Bytes wrapped = pf::classic::StoredFile::write(*bytesOf(*got));
                return record(writeStored(id + ".swf.sig", sig) && writeStored(id + ".swf", wrapped));
            });
        });
    }
    if (Type == "swf" || Type == "swf２") {
        if (ver == 0) {
            changeSWFSource(id, std::nullopt, pf::Value::null(), {});
            changeVersion(id, 0, group);
            return report(pf::Value(true));
        }
        return downloadBundle(Type, id, ver, val, report, group);
    }
    if (Type == "kmc")
        return downloadSigned(Net_UpdataSource::kBytes, val, suffix, [this, alive, report, id, ver, group](std::optional<pf::Value> got, Bytes) {
            if (alive.expired() || !got) return report(pf::Value(false));
            // A version is recorded only for an archive that unpacked whole.
            changeKMC资源(id, *bytesOf(*got), [this, alive, report, id, ver, group](bool ok) {
                if (alive.expired()) return report(pf::Value(false));
                if (!ok) return report(pf::Value(false));
                changeVersion(id, ver, group);
                report(pf::Value(true));
            });
        });
    if (Type == "mp3")
        return download(Net_UpdataSource::kSound, val + suffix, [this, guarded, record, id](std::optional<pf::Value> got) {
            guarded([&] { return got ? record(changeMP3资源(id, *bytesOf(*got))) : pf::Value(false); });
        });
    if (Type == "png" || Type == "atf") {
        const char* kind = Type == "png" ? Net_UpdataSource::kPicture : Net_UpdataSource::kBytes;
        return download(kind, val + suffix, [this, guarded, record, id](std::optional<pf::Value> got) {
            guarded([&] { return got ? record(changePNG资源(id, *got)) : pf::Value(false); });
        });
    }
    if (Type == "重用") {
        changeVersion(id, ver, group);
        return report(pf::Value(true));
    }
    if (Type == "txt")
        return downloadSigned(Net_UpdataSource::kText, val, suffix, [this, guarded, record, id](std::optional<pf::Value> text, Bytes) {
            guarded([&] { return text ? record(changeTXTSource(id, text->toString())) : pf::Value(false); });
        });
    if (Type == "html" || Type == "h5")
        return downloadSigned(Net_UpdataSource::kBytes, val, suffix, [this, alive, report, id, ver, group](std::optional<pf::Value> got, Bytes) {
            if (alive.expired() || !got) return report(pf::Value(false));
            changeHtmlSource(id, *bytesOf(*got), [this, alive, report, id, ver, group](bool ok) {
                if (alive.expired() || !ok) return report(pf::Value(false));
                changeVersion(id, ver, group);
                report(pf::Value(true));
            });
        });
    report(pf::Value("暂时无法更新其他类型！"));
}

void VertionVo_App::downloadBundle(const std::string& Type, const std::string& id, double ver, const std::string& val,
                                   const Report& f, const pf::Value& group) {
    const std::string suffix = "?V" + AppStorage::versionText(ver);
    std::weak_ptr<bool> alive = alive_;
    auto fail = [f](const std::string& text) { f(pf::Value(text)); };
    download(Net_UpdataSource::kBytes, val + ".bytes" + suffix, [=, this](std::optional<pf::Value> bundle) {
        if (alive.expired()) return f(pf::Value(false));
        std::optional<Bytes> bytes = bundle ? bytesOf(*bundle) : std::nullopt;
        if (!bytes) return fail("swf[" + id + "]更新byte文件失败");
        pf::ByteArray copy(*bytes);
        bool readable = false;
        try {
            copy.uncompress();
            copy.setPosition(0);
            readable = pf::Json::parse(copy.readUTFBytes(copy.length())).has_value();
        } catch (const pf::ScriptError&) {
        }
        if (!readable) return fail("swf[" + id + "]更新byte文件失败，解压失败");
        const bool atf = Type == "swf２" || swfUseNormalPNG;
        const char* kind = atf ? Net_UpdataSource::kBytes : Net_UpdataSource::kPicture;
        const std::string picUrl = val + (atf ? ".atf" : ".png") + suffix;
        download(kind, picUrl, [=, this, bytes = std::move(*bytes)](std::optional<pf::Value> pic) {
            if (alive.expired()) return f(pf::Value(false));
            if (!pic) return fail("swf[" + id + "]更新图片失败");
            download(Net_UpdataSource::kText, val + ".xml" + suffix,
                     [=, this, pic = *pic](std::optional<pf::Value> xml) {
                         if (alive.expired()) return f(pf::Value(false));
                         if (!xml) return fail("swf[" + id + "]更新xml文件失败");
                         if (!changeSWFSource(id, bytes, pic, xml->toString())) return f(writeFailure());
                         changeVersion(id, ver, group);
                         f(pf::Value(true));
                     },
                     0.6666666, 1);
        }, 0.3333333, 0.6666666);
    }, 0, 0.333333333);
}

namespace {

// Reads values from the "&"-separated tokens of a typed text.
class TypedTextReader {
public:
    TypedTextReader(std::string_view text, bool second) : second_(second) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = text.find('&', start);
            tokens_.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) break;
            start = at + 1;
        }
    }

    pf::Value read(int depth = 0) {
        if (at_ >= tokens_.size()) return second_ ? pf::Value::null() : pf::Value::undefined();
        const std::string_view word = tokens_[at_++];
        if (word == "null") return pf::Value::null();
        static constexpr std::string_view kWords[] = {"int", "double", "utf", "bool", "array", "dict", "bytes"};
        const bool known = std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords) &&
                           !(second_ && word == "bytes");
        if (!known) {
            if (second_) NetTrace::line("未知的str0==" + std::string(word));
            return second_ ? pf::Value::null() : pf::Value::undefined();
        }
        if (second_ && at_ >= tokens_.size()) {
            NetTrace::line("数据输出类：str0=" + std::string(word) + "，arr长度为0");
            return pf::Value::null();
        }
        if (depth >= VertionVo_App::kMaxTextDepth) return pf::Value::null();
        if (word == "int") return pf::Value(pf::toInt32(pf::stringToNumber(next().value_or(""))));
        if (word == "double") {
            std::optional<std::string_view> token = next();
            return pf::Value(token ? pf::stringToNumber(*token) : std::numeric_limits<double>::quiet_NaN());
        }
        if (word == "utf") {
            std::optional<std::string_view> token = next();
            return token ? pf::Value(*token) : pf::Value::undefined();
        }
        if (word == "bool") {
            std::optional<std::string_view> token = next();
            if (!token) return pf::Value(false);
            return pf::Value(second_ ? *token != "0" : *token == "1");
        }
        if (word == "bytes") return pf::Value(read(depth + 1).toString());
        const std::size_t count = boundedCount(read(depth + 1));
        if (word == "array") {
            auto list = std::make_shared<pf::Array>();
            for (std::size_t i = 0; i < count; ++i) list->push(read(depth + 1));
            return pf::Value(list);
        }
        auto object = std::make_shared<pf::Object>();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = read(depth + 1).toString();
            object->set(key, read(depth + 1));
        }
        return pf::Value(object);
    }

private:
    std::optional<std::string_view> next() {
        if (at_ >= tokens_.size()) return std::nullopt;
        return tokens_[at_++];
    }
    // Every value takes at least one token, so no count needs more than the
    // tokens that remain.
    std::size_t boundedCount(const pf::Value& count) const {
        const std::int32_t n = count.toInt32();
        if (n <= 0) return 0;
        return std::min<std::size_t>(static_cast<std::size_t>(n), tokens_.size() - at_);
    }

    std::vector<std::string_view> tokens_;
    std::size_t at_ = 0;
    const bool second_;
};

}  // namespace

pf::Value VertionVo_App::onParseStringToObject(const pf::Value& str) {
    if (str.isNullish()) return pf::Value::null();
    const std::string text = str.toString();
    if (text.find('&') == std::string::npos) return pf::Value::null();
    return TypedTextReader(text, false).read();
}

pf::Value VertionVo_App::toObject(const pf::Value& str) {
    if (str.isNullish()) return pf::Value::null();
    const std::string text = str.toString();
    return TypedTextReader(text, true).read();
}
