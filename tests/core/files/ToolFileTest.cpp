// Tool_File against real files in temporary roots: the existence cache,
// writes by kind read back, failed writes, the save dialog, text and byte
// reads, and the modification time.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_File.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"

namespace {

namespace fs = std::filesystem;

// Calls the static Tool_File functions on temporary storage and app folders, then checks the
// outcome by other means: reading the files directly, decoding them or loading them as pictures.
// Existence answers are remembered between calls, so the tests change files both through Tool_File
// and behind its back to see when a remembered answer must be dropped. Reads hand their result to
// a callback, some inside the call and some only once the runtime is stepped.
class ToolFileTest : public FilesFixture {
protected:
    // A callback value that records every call's first argument.
    pf::Value recorder(std::vector<pf::Value>& calls) {
        // Holds the vector by reference, so it must outlive any read still waiting for its frame.
        return pf::Value(pf::Fn::make([&calls](const pf::Value& v) { calls.push_back(v); }));
    }
};

TEST_F(ToolFileTest, existenceAnswersAreKeptPerRootAndPath) {
    tmp.write("storage/only-stored.txt", "s");
    tmp.write("app/only-packaged.png", "p");

    // The third argument picks the storage root and the default is the app root. The same path
    // asked in both roots must give two separate answers.
    EXPECT_TRUE(Tool_File::have文件("only-stored.txt", false, true));
    EXPECT_FALSE(Tool_File::have文件("only-stored.txt", false, false));
    EXPECT_TRUE(Tool_File::have文件("only-packaged.png"));
    EXPECT_FALSE(Tool_File::have文件("only-packaged.png", false, true));

    // Cached: a change behind the helper's back is seen only when forced.
    fs::remove(appDir / "only-packaged.png");
    EXPECT_TRUE(Tool_File::have文件("only-packaged.png"));
    // The second argument forces a fresh look at the disk.
    EXPECT_FALSE(Tool_File::have文件("only-packaged.png", true));
    // The file exists, but the path climbs out of the app root and therefore counts as absent.
    EXPECT_FALSE(Tool_File::have文件("../storage/only-stored.txt"));
}

TEST_F(ToolFileTest, existenceAnswerIsForgottenWhenTheHelperWritesOrDeletes) {
    // Asked first on purpose: this stores a "no" that the save below has to clear, or the new file
    // would stay invisible.
    EXPECT_FALSE(Tool_File::have文件("h5/page/ver.a", false, true));
    ASSERT_TRUE(Tool_File::on保存文件("h5/page/ver.a", "3"));
    EXPECT_TRUE(Tool_File::have文件("h5/page/ver.a", false, true));

    EXPECT_TRUE(Tool_File::onDeleteFile("h5/page/ver.a"));
    EXPECT_FALSE(Tool_File::have文件("h5/page/ver.a", false, true));

    ASSERT_TRUE(Tool_File::on保存文件("h5/page/index.html", "<html>"));
    EXPECT_TRUE(Tool_File::have文件("h5/page/index.html", false, true));
    // The remembered path lies two levels below "h5", so deleting a folder must also forget the
    // answers for what was inside it.
    EXPECT_TRUE(Tool_File::onDeleteFolder("h5"));
    EXPECT_FALSE(Tool_File::have文件("h5/page/index.html", false, true));
    EXPECT_FALSE(fs::exists(storageDir / "h5"));
}

TEST_F(ToolFileTest, everySaveKindWritesWhatItsReadBackExpects) {
    const pf::Value record = pf::Value::object({{"Main", 1.5}, {"swf", pf::Value::array({1, "二"})}});
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    const pf::Value raw = bytesValue(std::string("\x00\x01\xFF", 3));
    const pf::Value picture(std::make_shared<MyLoaderBitmap>(std::make_shared<pf::gpu::BitmapData>(3, 2, 0xFF00FF00)));

    ASSERT_TRUE(Tool_File::on保存文件("a.txt", "你好 pinyin"));
    EXPECT_EQ(tmp.read("storage/a.txt"), "你好 pinyin");

    ASSERT_TRUE(Tool_File::on保存文件("raw.bin", raw, Tool_File::Type保存_二进制));
    EXPECT_EQ(tmp.read("storage/raw.bin"), std::string("\x00\x01\xFF", 3));

    // An object is written as AMF 3 under all three kinds, so an unknown kind such as "anything"
    // still gives a readable file.
    for (const char* kind : {"obj", "byte", "anything"}) {
        ASSERT_TRUE(Tool_File::on保存文件("VerCon.data", record, kind)) << kind;
        const auto bytes = files().read(pf::io::Root::Storage, "VerCon.data");
        ASSERT_TRUE(bytes) << kind;
        const auto decoded = pf::amf3::decode(*bytes);
        ASSERT_TRUE(decoded) << kind;
        EXPECT_TRUE(deepEquals(*decoded, record)) << kind;
    }
    // "obj" writes a byte array as an AMF 3 value, not as its bytes.
    ASSERT_TRUE(Tool_File::on保存文件("raw.obj", raw, "obj"));
    const auto wrapped = pf::amf3::decode(*files().read(pf::io::Root::Storage, "raw.obj"));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(textOf(*wrapped), std::string("\x00\x01\xFF", 3));

    for (const char* kind : {"png", "jpg"}) {
        ASSERT_TRUE(Tool_File::on保存文件(std::string("shot.") + kind, picture, kind)) << kind;
        const auto back = pf::gpu::BitmapData::load(storageDir / (std::string("shot.") + kind));
        ASSERT_TRUE(back) << kind;
        // Both formats are compared by size; exact colours are checked for the PNG alone, because
        // JPEG is lossy.
        EXPECT_EQ(back->width(), 3);
        EXPECT_EQ(back->height(), 2);
    }
    // (2,1) is the last pixel of the 3 by 2 picture.
    EXPECT_EQ(pf::gpu::BitmapData::load(storageDir / "shot.png")->getPixel32(2, 1), 0xFF00FF00u);
}

TEST_F(ToolFileTest, aWriteThatCannotHappenIsLoggedAndReturnsFalse) {
    tmp.write("storage/blocked", "a file where a folder is needed");
    const struct {
        // A pf::Value and not a string, so that a number can stand where a path belongs.
        pf::Value file;
        pf::Value value;
        const char* kind;
    } cases[] = {
        {"blocked/x.txt", "text", "str"},
        {"../outside.txt", "text", "str"},
        {"app:/packaged.txt", "text", "str"},   // the application directory is read-only
        {"pic.png", "not a bitmap", "png"},
        {pf::Value(42), "text", "str"},
    };
    // Each case is stopped by something different: a file in the place of a folder, a path leaving
    // storage, the read-only app root, a value that is no bitmap, and a target that is no path.
    for (const auto& c : cases) {
        // Cleared for each case, so an earlier case's line can't satisfy the check.
        logLines.clear();
        EXPECT_FALSE(Tool_File::on保存文件(c.file, c.value, c.kind)) << c.file.toString();
        EXPECT_TRUE(logged("保存文件失败")) << c.file.toString();
    }
    // The return value alone would not show a file written outside the storage folder.
    EXPECT_FALSE(fs::exists(tmp / "outside.txt"));
    EXPECT_FALSE(fs::exists(appDir / "packaged.txt"));
}

TEST_F(ToolFileTest, saveWithoutAPathAsksWhereAndAddsTheKind) {
    const pf::Value record = pf::Value::object({{"k", 1}});
    // With no path, true means only that the dialog opened. The third save returns true as well,
    // although it is cancelled and never writes.
    ASSERT_TRUE(Tool_File::on保存文件(pf::Value::null(), record, "obj"));
    ASSERT_TRUE(Tool_File::on保存文件(pf::Value::null(), "text", "str"));
    ASSERT_TRUE(Tool_File::on保存文件(pf::Value::null(), "never", "str"));
    ASSERT_EQ(dialogs->requests().size(), 3u);
    EXPECT_EQ(dialogs->requests()[0].title, "选择保存地址");

    // The chosen name has no extension and gets one from the kind: "chosen" becomes "chosen.obj",
    // while "str" turns "note" into "note.txt".
    ASSERT_TRUE(dialogs->answer(tmp / "chosen"));
    ASSERT_TRUE(dialogs->answer(tmp / "note"));
    ASSERT_TRUE(dialogs->cancel());
    const auto decoded = pf::amf3::decode(bytesOf(tmp / "chosen.obj"));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(deepEquals(*decoded, record));
    EXPECT_EQ(tmp.read("note.txt"), "text");

    dialogs->failNextOpen("no display");
    logLines.clear();
    // Only a dialog that can't open makes the call itself return false.
    EXPECT_FALSE(Tool_File::on保存文件(pf::Value::null(), "x", "str"));
    EXPECT_TRUE(logged("打开失败:  no display"));
}

TEST_F(ToolFileTest, textReadsWholeUtf8OrOneLengthPrefixedText) {
    // The literal is split because a hex escape would otherwise swallow the digits "12" that
    // follow it.
    tmp.write("storage/ver.a", "\xEF\xBB\xBF" "12");
    // The two-byte length, high byte first, is 6: two characters of three UTF-8 bytes each.
    // Reading stops there and leaves "tail" out.
    tmp.write("storage/prefixed", std::string("\x00\x06", 2) + "拼音" + "tail");
    tmp.write("storage/short", std::string("\x00\x09", 2) + "abc");

    EXPECT_EQ(Tool_File::onGetStringFromFile("ver.a"), pf::Value("12"));
    EXPECT_EQ(Tool_File::onGetStringFromFile("prefixed", false), pf::Value("拼音"));
    EXPECT_TRUE(Tool_File::onGetStringFromFile("missing").isNull());
    EXPECT_TRUE(Tool_File::onGetStringFromFile(pf::Value::null()).isNull());

    // The prefix promises 9 bytes and only 3 follow, so the result is null with a log line, not a
    // shortened text.
    EXPECT_TRUE(Tool_File::onGetStringFromFile("short", false).isNull());
    EXPECT_TRUE(logged("读取字符串报错！！"));
}

TEST_F(ToolFileTest, byteReadsAnswerAtOnceOrOnALaterFrame) {
    tmp.write("storage/zip/a.zip", "PK-bytes");
    std::vector<pf::Value> calls;

    // With false the bytes come back as the return value and also go to the callback, both within
    // the call.
    const pf::Value now = Tool_File::getByteArrayFromFile("zip/a.zip", recorder(calls), false);
    EXPECT_EQ(textOf(now), "PK-bytes");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(textOf(calls[0]), "PK-bytes");

    calls.clear();
    // By default the read is put off: the return value is undefined, and even the missing file and
    // the refused path wait for a later frame.
    EXPECT_TRUE(Tool_File::getByteArrayFromFile("zip/a.zip", recorder(calls)).isUndefined());
    EXPECT_TRUE(Tool_File::getByteArrayFromFile("zip/missing.zip", recorder(calls)).isUndefined());
    EXPECT_TRUE(Tool_File::getByteArrayFromFile("../escape", recorder(calls)).isUndefined());
    EXPECT_TRUE(calls.empty());
    // Failures take their turn among the successes, so the answers keep the order of the calls.
    ASSERT_TRUE(stepUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(textOf(calls[0]), "PK-bytes");
    EXPECT_TRUE(calls[1].isNull());
    EXPECT_TRUE(calls[2].isNull());
}

TEST_F(ToolFileTest, pictureReadDecodesOrGivesNull) {
    const auto png = pf::gpu::BitmapData(4, 5, 0xFF112233).encodePng();
    files().write(pf::io::Root::Storage, "face.png", png);
    tmp.write("storage/fake.png", "not a picture");
    std::vector<pf::Value> calls;

    Tool_File::getBitmapFromFile("face.png", recorder(calls));
    Tool_File::getBitmapFromFile("fake.png", recorder(calls));
    Tool_File::getBitmapFromFile("missing.png", recorder(calls));
    // No frame was stepped: pictures read from a file are decoded and answered inside the call,
    // unlike the delayed byte reads.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].get("width").toNumber(), 4);
    EXPECT_EQ(calls[0].get("height").toNumber(), 5);
    EXPECT_TRUE(calls[1].isNull());
    EXPECT_TRUE(calls[2].isNull());
}

TEST_F(ToolFileTest, modificationTimeIsLocalTimeInChineseWords) {
    tmp.write("storage/old.txt", "x");
    // Despite its name the call returns the modification time as text, with no checksum involved.
    const pf::Value text = Tool_File::readMD5FromFile("old.txt");
    ASSERT_TRUE(text.isString());
    // Month, day and time parts are padded to two digits, and nothing separates the day from the
    // hour. Only the shape is checked, since the value depends on the clock and the time zone.
    EXPECT_TRUE(std::regex_match(text.toString(), std::regex("\\d{4}年\\d{2}月\\d{2}日\\d{2}:\\d{2}:\\d{2}")))
        << text.toString();
    EXPECT_TRUE(Tool_File::readMD5FromFile("missing.txt").isNull());
}

}  // namespace
