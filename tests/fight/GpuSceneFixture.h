#pragma once
// Fight scenes of the content pack on a headless GPU: the content builder
// writes content/fight into the test's packaged folder, the asset manager
// loads from there (atlases into real textures), and the stage is the
// app's 1280 × 640 one, drawn every frame.
#include <gtest/gtest.h>

#include <memory>

#include "ContentPack.h"
#include "EngineFixture.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "platform/gpu/GpuRuntime.h"

class GpuSceneFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        runtime.setHeadless(true);
        pf::gpu::GpuRuntime::Options o;
        o.stageWidth = 1280;
        o.stageHeight = 640;
        o.skipUnchangedFrames = false;
        gpu_ = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
        ASSERT_TRUE(gpu_->isValid()) << gpu_->error();
        gpu_->start();
        KMovieClip::registerClass();
        FightHooks::install();
        const auto failed = content::ContentPack::buildFightLibraries(PF_CONTENT_SOURCE "/fight", dir / "app" / "res");
        ASSERT_FALSE(failed) << *failed;
    }
    void TearDown() override {
        FightHooks::uninstall();
        EngineFixture::TearDown();
        if (gpu_) gpu_->dispose();
        gpu_.reset();
    }
    // The content pack's meadow scene, the effect library and the
    // scarecrow's library, loaded (false when one did not arrive).
    bool loadMeadow(pf::Value& sceneLib, pf::Value& personLib) {
        auto scene = addRecorded("caodi", pf::Value("scene"));
        auto effect = addRecorded("effect", pf::Value("effect"));
        auto person = addRecorded("daocaoren", pf::Value("person"));
        assets().loadStart();
        if (!stepUntil([&] { return !scene->empty() && !effect->empty() && !person->empty(); })) return false;
        sceneLib = scene->front();
        personLib = person->front();
        return true;
    }
    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
};
