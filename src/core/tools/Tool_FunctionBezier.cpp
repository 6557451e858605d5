// Tool_Function: points of a Bézier curve of any order at equal parameter steps.
#include <vector>

#include "core/tools/Tool_Function.h"

namespace {

double binomial(int m, int k) {
    double num = 1, den = 1;
    for (int i = 0; i < k; ++i) num *= m - i;
    for (int i = 2; i <= k; ++i) den *= i;
    return num / den;
}

}  // namespace

pf::Value Tool_Function::getBezierPoints(const pf::Value& anchors, double count) {
    std::vector<pf::Value> out;
    const std::size_t n = anchors.isArray() ? anchors.length() : 0;
    if (!(count > 0) || n == 0) return pf::Value::array(std::move(out));
    std::vector<double> xs(n), ys(n), coef(n);
    for (std::size_t k = 0; k < n; ++k) {
        const pf::Value p = anchors.at(k);
        xs[k] = p.get("x").toNumber();
        ys[k] = p.get("y").toNumber();
        coef[k] = binomial(static_cast<int>(n - 1), static_cast<int>(k));
    }
    // Counts beyond what any caller could draw are refused rather than allocated.
    if (count > 1e7) return pf::Value::array(std::move(out));
    const auto total = static_cast<std::size_t>(count);
    out.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / count;
        double x = 0, y = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double w = coef[k] * std::pow(1 - t, static_cast<double>(n - 1 - k)) * std::pow(t, static_cast<double>(k));
            x += xs[k] * w;
            y += ys[k] * w;
        }
        out.push_back(pf::Value::object({{"x", pf::Value(x)}, {"y", pf::Value(y)}}));
    }
    return pf::Value::array(std::move(out));
}
