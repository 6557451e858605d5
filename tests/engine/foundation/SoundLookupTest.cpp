// Engine sound lookup: reference strings, aliases, engine libraries and the
// default platform movie library, through a recording mixer.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"

namespace {

// Plays sounds by reference string, alias and name while the hooks in Util::soundMixer are
// replaced by recorders, so a test sees which sound object reached the mixer and with what
// settings. SetUp writes a library "snd" with the sounds a, b and hit, loads it through the asset
// queue and keeps it in lib. The play hook appends each call to played, and the alias hook answers
// from aliases. The streaming test adds its own hooks for files opened from the sound folder.
// Because the hooks capture the fixture, TearDown resets the mixer before the base fixture goes
// down.
struct Played {
    pf::Value sound;
    SoundPlay play;
};

class SoundLookupTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The answer has to be non-null, since the tests tell a play that reached the mixer from a
        // refused one by isNull on the result.
        Util::soundMixer.play = [this](const pf::Value& sound, const SoundPlay& play) {
            played.push_back({sound, play});
            return pf::Value("channel");
        };
        // aliases is read at call time, so a test can add entries after SetUp and still have them
        // found.
        Util::soundMixer.alias = [this](const std::string& key) { return aliases.get(std::string_view(key)); };
        pf::test::KmcBuilder b = library("snd");
        b.sound("a", {1}).sound("b", {2}).sound("hit", {3});
        b.write(dir / "app" / "res");
        auto got = addRecorded("snd");
        assets().loadStart();
        // The load finishes only as the engine is stepped, so front() may be read only after the
        // recorded callback has delivered a value.
        ASSERT_TRUE(stepUntil([&] { return !got->empty(); }));
        lib = got->front();
        ASSERT_TRUE(lib.isObject());
    }
    void TearDown() override {
        // The cache goes first, while the mixer hooks are still set: emptying it calls closeSound
        // for the streams it holds, and the next line removes that hook.
        Util::disposeAllSoundCatch();
        Util::soundMixer = {};
        EngineFixture::TearDown();
    }
    // Gives the library's own sound object, so that strictEquals against a recorded play checks
    // identity and not just an equal name.
    pf::Value sound(const char* name) const { return lib.get("sObj").get(name); }

    pf::Value lib;
    pf::Value aliases = pf::Value::object();
    std::vector<Played> played;
};

TEST(SoundReferenceTest, referencesParseIntoNamesAndLibrary) {
    struct Case {
        const char* text;
        const char* parsed;  // JSON of [names, library]
    };
    // Text before the first colon is the library and text after it the sound, with choices split
    // at the bar: "L:a|b" gives [["a","b"],"L"]. A third part is dropped, so "L:a:rest" reads like
    // "L:a". A leading bar or colon separates nothing and stays in the name. With a semicolon the
    // order turns round: name first, library second.
    for (const Case& c : {Case{"L:a|b", R"([["a","b"],"L"])"}, Case{"L:a", R"(["a","L"])"},
                          Case{"L:a:rest", R"(["a","L"])"}, Case{"L:|a", R"(["|a","L"])"},
                          Case{"name", R"(["name",null])"}, Case{"name;lib", R"(["name","lib"])"},
                          Case{":abc", R"([":abc",null])"}, Case{":a;lib", R"([":a","lib"])"},
                          Case{"墓穴音效.swf:石头震裂", R"(["石头震裂","墓穴音效.swf"])"}}) {
        std::optional<pf::Value> ref = Util::parseSoundReference(pf::Value(c.text));
        ASSERT_TRUE(ref) << c.text;
        EXPECT_EQ(pf::Json::stringify(*ref).value_or(""), c.parsed) << c.text;
    }
    EXPECT_FALSE(Util::parseSoundReference(pf::Value(3)));
    EXPECT_FALSE(Util::parseSoundReference(pf::Value()));
    pf::Value parsed = pf::Value::array({pf::Value("x"), pf::Value("L")});
    // A pair that is already parsed comes back as the same array, so a holder field rewritten by
    // an earlier play can go through the parser again.
    EXPECT_TRUE(strictEquals(*Util::parseSoundReference(parsed), parsed));
}

TEST_F(SoundLookupTest, aLibraryReferenceWithChoicesPlaysEachAboutHalfTheTimeAndIsStoredParsed) {
    // A fixed seed makes the 400 draws the same on each run, so the bounds below cannot fail by
    // chance.
    Util::setRandomSeed(7);
    pf::Value holder = pf::Value::object({{"dus", "snd:a|b"}});
    int a = 0, b = 0;
    constexpr int kPlays = 400;
    for (int i = 0; i < kPlays; ++i) {
        ASSERT_FALSE(Util::playSoundFromStr(holder, "dus", 0.5).isNull());
        if (strictEquals(played.back().sound, sound("a"))) ++a;
        if (strictEquals(played.back().sound, sound("b"))) ++b;
        EXPECT_EQ(played.back().play.volume, 0.5);
    }
    // Together with the two identity checks, this sum proves that each play picked one of the two
    // named sounds.
    EXPECT_EQ(a + b, kPlays);
    // The bound is 400 / 2 - 60 = 140. A fair choice over 400 plays has a standard deviation of
    // 10, so this leaves six of them as slack while still catching a choice that leans clearly to
    // one side.
    EXPECT_GT(a, kPlays / 2 - 60);
    EXPECT_GT(b, kPlays / 2 - 60);
    // The first play replaces the string in the holder with its parsed form, and the later plays
    // work from that.
    EXPECT_EQ(pf::Json::stringify(holder.get("dus")).value_or(""), R"([["a","b"],"snd"])");
}

TEST_F(SoundLookupTest, plainReferencesPlayByAliasFromTheDefaultLibraryOrFromTheNamedOne) {
    // The alias key is not a sound in "snd", so hearing "hit" shows that the alias supplied both
    // the sound name and the library.
    aliases.set("升级", pf::Value::object({{"soundName", "hit"}, {"libName", "snd"}, {"volume", 0.5}}));
    pf::Value holder = pf::Value::object({{"byAlias", "升级"}, {"named", "b;snd"}, {"plain", "钱币掉落"}});
    ASSERT_FALSE(Util::playSoundFromStr(holder, "byAlias").isNull());
    EXPECT_TRUE(strictEquals(played.back().sound, sound("hit")));
    EXPECT_EQ(played.back().play.volume, 0.5);
    ASSERT_FALSE(Util::playSoundFromStr(holder, "named").isNull());
    EXPECT_TRUE(strictEquals(played.back().sound, sound("b")));
    // No alias, no library: the default platform movie library, not loaded.
    EXPECT_TRUE(Util::playSoundFromStr(holder, "plain").isNull());
    // One failed play logs twice: the lookup names the sound and the library it searched, then the
    // play reports that it got no sound.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "获取声音错误，声音没有找到 声音名:钱币掉落 隶属库文件:SoundLib.swf");
    EXPECT_EQ(errors[1], "没有找到Sound");
    // A missing or malformed holder field plays nothing and stays as it was.
    pf::Value odd = pf::Value::object({{"dus", 5}});
    EXPECT_TRUE(Util::playSoundFromStr(odd, "dus").isNull());
    EXPECT_TRUE(Util::playSoundFromStr(odd, "none").isNull());
    EXPECT_EQ(odd.get("dus").toNumber(), 5);
    EXPECT_FALSE(Util::playSoundByString("snd:a").isNull());
    EXPECT_TRUE(strictEquals(played.back().sound, sound("a")));
}

TEST_F(SoundLookupTest, silentPlaysAndAliasVolumes) {
    aliases.set("a", pf::Value::object({{"soundName", "a"}, {"libName", "snd"}, {"volume", 0.5}}));
    SoundPlay silent;
    silent.volume = 0;
    EXPECT_TRUE(Util::playSound("nothing", pf::Value::null(), silent).isNull());
    EXPECT_TRUE(errors.empty());  // not even looked up
    // Same zero volume, but with the group "aroundSound" the play still reaches the mixer instead
    // of stopping early.
    SoundPlay ambient = silent;
    ambient.group = pf::Value("aroundSound");
    ASSERT_FALSE(Util::playSound("a", pf::Value("snd"), ambient).isNull());
    // The group only decides whether a silent play goes ahead here; it is cleared before the mixer
    // sees the settings.
    EXPECT_TRUE(played.back().play.group.isNull());
    SoundPlay full;
    ASSERT_FALSE(Util::playSound("a", pf::Value("snd"), full).isNull());
    EXPECT_EQ(played.back().play.volume, 0.5);  // the alias counts with a library named too
    // The third argument keeps a miss quiet. The same lookup without it, two lines on, writes the
    // one expected log line.
    EXPECT_TRUE(Util::getSound("missing", pf::Value("snd"), true).isNull());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Util::getSound("missing", pf::Value("snd")).isNull());
    EXPECT_EQ(errors, (std::vector<std::string>{"获取声音错误，声音没有找到 声音名:missing 隶属库文件:snd"}));
}

TEST_F(SoundLookupTest, streamedSoundsComeFromTheSoundFolderOnceEach) {
    std::vector<std::string> streamed;
    Util::soundMixer.streamSound = [&](const std::string& path) {
        streamed.push_back(path);
        return pf::Value("stream:" + path);
    };
    int closed = 0;
    Util::soundMixer.closeSound = [&](const pf::Value&) { ++closed; };
    // A name that already ends in an mp3 extension is used as it stands, upper case included,
    // while "hit" gets ".mp3" added. They are therefore two paths and two cache entries.
    ASSERT_FALSE(Util::playSoundFromName("HIT.MP3").isNull());
    ASSERT_FALSE(Util::playSoundFromName("hit").isNull());
    ASSERT_FALSE(Util::playSoundFromName("hit").isNull());
    EXPECT_TRUE(Util::playSoundFromName("../../secret").isNull());
    // Four calls, two opens: the second "hit" is served from the cache, and the name that climbs
    // out of the folder is refused before the stream hook is called.
    EXPECT_EQ(streamed, (std::vector<std::string>{Util::tmpDirectoryPath + "/res/sound/HIT.MP3",
                                                  Util::tmpDirectoryPath + "/res/sound/hit.mp3"}));
    EXPECT_EQ(Util::soundPathCatchSize(), 2u);
    // Emptied inside the test because the close hook counts into a local variable that no longer
    // exists when TearDown empties the cache again.
    Util::disposeAllSoundCatch();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(Util::soundPathCatchSize(), 0u);
}

}  // namespace
