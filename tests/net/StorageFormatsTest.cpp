// The layouts of app storage byte for byte, and the single-file download's
// idle watch, restart and progress against the test server's HTTP side.
#include "NetTestFixture.h"
#include "net/AppStorage.h"
#include "net/Net_UpdataSource.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "support/HttpTestServer.h"

namespace {

using pf::Value;
using Bytes = std::vector<std::uint8_t>;

// makeEntry takes the version, the group g and an optional type. Group 0 with no type collapses to
// a bare number; a nonzero group or a type needs the object form, so readers must accept both.
TEST(StorageFormatsTest, versionMapEntriesTakeTheNumberOrTheObjectForm) {
    EXPECT_TRUE(AppStorage::makeEntry(3, 0, std::nullopt).isNumber());
    const Value grouped = AppStorage::makeEntry(3, 3, std::nullopt);
    ASSERT_TRUE(grouped.isObject());
    EXPECT_EQ(grouped.get("g").toNumber(), 3);
    EXPECT_TRUE(grouped.get("type").isNull());
    EXPECT_TRUE(AppStorage::makeEntry(1, 0, std::string("h5")).isObject());

    // Holds one value of each form: a bare 1.5, an object forced by group 99999, and a text that
    // is neither, so one encode and decode covers the three.
    Value map = Value::object({{"a", AppStorage::makeEntry(1.5, 0, std::nullopt)},
                               {"b", AppStorage::makeEntry(2, 99999, std::nullopt)},
                               {"c", Value("text")}});
    auto decoded = AppStorage::decodeVersionMap(AppStorage::encodeVersionMap(map));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(AppStorage::readEntry(decoded->get("a")).ver, 1.5);
    EXPECT_EQ(AppStorage::readEntry(decoded->get("b")).g, 99999);
    // A version that is not a number reads as 0 and as no number.
    EXPECT_EQ(AppStorage::readEntry(decoded->get("c")).ver, 0);
    EXPECT_FALSE(AppStorage::entryNumber(decoded->get("c")));
    EXPECT_EQ(AppStorage::readEntry(decoded->get("missing")).ver, 0);
}

// A file can fail in two ways with the same empty answer: well-formed AMF 3 whose top value is not
// an object, and bytes that do not decode, here no bytes at all and an object cut off after two
// bytes.
TEST(StorageFormatsTest, mapThatIsNotAnObjectIsRefused) {
    for (const Value& v : {Value::null(), Value(3), Value::array({Value(1)})})
        EXPECT_FALSE(AppStorage::decodeVersionMap(pf::amf3::encode(v)));
    EXPECT_FALSE(AppStorage::decodeVersionMap(Bytes{}));
    EXPECT_FALSE(AppStorage::decodeVersionMap(Bytes{0x0A, 0x0B}));
}

// The header takes 18 bytes and the body follows unchanged. With width 0 the last four header
// bytes are zero, and hasHeader still tells this file from one without a header.
TEST(StorageFormatsTest, storedPictureHeaderAndItsAbsence) {
    const Bytes body{1, 2, 3};
    const Bytes file = AppStorage::writePicture(0, body);
    const Bytes head{0x00, 0x0C, 0xE6, 0x89, 0x8B, 0xE5, 0x8A, 0xA8, 0xE5, 0x8A, 0xA0, 0xE5, 0xAF, 0x86, 0, 0, 0, 0};
    ASSERT_EQ(Bytes(file.begin(), file.begin() + 18), head);
    auto picture = AppStorage::readPicture(file);
    EXPECT_TRUE(picture.hasHeader);
    EXPECT_EQ(picture.width, 0u);
    EXPECT_EQ(Bytes(picture.body.begin(), picture.body.end()), body);

    EXPECT_EQ(AppStorage::readPicture(AppStorage::writePicture(640, body)).width, 640u);
    // Another UTF string, or a file too short to hold the header: the whole
    // file is an image file.
    for (const Bytes& other : {Bytes{0x00, 0x02, 'h', 'i', 0, 0, 0, 0, 9}, Bytes{0x00, 0x0C, 0xE6}}) {
        // Nothing is stripped when the header is not recognised: the 9-byte input keeps a body of
        // 9 bytes and the 3-byte input one of 3.
        auto plain = AppStorage::readPicture(other);
        EXPECT_FALSE(plain.hasHeader);
        EXPECT_EQ(plain.body.size(), other.size());
    }
}

// The wrapper opens with two strings, each behind a two-byte big-endian length: the kind (2 + 3
// bytes), then the filler text (2 + 1 bytes). That makes the 8 bytes compared here, and read must
// skip them to return the payload.
TEST(StorageFormatsTest, wrapperOfKindUtfWithTheBareFiller) {
    pf::classic::StoredFile::Filler filler;
    filler.kind = pf::classic::StoredFile::Kind::Utf;
    filler.text = "M";
    const Bytes payload{7, 8};
    const Bytes file = pf::classic::StoredFile::write(payload, filler);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x00, 0x03, 'U', 'T', 'F', 0x00, 0x01, 'M'}));
    EXPECT_EQ(pf::classic::StoredFile::read(file), payload);
}

// Whole numbers are written without a decimal point. Reading a page version allows a trailing line
// break, but the rest must be one finite number: "3x" gives 0, not 3.
TEST(StorageFormatsTest, versionTextsAndPageVersions) {
    EXPECT_EQ(AppStorage::versionText(3), "3");
    EXPECT_EQ(AppStorage::versionText(1.5), "1.5");
    EXPECT_EQ(AppStorage::versionText(0), "0");
    auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    EXPECT_EQ(AppStorage::readPageVersion(bytes("4")), 4);
    EXPECT_EQ(AppStorage::readPageVersion(bytes("1.5\n")), 1.5);
    for (std::string_view bad : {"", "x", "3x", "nan", "inf"}) EXPECT_EQ(AppStorage::readPageVersion(bytes(bad)), 0) << bad;
}

class SingleDownloadTest : public NetTestFixture {
protected:
    // Downloads are cancelled first because their callbacks write to result through this fixture.
    void TearDown() override {
        Net_UpdataSource::cancelAll();
        NetTestFixture::TearDown();
    }

    // The outer optional tells whether the callback has run, the inner one whether it brought
    // data. A failed download is therefore a set outer value holding an empty inner one.
    std::optional<std::optional<Net_UpdataSource::Data>> result;
    void start(const std::string& kind, const std::string& path) {
        Net_UpdataSource::start(kind, http.url(path), [this](std::optional<Net_UpdataSource::Data> d) { result = std::move(d); });
    }
    pf::test::HttpTestServer http;
};

TEST_F(SingleDownloadTest, deliversTheBytesAndReportsProgressInItsShare) {
    std::vector<double> fractions;
    MainManager::getInstence().MEM->addListenF(Net_UpdataSource::kProgressEvent, pf::Fn::make([&](const Value& v) {
        fractions.push_back(v.asArray()->get(1).toNumber());
    }));
    pf::test::HttpTestServer::Response r;
    r.body = std::string(100000, 'x');
    http.route("/f", r);
    Net_UpdataSource::start(Net_UpdataSource::kBytes, http.url("/f"),
                            [this](std::optional<Net_UpdataSource::Data> d) { result = std::move(d); }, 0.5, 1);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->bytes.size(), 100000u);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1);
    for (double f : fractions) EXPECT_GE(f, 0.5);
    // A finished download has already left the running list by the time its result is seen here.
    EXPECT_EQ(Net_UpdataSource::runningCount(), 0u);
}

TEST_F(SingleDownloadTest, loadErrorAnswersNothingAtOnceWithoutARestart) {
    pf::test::HttpTestServer::Response r;
    r.status = 500;
    http.route("/f", r);
    start(Net_UpdataSource::kBytes, "/f");
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // One request separates a load error from a stall, which makes two.
    EXPECT_EQ(http.requestCount(), 1u);
}

// The idle watch fires twice: the first time it requests the file again, the second time it gives
// up and answers nothing. Hence two requests and two timeout lines in the log.
TEST_F(SingleDownloadTest, stalledTransferIsStartedOnceMoreThenGivenUp) {
    pf::test::HttpTestServer::Response r;
    r.body = std::string(1000, 'x');
    // The server sends 10 of the 1000 bytes and then holds the rest, so the connection stays open
    // without an error and only the idle watch can end the wait.
    r.pauseAfter = 10;
    http.route("/f", r);
    start(Net_UpdataSource::kBytes, "/f");
    ASSERT_TRUE(pf::test::pumpUntil(runtime, [&] { return result.has_value(); }, 1000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(http.requestCount(), 2u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("下载超时")), 2) << lines.size();
    // Lets the held responses go on before the server member is destroyed.
    http.resumePaused();
}

// The transfer itself succeeds; the decoding step fails and gives the same empty answer as a
// failed download.
TEST_F(SingleDownloadTest, pictureThatDoesNotDecodeAnswersNothing) {
    pf::test::HttpTestServer::Response r;
    r.body = "not a picture";
    http.route("/p", r);
    start(Net_UpdataSource::kPicture, "/p");
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

}  // namespace
