#pragma once
// MatrixValue: an element record's placement once an engine clip has read
// it. The clip turns the record's plain {a, b, c, d, tx, ty} into this host
// and writes it back into the record, so every clip of the symbol reads the
// matrix without looking its six numbers up again; readers of the record
// still find a, b, c, d, tx and ty by name.
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Matrix.h"

class MatrixValue : public pf::Host {
public:
    explicit MatrixValue(const pf::gpu::Matrix& m) : matrix(m) {}

    static constexpr std::string_view kClassName = "Matrix";
    std::string_view className() const override { return kClassName; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

    const pf::gpu::Matrix matrix;
};
