/*
 * Wraps a body in a shared Impl, fits argument lists to its declared count and gives it an
 * identity. Copies share the Impl, so it stays unchanged once handed out. Hash and equality both
 * read the bind key, so they must change together.
 */
#include "platform/dyn/Fn.h"

#include <cstring>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

Fn::Fn(Body body, int paramCount, bool variadic) {
    auto impl = std::make_shared<Impl>();
    impl->body = std::move(body);
    impl->paramCount = paramCount < 0 ? 0 : paramCount;
    impl->variadic = variadic;
    impl_ = std::move(impl);
}

Fn Fn::variadic(Body body, int declared) { return Fn(std::move(body), declared, true); }

Fn Fn::makeBound(Body body, int paramCount, const void* object, const void* method, std::size_t methodSize) {
    static_assert(sizeof(void*) <= 8, "bind key layout assumes 64-bit pointers or smaller");
    Fn f(std::move(body), paramCount);
    // Casting const away is sound here: the Impl was created non-const and no other Fn shares it
    // yet.
    auto impl = std::const_pointer_cast<Impl>(f.impl_);
    impl->bound = true;
    if (methodSize > impl->bindKey.size() - sizeof(void*)) methodSize = impl->bindKey.size() - sizeof(void*);
    // With 8-byte pointers the object takes bytes 0 to 7 and the method at most 24 more; unused
    // bytes stay zero, so whole keys compare.
    std::memcpy(impl->bindKey.data(), &object, sizeof(void*));
    std::memcpy(impl->bindKey.data() + sizeof(void*), method, methodSize);
    return f;
}

Value Fn::call(std::span<const Value> args) const {
    if (!impl_) return Value();
    const auto need = static_cast<std::size_t>(impl_->paramCount);
    // With 2 declared, three arguments reach a variadic body whole, a plain one gets the first
    // two, and a single argument is padded with one undefined.
    if (args.size() == need || (impl_->variadic && args.size() > need)) return impl_->body(args);
    if (args.size() > need) return impl_->body(args.first(need));
    std::vector<Value> padded(args.begin(), args.end());
    padded.resize(need);
    return impl_->body(padded);
}

int Fn::length() const { return impl_ ? impl_->paramCount : 0; }
bool Fn::isVariadic() const { return impl_ && impl_->variadic; }

std::size_t Fn::hash() const {
    if (!impl_) return 0;
    if (!impl_->bound) return std::hash<const void*>()(impl_.get());
    std::size_t h = 1469598103934665603ull;
    for (unsigned char c : impl_->bindKey) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool operator==(const Fn& a, const Fn& b) {
    if (a.impl_ == b.impl_) return true;
    if (!a.impl_ || !b.impl_) return false;
    return a.impl_->bound && b.impl_->bound && a.impl_->bindKey == b.impl_->bindKey;
}

}  // namespace pf
