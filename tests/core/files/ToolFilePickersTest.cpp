// The file, folder and picture pickers over the scripted dialogs: filters,
// answers, cancels, failed openings and the camera-roll permission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilesFixture.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_File.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"

namespace {

namespace fs = std::filesystem;
using Kind = pf::io::FileDialogsStandIn::Kind;

class ToolFilePickersTest : public FilesFixture {
protected:
    void SetUp() override {
        FilesFixture::SetUp();
        Tool_File::FunShowToast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        // The hook captures this fixture and is static, so it has to be cleared before the fixture
        // goes away.
        Tool_File::FunShowToast = nullptr;
        FilesFixture::TearDown();
    }

    pf::Value recorder() {
        return pf::Value(pf::Fn::make([this](const pf::Value& v) { answers.push_back(v); }));
    }
    fs::path writePicture(const char* name, int w, int h) {
        const auto png = pf::gpu::BitmapData(w, h, 0xFF336699).encodePng();
        const fs::path path = tmp / name;
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is handed to a dialog.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        return path;
    }

    std::vector<pf::Value> answers;
    std::vector<std::string> toasts;
};

TEST(ToolFileFilter, typesBecomeTheDialogsFilter) {
    const struct {
        const char* types;
        const char* filter;
    } cases[] = {
        {"pic", "*.jpg;*.JPG;*.PNG;*.png;*.atf"},
        {"json", "*.json"},
        {".json", "*.json"},
        {"*.json", "*.json"},
        {"*.png;*.jpg", "*.png;*.jpg"},
    };
    // A bare "json", ".json" and "*.json" all become "*.json". "pic" stands for a fixed list of
    // picture endings, and a ready-made filter list passes through unchanged.
    for (const auto& c : cases) EXPECT_EQ(Tool_File::fileFilter(c.types), c.filter) << c.types;
}

TEST_F(ToolFilePickersTest, fileAndFolderPickersAnswerTheChoiceOrNull) {
    Tool_File::on选择文件(recorder(), "json");
    Tool_File::on选择文件(recorder(), "txt", pf::Value("docs"), pf::Value("挑一个"));
    Tool_File::on选择文件夹(recorder());
    ASSERT_EQ(dialogs->requests().size(), 3u);
    // Without a description of its own the request gets one built from the type; the second call's
    // "挑一个" replaces it.
    EXPECT_EQ(dialogs->requests()[0].description, "选择json文件");
    EXPECT_EQ(dialogs->requests()[0].filter, "*.json");
    EXPECT_EQ(dialogs->requests()[1].description, "挑一个");
    // A relative start folder is taken from the storage root.
    EXPECT_EQ(dialogs->requests()[1].start, storageDir / "docs");
    EXPECT_EQ(dialogs->requests()[2].kind, Kind::Folder);
    EXPECT_EQ(dialogs->requests()[2].title, "选择文件夹");

    tmp.write("chosen.json", "{}");
    ASSERT_TRUE(dialogs->answer(tmp / "chosen.json"));
    ASSERT_TRUE(dialogs->cancel());
    ASSERT_TRUE(dialogs->answer(tmp.path()));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].get("nativePath").toString(), (tmp / "chosen.json").string());
    // The answer can go straight back into Tool_File, although the chosen file lies outside both
    // the storage and the app folder.
    EXPECT_EQ(Tool_File::onGetStringFromFile(answers[0]), pf::Value("{}"));
    EXPECT_TRUE(answers[1].isNull());
    EXPECT_EQ(answers[2].get("isDirectory"), pf::Value(true));
}

TEST_F(ToolFilePickersTest, aDialogThatCannotOpenIsLoggedAndAnswersNull) {
    // The failure is met inside the picker call, and the callback still gets its null there, so no
    // caller is left waiting.
    dialogs->failNextOpen("no window system");
    Tool_File::on选择文件(recorder(), "pic");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].isNull());
    EXPECT_TRUE(logged("打开失败:  no window system"));
}

TEST_F(ToolFilePickersTest, withoutACameraRollAPictureFileIsPickedAndDecoded) {
    Tool_File::on选择图片(recorder());
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].filter, "*.jpg;*.JPG;*.PNG;*.png;*.atf");
    ASSERT_TRUE(dialogs->answer(writePicture("face.png", 6, 4)));
    // Logged as soon as the file is chosen, before the frames that decode it.
    EXPECT_TRUE(logged("setOrientation 4"));
    ASSERT_TRUE(stepUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].get("width").toNumber(), 6);

    Tool_File::on选择图片(recorder());
    ASSERT_TRUE(dialogs->cancel());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].isNull());
}

TEST_F(ToolFilePickersTest, cameraRollAsksForPermissionFirst) {
    dialogs->cameraRoll = true;
    const auto png = pf::gpu::BitmapData(2, 3, 0xFF000000).encodePng();

    Tool_File::on选择图片(recorder());
    // A refusal ends the pick: null arrives at once and no picture is asked for.
    ASSERT_TRUE(dialogs->answerPermission("denied"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].isNull());

    Tool_File::on选择图片(recorder());
    ASSERT_TRUE(dialogs->answerPermission("granted"));
    ASSERT_TRUE(dialogs->answerPicture(png));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1].get("height").toNumber(), 3);

    // With the permission already granted no question comes up, so the picture can be answered
    // directly.
    dialogs->permission = "granted";
    Tool_File::on选择图片(recorder());
    // Two bytes that are no picture pass the dialog and fail only in the decoder, which gives null
    // a few frames later.
    ASSERT_TRUE(dialogs->answerPicture({'n', 'o'}));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 3; }));
    EXPECT_TRUE(answers[2].isNull());
    // Neither a refusal nor undecodable bytes produce a toast.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ToolFilePickersTest, pickerFailuresAreToastedAndAnswerNull) {
    dialogs->cameraRoll = true;
    // The permission isn't granted yet, so this failure strikes the permission request. The one
    // below, with the permission in place, strikes the opening of the camera roll.
    dialogs->failNextOpen("permission service gone");
    Tool_File::on选择图片(recorder());

    dialogs->permission = "granted";
    dialogs->failNextOpen("gallery busy");
    Tool_File::on选择图片(recorder());

    // Each message is shown as it came, once, and each failed pick also answers null.
    EXPECT_EQ(toasts, (std::vector<std::string>{"permission service gone", "gallery busy"}));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].isNull());
    EXPECT_TRUE(answers[1].isNull());
}

}  // namespace
