// Particle systems named by bundles: the particle description, emission,
// life and the animation clock, and placement from sprite records.
#include <gtest/gtest.h>

#include "SwfFixture.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"
#include "platform/media/ParticleConfig.h"
#include "platform/media/ParticleSystem.h"

namespace bundle_test {
namespace {

using pf::media::ParticleConfig;
using pf::media::ParticleSystem;
using pf::test::BundleBuilder;

// Ten particles with a life of one second give one birth each 0.1 s, the step that the tests below
// count with. The size stays the same, and speed and angle have no variance.
constexpr const char* kSparks = R"(<?xml version="1.0"?>
<particleEmitterConfig>
  <emitterType value="0"/>
  <maxParticles value="10"/>
  <particleLifeSpan value="1.0"/>
  <duration value="-1"/>
  <speed value="50"/>
  <angle value="90"/>
  <gravity x="0" y="0"/>
  <startParticleSize value="4"/>
  <finishParticleSize value="4"/>
  <startColor red="1" green="1" blue="1" alpha="1"/>
  <finishColor red="1" green="1" blue="1" alpha="0"/>
  <blendFuncSource value="770"/>
  <blendFuncDestination value="1"/>
</particleEmitterConfig>)";

class SwfParticleTest : public SwfFixture {};

TEST_F(SwfParticleTest, descriptionsReadOrRefuse) {
    auto c = ParticleConfig::parse(kSparks);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 10);
    EXPECT_DOUBLE_EQ(c->speed, 50);
    EXPECT_DOUBLE_EQ(c->finishColor.a, 0);
    // Broken text and a well-formed document with another root element are both refused with an
    // empty result instead of an error.
    EXPECT_FALSE(ParticleConfig::parse("not xml"));
    EXPECT_FALSE(ParticleConfig::parse("<other/>"));
    // Elements left out are allowed, so this description is read. The count of 1e12 is cut down to
    // at most 16000, which keeps a bad number from asking for a huge amount of memory.
    auto huge = ParticleConfig::parse(R"(<particleEmitterConfig><maxParticles value="1e12"/></particleEmitterConfig>)");
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->maxParticles, 16000);
}

TEST_F(SwfParticleTest, emitterKeepsAtMostItsCapacityAndParticlesDieAtTheEndOfTheirLife) {
    auto texture = pf::gpu::Texture::fromColor(4, 4);
    auto system = ParticleSystem::fromXml(kSparks, texture);
    ASSERT_TRUE(system);
    // The pair of blend factors in the description is turned into a named blend mode.
    EXPECT_EQ(system->blendMode(), "add");
    system->start();
    // The interval is 1.0 / 10 = 0.1 s, so five steps of 0.1 s make five particles.
    for (int i = 0; i < 5; ++i) system->advanceTime(0.1);
    EXPECT_EQ(system->numParticles(), 5);  // one per lifespan / capacity
    // After two more seconds the births are held back by the capacity, and the number stays at 10.
    for (int i = 0; i < 20; ++i) system->advanceTime(0.1);
    EXPECT_EQ(system->numParticles(), 10);
    // Stopping ends the emission but leaves living particles alone. They are gone after 1.01 s
    // because that is longer than their life of one second, and their vertices go with them.
    system->stop();
    system->advanceTime(1.01);
    EXPECT_EQ(system->numParticles(), 0);
    EXPECT_EQ(system->numVertices(), 0);
    // Started with a time, the system ends the emission by itself: 0.25 s are over well within
    // these 0.5 s.
    system->start(0.25);
    for (int i = 0; i < 5; ++i) system->advanceTime(0.1);
    EXPECT_FALSE(system->isEmitting());
}

TEST_F(SwfParticleTest, clockHoldsASystemOnlyWhileSomebodyElseDoes) {
    pf::gpu::Juggler juggler;
    auto system = ParticleSystem::fromXml(kSparks, pf::gpu::Texture::fromColor(4, 4));
    system->start();
    system->startOn(juggler);
    juggler.advanceTime(0.35);
    EXPECT_GT(system->numParticles(), 0);
    std::weak_ptr<ParticleSystem> weak = system;
    // The juggler keeps no owning pointer, so this reset destroys the system while it is still
    // entered there.
    system.reset();
    EXPECT_TRUE(weak.expired());
    // The next advance finds the dead entry and removes it.
    juggler.advanceTime(0.1);
    EXPECT_EQ(juggler.numObjects(), 0u);
}

TEST_F(SwfParticleTest, bundleParticlesAreMadeAndPlacedByTheirEmitter) {
    std::string xml = kSparks;
    BundleBuilder b("fx");
    b.picture("spark", 4, 4, 0xFFFFFFFF);
    // The entry is built as a value and not as JSON text, because the quotes in the XML would
    // otherwise need escaping.
    pf::Value entry = pf::Value::object({{"xml", pf::Value(xml)}, {"img", pf::Value("spark")}});
    b.section("particle", "p_sparks", entry);
    b.sectionJson("spr", "spr_fx", R"([{"type": "particle", "url": "p_sparks", "name": "fx", "x": 30, "y": 40,
        "skewx": 0, "skewy": 0, "alpha": 0.5}])");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    EXPECT_TRUE(swf->hasParticle("p_sparks"));
    auto sprite = swf->createSprite("spr_fx");
    ASSERT_TRUE(sprite);
    auto system = std::dynamic_pointer_cast<ParticleSystem>(sprite->getChildByName("fx"));
    ASSERT_TRUE(system);
    // The record's position moves the emitter within the system, while the system itself stays at
    // 0.
    EXPECT_DOUBLE_EQ(system->emitterX(), 30);
    EXPECT_DOUBLE_EQ(system->emitterY(), 40);
    EXPECT_DOUBLE_EQ(system->x(), 0);
    EXPECT_DOUBLE_EQ(system->alpha(), 0.5);
    // Nobody called start here: placing the record sets the system going.
    EXPECT_TRUE(system->isEmitting());
    // Bundle particles run on the GPU's juggler, not on the enterFrame event that steps the clips.
    gpu().juggler().advanceTime(0.3);
    EXPECT_GT(system->numParticles(), 0);
}

}  // namespace
}  // namespace bundle_test
