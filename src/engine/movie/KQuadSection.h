#pragma once
// Pie-section masks of layer elements: a frame element whose instance name
// asks for a circular mask is shown through a section that `ratio` sweeps
// clockwise from the top centre (0 hides it, 1 shows all of it).
//
//   KQuadSection           a plain image becomes one: the section quad shows
//                          the image's texture in the image's place
//   KQuadSectionMovieClip  anything else is wrapped: the wrapper stands
//                          where the element stood, with its position and
//                          pivot, and masks it with a section of its size
//
// Neither is touchable. A wrapped clip still plays and stops with the clip
// that holds the wrapper (`mc`).
#include <cstdint>
#include <memory>

#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/QuadSection.h"

class KMovieClip;

class IQuadSection {
public:
    virtual ~IQuadSection() = default;
    virtual double ratio() const = 0;
    virtual void ratio(double r) = 0;
    virtual void color(std::uint32_t rgb) = 0;
    virtual std::uint32_t color() const = 0;
    virtual void texture(std::shared_ptr<pf::gpu::Texture> t) = 0;
    virtual std::shared_ptr<pf::gpu::Texture> texture() const = 0;
    virtual pf::Value op() const = 0;
    virtual void op(const pf::Value& v) = 0;
};

class KQuadSection : public pf::gpu::QuadSection, public IQuadSection {
public:
    KQuadSection(double width, double height, std::uint32_t color = 0xFFFFFF);

    double ratio() const override { return QuadSection::ratio(); }
    void ratio(double r) override { setRatio(r); }
    void color(std::uint32_t rgb) override { setColor(rgb); }
    std::uint32_t color() const override { return QuadSection::color(); }
    void texture(std::shared_ptr<pf::gpu::Texture> t) override { setTexture(std::move(t)); }
    std::shared_ptr<pf::gpu::Texture> texture() const override { return Mesh::texture(); }
    pf::Value op() const override { return op_; }
    void op(const pf::Value& v) override { op_ = v; }

    std::string_view className() const override { return "KQuadSection"; }

private:
    pf::Value op_;
};

class KQuadSectionMovieClip : public KSprite, public IQuadSection {
public:
    KQuadSectionMovieClip();
    // Wraps d in its place (d's parent, at d's index): the wrapper takes d's
    // position, pivot, name and options, and masks d with a section of d's
    // size. A wrapper given as `reuse` wraps d again, keeping its ratio.
    static std::shared_ptr<KQuadSectionMovieClip> wrap(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                                                       std::shared_ptr<KQuadSectionMovieClip> reuse = nullptr);
    // Puts the wrapped element back in the wrapper's place with the
    // wrapper's position and pivot, and leaves.
    void unwrap();

    double ratio() const override { return qs->ratio(); }
    void ratio(double r) override { qs->ratio(r); }
    void color(std::uint32_t rgb) override;
    std::uint32_t color() const override;
    void texture(std::shared_ptr<pf::gpu::Texture> t) override;
    std::shared_ptr<pf::gpu::Texture> texture() const override;
    pf::Value op() const override { return op_; }
    void op(const pf::Value& v) override { op_ = v; }

    std::shared_ptr<pf::gpu::DisplayObject> d;
    KMovieClip* mc = nullptr;
    std::shared_ptr<KQuadSection> qs;

    std::string_view className() const override { return "KQuadSectionMovieClip"; }

private:
    pf::Value op_;
};
