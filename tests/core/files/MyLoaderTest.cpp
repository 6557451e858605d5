// MyLoader against the local HTTP test server and packaged files: pictures,
// texts and bytes, failures as null, the extra value, picture bytes, list
// loads, progress and destroyF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilesFixture.h"
#include "core/MyLoader.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace {

using pf::test::HttpTestServer;

// Starts loads with MyLoader::make and MyLoader::onLoadF against a local HTTP server and files in
// temporary roots, and records what reaches the callback. Except for input refused on the spot,
// answers arrive while the runtime is being stepped, so a test starts its loads, pumps with
// waitForCalls or stepUntil, and then reads the recorded calls. Each recorded call keeps its whole
// argument list, because the number of arguments is part of what is tested.
class MyLoaderTest : public FilesFixture {
protected:
    // A callback that records each call's whole argument list.
    pf::Value recorder() { return recorderInto(calls); }
    // The vector is captured by reference and has to outlive the load. The function is variadic so
    // that a call with one argument can be told from a call with two.
    static pf::Value recorderInto(std::vector<std::vector<pf::Value>>& into) {
        return pf::Value(pf::Fn::variadic([&into](std::span<const pf::Value> args) {
            into.emplace_back(args.begin(), args.end());
            return pf::Value();
        }));
    }
    bool waitForCalls(std::size_t n) {
        // Pumps the runtime until at least n calls are in. More than n also ends the wait, so
        // tests that care compare the exact count afterwards.
        return pf::test::waitUntil(runtime(), [&] { return calls.size() >= n; });
    }
    static std::string pngOf(int w, int h) {
        const auto png = pf::gpu::BitmapData(w, h, 0xFF204080).encodePng();
        return {png.begin(), png.end()};
    }
    HttpTestServer::Response answer(std::string body, std::string type = "application/octet-stream") {
        HttpTestServer::Response r;
        r.body = std::move(body);
        r.contentType = std::move(type);
        return r;
    }

    HttpTestServer server;
    std::vector<std::vector<pf::Value>> calls;
};

TEST_F(MyLoaderTest, aPictureIsLoadedOverHttp) {
    // The route has no query, while the URL asked for ends in "?V12"; the version mark must not
    // get in the way of the request or of the kind.
    server.route("/img/head.png", answer(pngOf(5, 3), "image/png"));
    auto loader = MyLoader::make(pf::Value::null(), server.url("/img/head.png?V12"), recorder());
    // No kind was given, so it comes from the ".png" in the URL.
    EXPECT_EQ(loader->kind(), "pic");
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(waitForCalls(1));
    ASSERT_EQ(calls[0].size(), 1u);
    EXPECT_EQ(calls[0][0].kindName(), "Bitmap");
    EXPECT_EQ(calls[0][0].get("width").toNumber(), 5);
    EXPECT_EQ(calls[0][0].get("height").toNumber(), 3);
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(MyLoaderTest, everyFailedLoadAnswersNull) {
    server.route("/fake.png", answer("<html>not a picture</html>", "text/html"));
    HttpTestServer::Response missing;
    missing.status = 404;
    missing.body = "missing";
    server.route("/gone.txt", missing);
    // The file really exists, so a null for the two URLs that point at it comes from refusing the
    // path, not from a missing file.
    tmp.write("storage/secret.txt", "stored");
    const std::string urls[] = {
        server.url("/fake.png"),    // not a picture
        server.url("/gone.txt"),    // an error status
        server.url("/nowhere.json"),
        "Sound/missing.mp3",        // no such packaged file
        "../storage/secret.txt",    // leaves its root
        "app-storage:/secret.txt",  // app storage is not for loaders
        "file:///etc/passwd",       // another scheme
    };
    // The returned loaders are dropped at once; a load has to reach its callback without the
    // caller holding on to it.
    for (const auto& url : urls) MyLoader::make(pf::Value::null(), url, recorder());
    ASSERT_TRUE(waitForCalls(std::size(urls)));
    for (const auto& call : calls) {
        // A failure still passes exactly one argument, so callbacks can rely on being called and
        // on finding a value or null there.
        ASSERT_EQ(call.size(), 1u);
        EXPECT_TRUE(call[0].isNull());
    }
}

TEST_F(MyLoaderTest, textsAndBytesComeFromHttpAndFromBothRoots) {
    // The leading bytes EF BB BF are a UTF-8 byte order mark, which the text handed over must not
    // contain.
    server.route("/cfg.txt", answer("\xEF\xBB\xBF拼音 list"));
    tmp.write("app/Sound/click.mp3", "ID3 bytes");
    tmp.write("app/json/map.json", "{\"a\":1}");

    // One vector per load, since the three may finish in any order.
    std::vector<std::vector<pf::Value>> text, sound, json;
    MyLoader::make(pf::Value::null(), server.url("/cfg.txt?V3"), recorderInto(text));
    MyLoader::make(pf::Value::null(), "Sound/click.mp3", recorderInto(sound));
    // By its URL a .json file would load as bytes; the kind given here overrides that and yields
    // text.
    MyLoader::make(pf::Value("str"), "app:/json/map.json?V2", recorderInto(json));
    ASSERT_TRUE(pf::test::waitUntil(runtime(), [&] { return !text.empty() && !sound.empty() && !json.empty(); }));
    EXPECT_EQ(text[0][0], pf::Value("拼音 list"));
    EXPECT_EQ(textOf(sound[0][0]), "ID3 bytes");
    EXPECT_EQ(json[0][0], pf::Value("{\"a\":1}"));
}

TEST_F(MyLoaderTest, kindsComeFromTheUrl) {
    const struct {
        const char* url;
        const char* kind;
    } cases[] = {
        {"http://h/a.png?V3", "pic"}, {"http://h/a.jpg", "pic"},   {"http://h/a.txt", "str"},
        {"http://h/a.json", "byte"},  {"http://h/a.png.txt", "pic"}, {"Sound/a.mp3", "byte"},
    };
    // A picture extension counts even when it is not the last one: "a.png.txt" is "pic". JSON is
    // not treated as text and falls to "byte" like any other ending.
    for (const auto& c : cases) EXPECT_EQ(MyLoader::kindOfUrl(c.url), c.kind) << c.url;
}

TEST_F(MyLoaderTest, theExtraValueIsPassedOnlyWhenSet) {
    tmp.write("app/a.bin", "x");
    // 0 and the empty string both count as no extra value, so those callbacks get one argument;
    // only "第二个" arrives as a second one.
    MyLoader::make("byte", "a.bin", recorder(), 0);
    MyLoader::make("byte", "a.bin", recorder(), "");
    MyLoader::make("byte", "a.bin", recorder(), "第二个");
    ASSERT_TRUE(stepUntil([&] { return calls.size() == 3; }));
    // Reading the calls by index relies on packaged loads answering in the order they were
    // started.
    EXPECT_EQ(calls[0].size(), 1u);
    EXPECT_EQ(calls[1].size(), 1u);
    ASSERT_EQ(calls[2].size(), 2u);
    EXPECT_EQ(calls[2][1], pf::Value("第二个"));
}

TEST_F(MyLoaderTest, pictureBytesDecodeOnALaterFrameAndAnythingElseIsNullAtOnce) {
    // A string is not a byte array, so there is nothing to decode and the callback runs inside
    // make. Callers must be ready for that.
    MyLoader::make("bytePic", "not bytes", recorder());
    ASSERT_EQ(calls.size(), 1u);  // before make returned
    EXPECT_TRUE(calls[0][0].isNull());

    MyLoader::make("bytePic", bytesValue(pngOf(2, 2)), recorder());
    MyLoader::make("bytePic", bytesValue("garbage"), recorder());
    // Even bytes that turn out to be garbage wait for a later frame, so the count has not moved
    // yet.
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls[1][0].get("width").toNumber(), 2);
    EXPECT_TRUE(calls[2][0].isNull());

    MyLoader::make("video", "a.mp4", recorder());  // an unknown kind does nothing
    // A few frames give a stray call the chance to show up.
    runtime().step(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MyLoaderTest, destroyFEndsALoadWithoutACall) {
    tmp.write("app/a.bin", "x");
    server.route("/slow.png", answer(pngOf(1, 1)));
    auto local = MyLoader::make("byte", "a.bin", recorder());
    auto remote = MyLoader::make(pf::Value::null(), server.url("/slow.png"), recorder());
    // Both loads are ended before the first step, one from a file and one from the network, and
    // neither may call back later.
    local->destroyF();
    remote->destroyF();
    EXPECT_FALSE(local->isLoading());
    runtime().step(5);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MyLoaderTest, aListLoadsInOrderAndEmptiesTheCallersList) {
    tmp.write("app/a.txt", "first");
    server.route("/b.png", answer(pngOf(4, 4)));
    // An entry is null, a bare URL whose kind comes from its name, or a pair of source and kind.
    // The pair for b.png forces "byte", so its result is the raw PNG bytes and not a Bitmap; "x"
    // is no byte array and gives null.
    const pf::Value list = pf::Value::array({pf::Value::null(), "a.txt",
                                             pf::Value::array({server.url("/b.png"), "byte"}),
                                             pf::Value::array({"x", "bytePic"})});
    MyLoader::onLoadF(recorder(), list);
    ASSERT_TRUE(waitForCalls(1));
    ASSERT_EQ(calls.size(), 1u);
    const auto results = calls[0][0].asArray();
    ASSERT_TRUE(results);
    // Empty and failed entries keep their place, so a result's index matches the index in the
    // list.
    ASSERT_EQ(results->length(), 4u);
    EXPECT_TRUE(results->get(0).isNull());
    EXPECT_EQ(results->get(1), pf::Value("first"));
    EXPECT_EQ(textOf(results->get(2)), pngOf(4, 4));
    EXPECT_TRUE(results->get(3).isNull());
    // The loader takes the entries out of the caller's own array; a caller that needs the list
    // again must copy it first.
    EXPECT_EQ(list.length(), 0u);

    MyLoader::onLoadF(recorder(), pf::Value::null());
    // A null list answers inside the call, with an empty array instead of null.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1][0].length(), 0u);
}

TEST_F(MyLoaderTest, progressGoesToItsOwnFunctionBeforeTheOneResult) {
    HttpTestServer::Response big = answer(std::string(300000, 'b'));
    // The server holds the body back after 1000 of 300000 bytes. Without the pause the load could
    // finish before a partial fraction was ever seen.
    big.pauseAfter = 1000;
    server.route("/big.bin", big);
    std::vector<double> fractions;
    auto loader = MyLoader::make(pf::Value::null(), server.url("/big.bin"), recorder());
    // Setting the function after make is early enough, because no progress is reported before the
    // runtime is stepped.
    loader->funProgress = pf::Value(pf::Fn::make([&](double f) {
        EXPECT_TRUE(calls.empty());
        fractions.push_back(f);
    }));
    ASSERT_TRUE(pf::test::waitUntil(runtime(), [&] { return !fractions.empty(); }));
    server.resumePaused();
    ASSERT_TRUE(waitForCalls(1));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(textOf(calls[0][0]).size(), 300000u);
    EXPECT_GT(fractions.front(), 0.0);
    EXPECT_LT(fractions.front(), 1.0);
    // Only bounded from above: a closing report of exactly 1 is allowed but not required.
    EXPECT_LE(fractions.back(), 1.0);
}

}  // namespace
