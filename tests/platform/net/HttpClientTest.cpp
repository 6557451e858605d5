// The HTTP client against the local test server: GET and POST with their
// bodies, progress, error statuses, refusals, schemes, timeouts on the
// virtual clock and cancelling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/ClosedPort.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace pf {
namespace {

using net::HttpClient;
using net::HttpRequest;
using test::HttpTestServer;

// Sends requests from one HttpClient to a local HttpTestServer and records what the client
// reports. Progress, completions and failures go into three lists, and each handler also checks
// that it runs inside a frame. A test sets a route, sends, and then pumps the runtime until an
// outcome is recorded; time limits are counted on the virtual clock. Routes can pause or hang,
// which lets a test act while a request is under way.
class HttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // The runtime comes before the client, which is built on it and, being declared later, is
    // destroyed first.
    Runtime rt{clock};
    HttpTestServer server;
    HttpClient client{rt};

    std::vector<double> progress;
    std::vector<net::HttpResponse> completed;
    std::vector<std::pair<std::string, int>> failures;

    void SetUp() override {
        HttpClient::Events e;
        e.progress = [this](double f) {
            EXPECT_TRUE(rt.inFrame());
            progress.push_back(f);
        };
        e.complete = [this](const net::HttpResponse& r) {
            EXPECT_TRUE(rt.inFrame());
            completed.push_back(r);
        };
        e.failed = [this](const std::string& error, int status) {
            EXPECT_TRUE(rt.inFrame());
            failures.emplace_back(error, status);
        };
        client.setEvents(e);
    }

    std::size_t outcomes() const { return completed.size() + failures.size(); }
    // Returns at once if an outcome is already recorded, so a test that sends again has to clear
    // the lists or wait for something more exact.
    bool waitForOutcome() {
        return test::waitUntil(rt, [&] { return outcomes() != 0; });
    }
};

TEST_F(HttpClientTest, getDeliversStatusAndBodyAndSendsQueryAndHeaders) {
    HttpTestServer::Response r;
    r.body = "ok 服务器";
    server.route("/checkServer", r);

    // The query is already percent-encoded and must reach the server unchanged, not decoded or
    // encoded a second time.
    auto request = HttpRequest::get(server.url("/checkServer?%7B%22code%22%3A1%7D"));
    request.headers.emplace_back("X-Channel", "test");
    client.send(request);
    EXPECT_TRUE(client.isRunning());
    ASSERT_TRUE(waitForOutcome());

    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(completed[0].status, 200);
    EXPECT_EQ(completed[0].text(), "ok 服务器");
    EXPECT_FALSE(client.isRunning());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/checkServer?%7B%22code%22%3A1%7D");
    // Sent as X-Channel and looked up in lower case: header names do not depend on case.
    EXPECT_EQ(seen[0].header("x-channel"), "test");
}

TEST_F(HttpClientTest, postSendsTextBinaryJsonAndEmptyBodiesExactly) {
    server.route("/SendError", {});
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first one and be empty.
    const std::string binary("\x00\x01\xff\x80zz\x00", 7);
    HttpRequest text = HttpRequest::post(server.url("/SendError?"));
    text.setText("a=1&b=错误");
    HttpRequest bytes = HttpRequest::post(server.url("/SendError?"));
    bytes.setBinary({reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size()});
    HttpRequest json = HttpRequest::post(server.url("/SendError?"));
    ASSERT_TRUE(json.setJson(*Json::parse(R"({"a":1,"b":[1,2]})")));
    HttpRequest empty = HttpRequest::post(server.url("/SendError?"));

    const struct {
        HttpRequest request;
        std::string body;
        std::string contentType;
    } cases[] = {
        {text, "a=1&b=错误", "text/plain; charset=utf-8"},
        {bytes, binary, "application/octet-stream"},
        {json, R"({"a":1,"b":[1,2]})", "application/json; charset=utf-8"},
        {empty, "", "application/x-www-form-urlencoded"},  // the form default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        completed.clear();
        // The server keeps all requests of the test, so this count is the index of the one sent
        // next.
        const std::size_t before = server.requestCount();
        client.send(c.request);
        ASSERT_TRUE(waitForOutcome());
        ASSERT_EQ(completed.size(), 1u);
        const auto seen = server.requests().at(before);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.header("Content-Type"), c.contentType);
        // Counts bytes, not characters: "a=1&b=错误" is 6 + 2 * 3 = 12. The empty body still sends a
        // length of 0.
        EXPECT_EQ(seen.header("Content-Length"), std::to_string(c.body.size()));
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(HttpClientTest, progressRisesToOneWhereTheSizeIsKnown) {
    HttpTestServer::Response r;
    r.body = std::string(100000, 'p');
    // The server stops halfway, so the client's progress rests at 50000 / 100000, exactly 0.5, and
    // the test can look at it without a race.
    r.pauseAfter = 50000;
    server.route("/file", r);

    client.send(HttpRequest::get(server.url("/file")));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return !progress.empty() && progress.back() == 0.5; }));
    EXPECT_TRUE(completed.empty());

    server.resumePaused();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].body.size(), 100000u);
    EXPECT_EQ(progress.back(), 1.0);
    // Strictly rising: a value told twice would fail as well as one that falls.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);
}

TEST_F(HttpClientTest, chunkedAnswerOfUnknownSizeReportsNoProgress) {
    HttpTestServer::Response r;
    r.body = std::string(5000, 'c');
    // A chunked answer carries no total length, so there is nothing to work a fraction out from.
    r.chunked = true;
    server.route("/chunked", r);
    client.send(HttpRequest::get(server.url("/chunked")));
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].body.size(), 5000u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(HttpClientTest, errorStatusFailsWithItsStatusUnlessTheRequestTakesIt) {
    // No route is set for this path, which the server answers with 404.
    client.send(HttpRequest::get(server.url("/missing")));
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].second, 404);
    EXPECT_TRUE(completed.empty());

    auto request = HttpRequest::get(server.url("/missing"));
    // The same answer now counts as a completion, with its status and body left for the caller to
    // judge.
    request.errorStatusFails = false;
    client.send(request);
    // waitForOutcome would return at once here, because the failure of the first request is still
    // in the list.
    ASSERT_TRUE(test::waitUntil(rt, [&] { return !completed.empty(); }));
    EXPECT_EQ(completed[0].status, 404);
    EXPECT_EQ(completed[0].text(), "not found");
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(HttpClientTest, refusedAndForbiddenAddressesFailFromALaterFrame) {
    test::ClosedPort closed;
    // The first address is http and allowed; the step to a file address comes from the server's
    // answer.
    HttpTestServer::Response toFile;
    toFile.status = 302;
    toFile.headers.emplace_back("Location", "file:///etc/passwd");
    server.route("/redirect", toFile);

    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(closed.port()) + "/",
        "file:///etc/passwd",
        "ftp://127.0.0.1/",
        "",
        "not a url",
        server.url("/redirect"),  // a redirect may not leave http either
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // Only failures is cleared; completed must stay empty through the whole loop.
        failures.clear();
        client.send(HttpRequest::get(url));
        // Even an address that can be refused without any network access is not reported inside
        // send, so callers can rely on one order of events.
        EXPECT_TRUE(failures.empty());
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(failures.size(), 1u);
        EXPECT_TRUE(completed.empty());
    }
}

TEST_F(HttpClientTest, requestWithoutAnAnswerFailsExactlyAtItsTimeout) {
    HttpTestServer::Response silent;
    silent.hang = true;
    server.route("/slow", silent);
    auto request = HttpRequest::get(server.url("/slow"));
    request.timeoutMs = 2000;
    client.send(request);
    // The frame counts below start from here, so this wait must not move the virtual clock.
    ASSERT_TRUE(server.waitForRequests(rt, 1));

    // A frame lasts 1000 / 30 ms, so 2000 ms are 60 frames and the last of them has to bring the
    // timeout.
    rt.step(59);  // 1966.7 ms
    EXPECT_EQ(outcomes(), 0u);
    rt.step(1);  // 2000 ms
    ASSERT_EQ(failures.size(), 1u);
    // The status is -1 because no HTTP answer came.
    EXPECT_EQ(failures[0], (std::pair<std::string, int>{"request timed out", -1}));
    rt.step(30);
    EXPECT_EQ(outcomes(), 1u);
}

TEST_F(HttpClientTest, cancelledOrAbandonedRequestTellsNothing) {
    HttpTestServer::Response r;
    r.body = "late";
    // Two of the four bytes go out and the rest waits, so the request is under way when it is
    // cancelled.
    r.pauseAfter = 2;
    server.route("/late", r);
    client.send(HttpRequest::get(server.url("/late")));
    ASSERT_TRUE(server.waitForRequests(rt, 1));
    client.cancel();
    EXPECT_FALSE(client.isRunning());

    // Another client dropped while its request runs: whatever it heard
    // before, nothing after.
    auto dropped = std::make_unique<HttpClient>(rt);
    int droppedEvents = 0;
    // The handlers stand in the order progress, complete, failed.
    dropped->setEvents({[&](double) { ++droppedEvents; }, [&](const net::HttpResponse&) { ++droppedEvents; },
                        [&](const std::string&, int) { ++droppedEvents; }});
    dropped->send(HttpRequest::get(server.url("/late")));
    ASSERT_TRUE(server.waitForRequests(rt, 2));
    dropped.reset();
    // Set back only after the client is gone: progress heard earlier is allowed, so what counts is
    // what comes from here on.
    droppedEvents = 0;

    // Lets the server send the remaining bytes, which now have no one to go to.
    server.resumePaused();
    rt.step(100);
    EXPECT_EQ(droppedEvents, 0);
    EXPECT_EQ(outcomes(), 0u);
    // Half of the body may have been reported before the cancel, but never the whole.
    EXPECT_TRUE(progress.empty() || progress.back() < 1.0);
}

TEST_F(HttpClientTest, runtimeResetDropsARunningRequestSilentlyAndTheClientWorksAgain) {
    HttpTestServer::Response silent;
    silent.hang = true;
    server.route("/slow", silent);
    server.route("/fast", {});
    client.send(HttpRequest::get(server.url("/slow")));
    ASSERT_TRUE(server.waitForRequests(rt, 1));

    // Resetting ends the running request without calling a handler. The client keeps its events,
    // as the completion of /fast below shows.
    rt.reset(clock);
    EXPECT_FALSE(client.isRunning());
    // A hundred frames, over three seconds, give a late report time to appear.
    rt.step(100);
    EXPECT_EQ(outcomes(), 0u);

    client.send(HttpRequest::get(server.url("/fast")));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(HttpClientTest, newRequestFromInsideCompletionRuns) {
    server.route("/a", {});
    // Replaces the events from SetUp; progress and failure have no handler in this test.
    client.setEvents({nullptr,
                      [this](const net::HttpResponse& r) {
                          completed.push_back(r);
                          // Recorded first and then tested, so the first completion starts a
                          // second request and the second does not start a third. The client must
                          // accept a send while it is still reporting the previous answer.
                          if (completed.size() == 1) client.send(HttpRequest::get(server.url("/a")));
                      },
                      nullptr});
    client.send(HttpRequest::get(server.url("/a")));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return completed.size() == 2; }));
    EXPECT_EQ(server.requestCount(), 2u);
}

}  // namespace
}  // namespace pf
