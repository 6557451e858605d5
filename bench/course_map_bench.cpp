// The pinyin course map while panning, headless (Mesa's llvmpipe): the whole
// course of the content pack (55 nodes on a 15200-pixel world, the overlay
// with its section row), logged in against the test game server with the
// course tables pushed. Each frame feeds one drag step through the GPU
// layer's touch processor and runs one app frame (the map's update, the
// section row, the drawing) with a pixel read back; the drag turns at either
// end of the world.
//
// Printed: the whole frame's median and 95th percentile; the frame's own CPU
// time (the frame without the driver's calls and the read-back); the draw
// calls; how many window pixels the frame's triangles cover per window pixel
// (1 is no overdraw); and the raw GL floor: the same vertices, indices,
// textures and blend factors of every frame recorded from the painter and
// drawn again with nothing but OpenGL ES 2.0 calls (one program, the clear,
// the uploads, the draws, showing the frame, the same read-back), the least any renderer of
// these quads pays on this driver.
//
// PF_BENCH_SHOTS=<folder> writes the frames 0, 500 and 1000 as PNG files.
//
// It runs on the course map tests' fixture (gtest) so that the map opens as
// the tests open it.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CourseMapFixture.h"
#include "bundle/map/MyMap.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

constexpr int kWarmFrames = 30;
constexpr int kFrames = 1500;

using Clock = std::chrono::steady_clock;
using Painter = pf::gpu::Painter;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

struct Call {
    std::vector<Painter::GpuVertex> vertices;
    std::vector<std::uint16_t> indices;
    unsigned texture = 0;
    pf::gpu::BlendFactors blend;
};

GLenum factor(pf::gpu::BlendFactor f) {
    using F = pf::gpu::BlendFactor;
    switch (f) {
        case F::Zero: return GL_ZERO;
        case F::One: return GL_ONE;
        case F::SourceColor: return GL_SRC_COLOR;
        case F::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case F::SourceAlpha: return GL_SRC_ALPHA;
        case F::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case F::DestinationAlpha: return GL_DST_ALPHA;
        case F::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case F::DestinationColor: return GL_DST_COLOR;
        case F::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The floor's program: the painter's textured one, texture times colour.
GLuint floorProgram() {
    const char* vertex =
        "attribute vec2 aPosition; attribute vec2 aTexCoords; attribute vec4 aColor; uniform vec4 uProjection;"
        "varying vec2 vTexCoords; varying vec4 vColor;"
        "void main() { gl_Position = vec4(aPosition * uProjection.xy + uProjection.zw, 0.0, 1.0);"
        " vTexCoords = aTexCoords; vColor = aColor; }";
    const char* fragment =
        "precision mediump float; uniform sampler2D uTexture; varying vec2 vTexCoords; varying vec4 vColor;"
        "void main() { gl_FragColor = texture2D(uTexture, vTexCoords) * vColor; }";
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fragment));
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aTexCoords");
    glBindAttribLocation(p, 2, "aColor");
    glLinkProgram(p);
    return p;
}

// Twice the area of the part of a triangle inside the rectangle [0, w] x [0, h].
double clippedArea2(std::vector<std::pair<double, double>> poly, double w, double h) {
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto along = [](const auto& a, const auto& b, double t) {
        return std::pair<double, double>{a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t};
    };
    clip([](const auto& p) { return p.first >= 0; }, [&](const auto& a, const auto& b) {
        return along(a, b, (0 - a.first) / (b.first - a.first));
    });
    clip([w](const auto& p) { return p.first <= w; }, [&](const auto& a, const auto& b) {
        return along(a, b, (w - a.first) / (b.first - a.first));
    });
    clip([](const auto& p) { return p.second >= 0; }, [&](const auto& a, const auto& b) {
        return along(a, b, (0 - a.second) / (b.second - a.second));
    });
    clip([h](const auto& p) { return p.second <= h; }, [&](const auto& a, const auto& b) {
        return along(a, b, (h - a.second) / (b.second - a.second));
    });
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return std::abs(area);
}

double percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v[v.size() * static_cast<std::size_t>(p) / 100];
}

// The floor: one frame's calls drawn again with raw GL into the same
// window, shown and read back as the frame was.
class Floor {
public:
    explicit Floor(pf::gpu::GpuRuntime& gpu) : gpu_(gpu), program_(floorProgram()) { glGenBuffers(2, buffers_); }
    ~Floor() {
        glDeleteBuffers(2, buffers_);
        glDeleteProgram(program_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    double draw(const std::vector<Call>& calls) {
        const auto t0 = Clock::now();
        const pf::gpu::Rectangle vp = gpu_.viewPort();
        const double stageW = gpu_.stage().stageWidth(), stageH = gpu_.stage().stageHeight();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const int winH = gpu_.context()->windowHeight();
        glViewport(static_cast<GLint>(std::lround(vp.x)), static_cast<GLint>(std::lround(winH - (vp.y + vp.height))),
                   static_cast<GLsizei>(std::lround(vp.width)), static_cast<GLsizei>(std::lround(vp.height)));
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program_);
        glUniform4f(glGetUniformLocation(program_, "uProjection"), float(2 / stageW), float(-2 / stageH), -1.0f, 1.0f);
        glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glEnable(GL_BLEND);
        const std::uint32_t color = gpu_.stage().color();
        glClearColor(float((color >> 16) & 0xFF) / 255, float((color >> 8) & 0xFF) / 255, float(color & 0xFF) / 255,
                     1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const Call& c : calls) {
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glBlendFunc(factor(c.blend.source), factor(c.blend.destination));
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(Painter::GpuVertex)),
                         c.vertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.indices.size() * 2), c.indices.data(),
                         GL_STREAM_DRAW);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Painter::GpuVertex), reinterpret_cast<const void*>(0));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Painter::GpuVertex), reinterpret_cast<const void*>(8));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Painter::GpuVertex),
                                  reinterpret_cast<const void*>(16));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        gpu_.context()->present();
        auto px = gpu_.context()->readPixels(0, 0, 1, 1);
        (void)px;
        return msSince(t0, Clock::now());
    }

private:
    pf::gpu::GpuRuntime& gpu_;
    GLuint program_;
    GLuint buffers_[2] = {0, 0};
};

class CourseMapBench : public CourseMapFixture {};

TEST_F(CourseMapBench, panningFrames) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    auto& gpu = layer->gpu();
    auto& touches = gpu.touchProcessor();
    Painter& painter = *gpu.painter();
    const char* shots = std::getenv("PF_BENCH_SHOTS");

    // Every frame's window draw calls, kept for the floor.
    std::vector<std::vector<Call>> frames;
    std::vector<Call>* recording = nullptr;
    painter.setDrawObserver([&recording](const Painter::DrawCall& c) {
        if (!recording || !c.window) return;
        recording->push_back(Call{{c.vertices, c.vertices + c.vertexCount},
                                  {c.indices, c.indices + c.indexCount},
                                  c.texture,
                                  c.blend});
    });

    // Drags of 40 steps of 25 pixels; leftward moves the camera right.
    double x = 1100;
    int dir = -1;
    int inDrag = 0;
    std::vector<double> ms, ownMs, floorMs;
    Floor floor(gpu);
    std::vector<int> drawCalls;
    for (int f = 0; f < kWarmFrames + kFrames; ++f) {
        if (inDrag == 0) {
            if (map->map->camera.x >= 15200 - 700) dir = 1;
            if (map->map->camera.x <= 700) dir = -1;
            x = dir < 0 ? 1100 : 180;
            touches.enqueue(1, pf::gpu::TouchPhase::Began, x, 545);
        } else if (inDrag == 40) {
            touches.enqueue(1, pf::gpu::TouchPhase::Ended, x, 545);
        } else {
            x += dir * 25;
            touches.enqueue(1, pf::gpu::TouchPhase::Moved, x, 545);
        }
        inDrag = (inDrag + 1) % 41;
        const bool measured = f >= kWarmFrames;
        if (measured) recording = &frames.emplace_back();
        const auto t0 = Clock::now();
        runtime.step();
        const auto stepped = Clock::now();
        const double driver = painter.driverSeconds() * 1000;
        auto px = gpu.context()->readPixels(0, 0, 1, 1);
        const auto t1 = Clock::now();
        recording = nullptr;
        (void)px;
        if (!measured) continue;
        const int n = f - kWarmFrames;
        if (shots && (n == 0 || n == 500 || n == 1000)) {
            auto shot = gpu.drawToBitmap();
            std::vector<std::uint8_t> png = shot->encodePng();
            std::ofstream(std::string(shots) + "/course_map_" + std::to_string(n) + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        ms.push_back(msSince(t0, t1));
        // The read-back waits for the driver's rasterizer; the step's driver
        // calls are the driver's too.
        ownMs.push_back(std::max(0.0, msSince(t0, stepped) - driver));
        drawCalls.push_back(gpu.lastDrawCount());
        // The floor right after the frame, so that both meet the same load.
        floorMs.push_back(floor.draw(frames.back()));
    }
    painter.setDrawObserver(nullptr);

    // Window pixels covered per window pixel, from the recorded triangles.
    const pf::gpu::Rectangle vp = gpu.viewPort();
    const double stageW = gpu.stage().stageWidth(), stageH = gpu.stage().stageHeight();
    const double k = (vp.width / stageW) * (vp.height / stageH);
    std::vector<double> coverage, quads, seenQuads;
    for (const auto& calls : frames) {
        double area = 0;
        int all = 0, seen = 0;
        for (const Call& c : calls)
            for (std::size_t i = 0; i + 2 < c.indices.size(); i += 3) {
                const auto& a = c.vertices[c.indices[i]];
                const auto& b = c.vertices[c.indices[i + 1]];
                const auto& d = c.vertices[c.indices[i + 2]];
                const double inside = clippedArea2({{a.x, a.y}, {b.x, b.y}, {d.x, d.y}}, stageW, stageH) / 2;
                area += inside;
                if (i % 6 == 0) {
                    ++all;
                    if (inside > 0) ++seen;
                }
            }
        coverage.push_back(area * k / (vp.width * vp.height));
        if (std::getenv("PF_BENCH_DUMP") && &calls == &frames[500])
            for (const Call& c : calls)
                for (std::size_t i = 0; i + 5 < c.indices.size(); i += 6) {
                    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                    for (std::size_t j = i; j < i + 6; ++j) {
                        const auto& v = c.vertices[c.indices[j]];
                        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
                    }
                    if (x1 < 0 || x0 > stageW || y1 < 0 || y0 > stageH) continue;
                    const auto& v = c.vertices[c.indices[i]];
                    std::printf("quad tex %u blend %d/%d  %.1f,%.1f - %.1f,%.1f  a %d\n", c.texture,
                                int(c.blend.source), int(c.blend.destination), x0, y0, x1, y1, v.a);
                }
        quads.push_back(all);
        seenQuads.push_back(seen);
    }

    std::sort(drawCalls.begin(), drawCalls.end());
    const double median = percentile(ms, 50), p95 = percentile(ms, 95);
    const double floorMedian = percentile(floorMs, 50), floorP95 = percentile(floorMs, 95);
    std::printf("course map panning: %zu frames, %zu nodes\n", ms.size(), map->Arr_one.size() - 1);
    std::printf("  whole frame: median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n", median, p95,
                *std::max_element(ms.begin(), ms.end()));
    std::printf("  own CPU time: median %.3f ms, 95th percentile %.3f ms\n", percentile(ownMs, 50),
                percentile(ownMs, 95));
    std::printf("  draw calls: median %d, max %d; window pixels covered per pixel: median %.2f, max %.2f\n",
                drawCalls[drawCalls.size() / 2], drawCalls.back(), percentile(coverage, 50),
                *std::max_element(coverage.begin(), coverage.end()));
    std::printf("  quads (two triangles) per frame: median %.0f, of them on screen %.0f\n", percentile(quads, 50),
                percentile(seenQuads, 50));
    std::printf("  raw GL floor, the same calls: median %.2f ms, 95th percentile %.2f ms\n", floorMedian, floorP95);
    std::printf("  whole frame / floor: median %.2f, 95th percentile %.2f\n", median / floorMedian, p95 / floorP95);
}

}  // namespace
