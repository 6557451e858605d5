#pragma once
// IDestroyable: a C++ object of the system that answers `destroyF`, the owner's
// release of everything it holds. A pf::Host that implements it counts as a
// value with a `destroyF` member for the destroy helper and the method test
// (`Tool_ObjUtils.hasFunction`), without exposing the method by name.
class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    virtual void destroyF() = 0;
};
